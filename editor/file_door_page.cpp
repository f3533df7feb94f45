#include <string>

#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

// At most one file door: choosing one clears the other.
void FileDoorPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    constexpr int kWidth = 20;
    Page page;
    page.rows = 2;
    page.upper_keys = true;
    page.open = [] { OpenTitledWindow(30, 10, 51, 20, " File-Door "); };
    page.draw = [&](int cur) {
        DrawFrameLine(2, kWidth, "-=(*)=-");
        DrawItem(4, "Eft 2.00+" + Mark(cfg.EftDoor & 1, " \xFE", "  "), 1, kWidth, cur);
        DrawItem(5, "Xfd 3.00+" + Mark(cfg.XfdDoor & 1, " \xFE", "  "), 2, kWidth, cur);
        DrawFrameLine(7, kWidth, "-=(*)=-");
    };
    page.act = [&](int row) {
        std::uint8_t& chosen = row == 1 ? cfg.EftDoor : cfg.XfdDoor;
        std::uint8_t& other = row == 1 ? cfg.XfdDoor : cfg.EftDoor;
        chosen ^= 1;
        if (chosen & 1) other &= static_cast<std::uint8_t>(~1);
        return true;
    };
    RunPage(state, page);
}

}  // namespace mrv
