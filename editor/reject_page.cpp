#include <cctype>
#include <string>

#include "base/string_helpers.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kLineWidth = 54;
constexpr int kNumberWidth = 5;
constexpr unsigned kMaxWord = 0xFFFF;
constexpr int kNumberColumns[] = {36, 43, 50};  // first, second and third number of a line

// Where each of rows 1 to 7 sits: its inner row and its place in the line.
struct NumberRow {
    std::uint16_t CfgRecord::*field;
    int line;
    int place;
};
constexpr NumberRow kNumbers[] = {
    {&CfgRecord::MinGifWidth, 2, 0},   {&CfgRecord::MinGifHeight, 2, 1}, {&CfgRecord::MinGifColors, 2, 2},
    {&CfgRecord::MinPcxWidth, 3, 0},   {&CfgRecord::MinPcxHeight, 3, 1}, {&CfgRecord::MinModSamples, 4, 0},
    {&CfgRecord::MinModPatterns, 4, 1},
};
constexpr int kHackFlagsRow = 8;

void DrawNumberLine(const CfgRecord& cfg, int line, std::string_view label, int cur) {
    TextScreen& s = Screen80();
    const ToolkitState& t = Toolkit();
    s.gotoxy(1, line);
    s.set_attr(t.FrameColour);
    s.write(label);
    bool first = true;
    for (int i = 0; i < 7; ++i) {
        if (kNumbers[i].line != line) continue;
        if (!first) {
            s.set_attr(t.FrameColour);
            s.write(" x");
        }
        first = false;
        s.set_attr(i + 1 == cur ? t.colours[ColourTable::CfgHighlight] : t.ContentColour);
        s.write(RightAligned(cfg.*kNumbers[i].field, kNumberWidth));
    }
    s.set_attr(t.ContentColour);
    const int used = s.where_x() - 1;
    if (used < kLineWidth) s.write(std::string(static_cast<std::size_t>(kLineWidth - used), ' '));
}

// The ten hack flags the checker is to reject, each up to three characters,
// kept in upper case.
void HackFlagsWindow(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    TextScreen& s = Screen80();
    PushScreen();
    OpenWindow(60, 8, 66, 22);
    int cur = 1;
    for (;;) {
        for (int i = 0; i < 10; ++i) {
            std::string row = " " + cfg.HackFlags[static_cast<std::size_t>(i)].str();
            row.resize(4, ' ');
            s.gotoxy(1, 2 + i);
            s.set_attr(i + 1 == cur ? Toolkit().colours[ColourTable::CfgHighlight] : Toolkit().ContentColour);
            s.write(row);
        }
        int key = std::toupper(ReadKey());
        MenuKey(key, cur, 10, true);
        if (IsSelectKey(key)) {
            ShortStr<3>& flag = cfg.HackFlags[static_cast<std::size_t>(cur - 1)];
            std::string text = flag.str();
            EditAt(2, 1 + cur, text, 3, false);
            text = UpperCase(text);
            if (text != flag.view()) {
                flag = text;
                state.CfgChanged = true;
            }
        }
        if (IsLeaveKey(key)) break;
    }
    PopScreen();
}

}  // namespace

void RejectPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    Page page;
    page.rows = 8;
    page.upper_keys = true;
    page.open = [] { OpenTitledWindow(23, 7, 79, 20, " Dateien abweisen "); };
    page.draw = [&](int cur) {
        DrawNumberLine(cfg, 2, " Minimale GIF Resolution (WxHxC):  ", cur);
        DrawNumberLine(cfg, 3, " Minimale PCX Resolution (XxY)  :  ", cur);
        DrawNumberLine(cfg, 4, " Minimale MOD Resolution (SxP)  :  ", cur);
        TextScreen& s = Screen80();
        s.gotoxy(1, 6);
        s.set_attr(Toolkit().ContentColour);
        s.write(" ");
        s.set_attr(cur == kHackFlagsRow ? Toolkit().colours[ColourTable::CfgHighlight] : Toolkit().ContentColour);
        s.write("HackFlags");
    };
    page.help = [](int row) -> std::string {
        if (row <= 3) return "Minimale Breite x H\x94he x Farbe, die ein GIF-Bild haben darf";
        if (row <= 5) return "Minimale Breite x H\x94he, die ein PCX-Bild haben darf";
        if (row <= 7) return "Minimale Samples x Pattern, die ein MOD-file haben darf";
        return "Hackflags definieren, die abgelehnt werden sollen";
    };
    page.act = [&](int row) {
        if (row == kHackFlagsRow) {
            HackFlagsWindow(state);
            return true;
        }
        const NumberRow& n = kNumbers[row - 1];
        // A number beyond a word is refused with the range, not cut.
        if (const auto typed = EditNumberAt(kNumberColumns[n.place], n.line, cfg.*n.field, kNumberWidth, kMaxWord)) {
            cfg.*n.field = static_cast<std::uint16_t>(*typed);
        }
        return true;
    };
    RunPage(state, page);
}

}  // namespace mrv
