/*
 * Builds the "File-Door" page: two rows that toggle bit 0 of EftDoor and XfdDoor.
 */
#include <string>

#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

// At most one file door: choosing one clears the other.
Page MakeFileDoorPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    constexpr int kWidth = 20;
    auto door = [&cfg](std::uint8_t CfgRecord::*chosen, std::uint8_t CfgRecord::*other) {
        return [&cfg, chosen, other] {
            // XOR flips only bit 0, and turning it on clears bit 0 of the other field. For
            // example, with Eft 0 and Xfd 1, choosing Eft gives Eft 1 and Xfd 0; choosing Eft
            // again gives 0 and 0, so both doors can be off.
            cfg.*chosen ^= 1;
            if (cfg.*chosen & 1) cfg.*other &= static_cast<std::uint8_t>(~1);
            return true;
        };
    };
    auto mark = [&cfg](std::uint8_t CfgRecord::*field) {
        // Only bit 0 decides the mark, the same bit the door action flips.
        return [&cfg, field] { return Mark(cfg.*field & 1, " \xFE", "  "); };
    };
    Page page;
    page.rows = {
        {"Eft 2.00+", mark(&CfgRecord::EftDoor), {}, door(&CfgRecord::EftDoor, &CfgRecord::XfdDoor)},
        {"Xfd 3.00+", mark(&CfgRecord::XfdDoor), {}, door(&CfgRecord::XfdDoor, &CfgRecord::EftDoor)},
    };
    page.upper_keys = true;
    page.open = [] { OpenTitledWindow(30, 10, 51, 20, " File-Door "); };
    page.draw = [](const std::vector<PageRow>& rows, int cur) {
        DrawFrameLine(2, kWidth, "-=(*)=-");
        DrawItemRows(rows, 4, kWidth, cur);
        DrawFrameLine(7, kWidth, "-=(*)=-");
    };
    return page;
}

void FileDoorPage(EditorState& state) { RunPage(state, MakeFileDoorPage(state)); }

}  // namespace mrv
