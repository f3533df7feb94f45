#include <string>

#include "config/program_home.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/dos_filesystem.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kWidth = 34;

std::string PackerName(const PackerTable& packers, std::uint8_t index) {
    if (index == 0 || index >= PackerTable::kRows || !packers.rows[index].active()) return "---";
    return packers.rows[index].Extension.str();
}

// The next named packer after the current one, "---" (0) after the last.
// The walk goes once round the whole table, so that a table without any
// named row ends on 0 and never on an empty row.
std::uint8_t NextPacker(const PackerTable& packers, std::uint8_t index) {
    unsigned i = index < PackerTable::kRows ? index : 0;
    for (std::size_t step = 0; step < PackerTable::kRows; ++step) {
        i = i >= PackerTable::kRows - 1 ? 0 : i + 1;
        if (i == 0 || packers.rows[i].active()) break;
    }
    return static_cast<std::uint8_t>(i);
}

// Looks the chosen packer's programs up as the checker will; the packer
// stays chosen either way. The editor's own table keeps the names as typed.
void WarnWhenNotFound(const ConfigState& config, std::uint8_t index) {
    PackerTable copy = config.packers;
    const PackerEntry cvt = INSTALLPACK(copy, index, ToolSearchPath(Dos()), Dos());
    if (cvt.PackProgram.empty()) AlertOver("Packer not in PATH !");
}

}  // namespace

void RepackPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    const PackerTable& packers = state.config.packers;
    Page page;
    page.rows = 4;
    page.upper_keys = true;
    page.open = [] { OpenTitledWindow(23, 7, 58, 19, " Umpack-Optionen "); };
    page.draw = [&](int cur) {
        auto mark = [](bool on) { return Mark(on, " \xFE ", "   "); };
        DrawFrameLine(2, kWidth, "-=(*)=-");
        DrawItem(4, " Umpacken nach             " + PackerName(packers, cfg.CvtPackIndex), 1, kWidth, cur);
        DrawItem(5, " Alte Archive l\x94schen      " + mark(cfg.DeleteOldArchives != 0), 2, kWidth, cur);
        DrawItem(6, " FileBase aktualisieren    " + mark(cfg.BaseFlags & base_flag::UpdateBase), 3, kWidth, cur);
        DrawItem(7, " Backup von FILES.BBS      " + mark(cfg.BaseFlags & base_flag::BackupFilesBbs), 4, kWidth, cur);
        DrawFrameLine(9, kWidth, "-=(*)=-");
    };
    page.help = [&](int row) -> std::string {
        switch (row) {
            case 1: return "Einen Konvertierungs-Packer w\x84hlen (\"---\" : nicht konvertieren)";
            case 2: return "Original-Archive l\x94schen ?";
            case 3: return "Neue Endung in der FileBase notieren ?";
            default: return cfg.FilesBbsName.str() + " vor \x8E" "nderung sichern ?";
        }
    };
    page.act = [&](int row) {
        switch (row) {
            case 1:
                cfg.CvtPackIndex = NextPacker(packers, cfg.CvtPackIndex);
                if (cfg.CvtPackIndex != 0) WarnWhenNotFound(state.config, cfg.CvtPackIndex);
                break;
            case 2: cfg.DeleteOldArchives = cfg.DeleteOldArchives ? 0 : 1; break;
            case 3: cfg.BaseFlags ^= base_flag::UpdateBase; break;
            default: cfg.BaseFlags ^= base_flag::BackupFilesBbs; break;
        }
        return true;
    };
    RunPage(state, page);
}

}  // namespace mrv
