/*
 * Builds the "File-Base" page: one row for each base type in kBases, together acting as a radio
 * group over cfg.BaseMode, and the Ins key opens the area editor for the current base.
 */
#include <string>

#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/message_catalog.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

Page MakeFileBasePage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    struct Base {
        const char* text;
        std::uint8_t mode;
    };
    static const Base kBases[] = {
        {"RA   1.11", base_mode::Ra111},   {"RA   2.00", base_mode::Ra200}, {"RAFM 1.20", base_mode::Rafm120},
        {"SBBS 1.16", base_mode::Sbbs116}, {"Ezy  1.02", base_mode::Ezy102}, {"WME 1.00\xE1", base_mode::Wme100},
    };
    constexpr int kWidth = 20;
    Page page;
    for (const Base& b : kBases) {
        // The mode is copied so each lambda keeps its own value instead of a reference to the loop
        // variable.
        const std::uint8_t mode = b.mode;
        // Only the row whose mode equals BaseMode is marked, so a BaseMode outside the six modes
        // marks none; choosing a row always reports a change, even when that mode was already set.
        page.rows.push_back({b.text, [&cfg, mode] { return Mark(cfg.BaseMode == mode, " \xFE", "  "); }, {}, [&cfg, mode] {
                                 cfg.BaseMode = mode;
                                 return true;
                             }});
    }
    page.upper_keys = true;
    page.open = [] {
        OpenTitledWindow(40, 4, 61, 18, " File-Base ");
        HelpLine(Tr("FileBase anw\x84hlen, [INS] \x94" "ffnet das FileArea-Men\x81"));
    };
    page.draw = [](const std::vector<PageRow>& rows, int cur) {
        // Frame lines on inner rows 2 and 11 enclose the six rows, which run from row 4 to row 9.
        DrawFrameLine(2, kWidth, "-=(*)=-");
        DrawItemRows(rows, 4, kWidth, cur);
        DrawFrameLine(11, kWidth, Tr("-=(EINF:Areas)=-"));
    };
    // Ins, and "r" whose upper case is the code of Ins, opens the area editor
    // of the current file base.
    page.other_key = [&state](int key, int) {
        if (key == kScanIns) AreaPage(state);
    };
    return page;
}

void FileBasePage(EditorState& state) { RunPage(state, MakeFileBasePage(state)); }

}  // namespace mrv
