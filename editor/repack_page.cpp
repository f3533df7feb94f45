#include <string>

#include "base/fill_in.h"
#include "config/program_home.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/dos_filesystem.h"
#include "platform/message_catalog.h"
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

Page MakeRepackPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    auto flag_mark = [&cfg](std::uint8_t flag) {
        return [&cfg, flag] { return Mark((cfg.BaseFlags & flag) != 0, " \xFE ", "   "); };
    };
    auto flip = [&cfg](std::uint8_t flag) {
        return [&cfg, flag] {
            cfg.BaseFlags ^= flag;
            return true;
        };
    };
    Page page;
    page.rows = {
        {Tr(" Umpacken nach             "), [&state] { return PackerName(state.config.packers, state.config.cfg.CvtPackIndex); },
         Tr("Einen Konvertierungs-Packer w\x84hlen (\"---\" : nicht konvertieren)"),
         [&state] {
             std::uint8_t& index = state.config.cfg.CvtPackIndex;
             index = NextPacker(state.config.packers, index);
             if (index != 0) WarnWhenNotFound(state.config, index);
             return true;
         }},
        {Tr(" Alte Archive l\x94schen      "), [&cfg] { return Mark(cfg.DeleteOldArchives != 0, " \xFE ", "   "); },
         Tr("Original-Archive l\x94schen ?"),
         [&cfg] {
             cfg.DeleteOldArchives = cfg.DeleteOldArchives ? 0 : 1;
             return true;
         }},
        {Tr(" FileBase aktualisieren    "), flag_mark(base_flag::UpdateBase), Tr("Neue Endung in der FileBase notieren ?"),
         flip(base_flag::UpdateBase)},
        {Tr(" Backup von FILES.BBS      "), flag_mark(base_flag::BackupFilesBbs),
         [&cfg] { return FillIn(Tr("%1 vor \x8E" "nderung sichern ?"), {cfg.FilesBbsName.view()}); }, flip(base_flag::BackupFilesBbs)},
    };
    page.upper_keys = true;
    page.open = [] { OpenTitledWindow(23, 7, 58, 19, Tr(" Umpack-Optionen ")); };
    page.draw = [](const std::vector<PageRow>& rows, int cur) {
        DrawFrameLine(2, kWidth, "-=(*)=-");
        DrawItemRows(rows, 4, kWidth, cur);
        DrawFrameLine(9, kWidth, "-=(*)=-");
    };
    return page;
}

void RepackPage(EditorState& state) { RunPage(state, MakeRepackPage(state)); }

}  // namespace mrv
