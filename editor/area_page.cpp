#include <algorithm>
#include <string>
#include <vector>

#include "common/files/replace_file.h"
#include "base/byte_reader.h"
#include "base/fill_in.h"
#include "config/board_files.h"
#include "config/constant_ezy.h"
#include "config/filearea_bbs.h"
#include "config/files_ezy.h"
#include "config/files_ra.h"
#include "config/flsearch_bbs.h"
#include "config/rafmarea_dat.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/dos_filesystem.h"
#include "platform/message_catalog.h"
#include "platform/pc_hardware.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kVisible = 15;      // list rows on screen
constexpr int kListWidth = 74;
constexpr std::size_t kNameRoom = 25;
constexpr std::size_t kNameLimit = 30;  // names are cut to 30 characters

// The board's area file for a base mode, and the box that says it is missing.
struct BoardFile {
    std::uint8_t mode;
    const char* name;
    Result<BoardAreaFile> (*read)(std::string_view, DosFileSystem&);
};

const BoardFile kBoardFiles[] = {
    {base_mode::Ra111, "FILES.RA", ReadFilesRa},
    {base_mode::Sbbs116, "FLSEARCH.BBS", ReadFlSearchBbs},
    {base_mode::Ezy102, "FILES.EZY", ReadFilesEzy},
    {base_mode::Wme100, "FILEAREA.BBS", ReadFileAreaBbs},
};

// The names of the board's areas, one per position (empty: no area there),
// or nothing when the file could not be read (a box said why).
std::optional<std::vector<std::string>> ReadAreaNames(const ConfigState& config) {
    const BoardFile* board = nullptr;
    for (const BoardFile& b : kBoardFiles) {
        if (config.cfg.BaseMode == b.mode) board = &b;
    }
    if (!board) return std::nullopt;  // a base mode without an area list
    const auto file = board->read(config.BbsDir + board->name, Dos());
    if (!file) {
        if (file.error() == DosError::FileNotFound || file.error() == DosError::PathNotFound) {
            AlertOver(FillIn(Tr("Fand %1 nicht"), {board->name}));
        } else {
            AlertOver(FillIn(Tr(" Fehler beim Lesen von %1 (DOS-Fehler %2) "),
                             {board->name, std::to_string(code_of(file.error()))}));
        }
        return std::nullopt;
    }
    std::vector<std::string> names;
    names.reserve(file->areas.size());
    for (const BoardArea& area : file->areas) names.push_back(area.name.substr(0, kNameLimit));
    // An Ezycom board says in CONSTANT.EZY how many file areas it has; its
    // FILES.EZY may hold fewer records (the rest are unused) or more.
    if (board->mode == base_mode::Ezy102) {
        if (const auto max_areas = ReadEzyMaxAreas(config.BbsDir + std::string(ConstantEzyRecord::kFileName), Dos())) {
            names.resize(std::min<std::size_t>(*max_areas, AreaTable::kSlots));
        }
    }
    return names;
}

AreaTable::Record& RecordOf(AreaTable& areas, int n) {
    auto& slot = areas.slots[static_cast<std::size_t>(n - 1)];
    if (!slot) slot = AreaTable::Record{};  // an area without a record gets a zero one first
    return *slot;
}

// The count the area file is written with: every area the board lists and
// every record the file held, so that no mark is lost.
std::uint16_t CountToWrite(const AreaTable& areas, std::size_t listed) {
    return static_cast<std::uint16_t>(std::min<std::size_t>(std::max(listed, areas.held), 0xFFFF));
}

// The save question and the area file. True when the list may close
// (saved, or the old marks restored); false when the file could not be
// written (a box said so; the marks stay in memory).
bool SaveAreas(EditorState& state, const AreaTable& opened, std::size_t listed) {
    AreaTable& areas = state.config.areas;
    const std::string file_name = state.CfgName + ".ARE";
    if (!AskYesNo(Tr(" Area-Setup speichern ? "), true)) {
        areas = opened;
        InfoBox("Old Configuration restored");
        return true;
    }
    const std::uint16_t count = CountToWrite(areas, listed);
    const std::string bytes = EncodeAreaFile(areas, count);
    const Status written = ReplaceFileContents(
        state.config.HomeDir + file_name,
        AsBytes(bytes));
    if (!written) {
        AlertOver(FillIn(Tr(" Error while writing %1 (DOS-Fehler %2) "),
                         {file_name, std::to_string(code_of(written.error()))}));
        return false;
    }
    // The file now holds these records: later saves keep them too.
    areas.held = std::max<std::size_t>(areas.held, count);
    InfoBox(file_name + " saved");
    return true;
}

void DrawList(const std::vector<std::string>& names, const AreaTable& areas, int top, int current) {
    TextScreen& s = Screen80();
    const ToolkitState& t = Toolkit();
    const int count = static_cast<int>(names.size());
    for (int row = 1; row <= kVisible; ++row) {
        const int n = top + row - 1;
        s.gotoxy(1, row);
        if (n > count) {
            s.set_attr(t.ContentColour);
            s.write(std::string(kListWidth, ' '));
            continue;
        }
        const std::uint8_t attr = n == current ? t.colours[ColourTable::CfgHighlight] : t.ContentColour;
        std::string name = names[static_cast<std::size_t>(n - 1)];
        if (name.empty()) name = "[Unused]";
        name.resize(kNameRoom, ' ');
        s.set_attr(t.ContentColour);
        s.write(RightAligned(static_cast<unsigned>(n), 4));
        s.set_attr(t.FrameColour);
        s.write("\xB3");
        s.set_attr(attr);
        s.write(areas.is_checked(n) ? " \xFE " : "   ");
        s.set_attr(t.FrameColour);
        s.write("\xB3");
        s.set_attr(attr);
        s.write(name);
        s.set_attr(t.FrameColour);
        s.write("\xB3");
        s.set_attr(t.ContentColour);
        s.write(std::string(kListWidth - 35, ' '));
    }
    s.gotoxy(1, kVisible + 1);
    s.set_attr(t.TitleColour);
    WriteCentred("Test", kListWidth);
}

// The list window: the areas with their marks; Blank or "+" toggles, Ins
// checks and Del unchecks every listed area.
void AreaList(EditorState& state, const std::vector<std::string>& names) {
    AreaTable& areas = state.config.areas;
    const AreaTable opened = areas;
    TextScreen& s = Screen80();
    OpenTitledWindow(3, 3, 78, 22, Tr(" Area-Konfiguration : "));
    s.gotoxy(1, 1);
    s.set_attr(Toolkit().TitleColour);
    std::string header = "  # \xB3" "Chk\xB3 AreaName";
    header.resize(34, ' ');
    header += "\xB3";
    header.resize(kListWidth - 1, ' ');  // the window's last cell stays as it is, so that nothing scrolls
    s.write(header);
    s.window(4, 5, 77, 21);
    const int count = static_cast<int>(names.size());
    int top = 1, current = 1;
    bool changed = false;
    for (;;) {
        DrawList(names, areas, top, current);
        HideCursor();
        int key = ReadKey();
        if (key == ' ' || key == '+') {
            if (current <= count) {
                auto& record = RecordOf(areas, current);
                record[0] = record[0] ? 0 : 1;
                changed = true;
            }
            continue;
        }
        if (key == kKeyEsc || key == '-') {
            if (!changed || SaveAreas(state, opened, names.size())) break;
            continue;
        }
        if (key != 0) continue;
        const int last_top = std::max(1, count - (kVisible - 1));
        switch (ReadKey()) {
            case kScanUp:
                if (current == top) {
                    if (top > 1) --top, --current;
                } else {
                    --current;
                }
                break;
            case kScanDown:
                if (current == top + kVisible - 1 || current >= count) {
                    if (top + kVisible - 1 < count) ++top, ++current;
                } else {
                    ++current;
                }
                break;
            case kScanPgUp:
                if (top < current) current = top;
                else if (top > kVisible - 1) top -= kVisible - 1, current = top;
                else top = 1, current = 1;
                break;
            case kScanHome: top = 1, current = 1; break;
            case kScanEnd:
                top = count < kVisible ? 1 : last_top;
                current = std::max(count, 1);
                break;
            case kScanPgDn: {
                const int e = top + kVisible - 1;
                if (current < e && count >= e) {
                    current = e;
                } else if (e >= count) {
                    if (count >= kVisible) current = count;
                } else {
                    top = e;
                    current = e + kVisible - 1 >= count ? count : e + kVisible - 1;
                }
                break;
            }
            case kScanIns:
                for (int n = 1; n <= count; ++n) RecordOf(areas, n)[0] = 1;
                changed = true;
                break;
            case kScanDel:
                for (int n = 1; n <= count; ++n) RecordOf(areas, n)[0] = 0;
                changed = true;
                break;
            default: break;
        }
    }
}

// RAFM keeps its own selection in RAFMAREA.DAT: the marks are taken from
// there, shown, and offered for saving as the area file.
void ImportRafm(EditorState& state) {
    TextScreen& s = Screen80();
    s.clrscr();
    if (!AskYesNo(Tr("Setup aus Cfg's von RAFM lesen ?"), true)) return;
    const auto file = ReadRafmAreaDat(state.config.BbsDir + std::string(RafmAreaRecord::kFileName), Dos());
    if (!file) {
        AlertOver(Tr("Fehler: Ich finde RAFMAREA.DAT nicht!"));
        return;
    }
    AreaTable& areas = state.config.areas;
    const AreaTable opened = areas;
    OpenWindow(28, 2, 78, 23);
    s.set_attr(Toolkit().ContentColour);
    for (const BoardArea& area : file->areas) {
        RecordOf(areas, area.number)[0] = area.checked ? 1 : 0;
        if (area.name.empty()) continue;
        s.writeln((area.checked ? Tr("\xFE Nehme ich : ") : Tr("  Nicht     : ")) + area.name.substr(0, kNameLimit));
    }
    s.set_attr(Toolkit().FrameColour);
    s.write("\xFE [Any Key]");
    HideCursor();
    (void)ReadKey();
    while (!SaveAreas(state, opened, file->areas.size())) {
    }
}

}  // namespace

void AreaPage(EditorState& state) {
    PushScreen();
    if (FindBbsDir(state.config, Dos())) {
        switch (state.config.cfg.BaseMode) {
            case base_mode::Rafm120: ImportRafm(state); break;
            case base_mode::Ra200: break;  // RA 2.00 checks every area of its file database
            default:
                if (const auto names = ReadAreaNames(state.config)) {
                    HelpLine(Tr("\xFE : Wird gecheckt, [INS] : Alle anw\x84hlen, [DEL] Alle abw\x84hlen"));
                    AreaList(state, *names);
                }
                break;
        }
    }
    PopScreen();
}

}  // namespace mrv
