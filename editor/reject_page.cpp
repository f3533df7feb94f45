/*
 * The page for rejecting files: seven minimum values for GIF, PCX and MOD files, edited as 16-bit
 * numbers, and a row that opens a window of ten hack flags. Rows 1 to 7 come from kNumbers and
 * share three screen lines. The page therefore draws them itself with DrawNumberLine and places
 * each number editor at a column from kNumberColumns. Row 8 is drawn as a plain label below them.
 * Every row's act reports true, so RunPage marks the configuration changed after each Enter.
 */
#include <cctype>
#include <string>

#include "base/string_helpers.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/message_catalog.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

// Each number line is padded with blanks out to this many columns.
constexpr int kLineWidth = 54;
constexpr int kNumberWidth = 5;
// The largest value a std::uint16_t field holds; EditNumberAt refuses anything above it.
constexpr unsigned kMaxWord = 0xFFFF;
// With the untranslated 35-character labels the first number starts at column 36. Each number
// takes kNumberWidth (5) columns and each " x" two more, which gives 43 and 50.
constexpr int kNumberColumns[] = {36, 43, 50};  // first, second and third number of a line

// The three lines of numbers: their label and help.
struct NumberLine {
    int line;
    const char* label;
    const char* help;
};
// MakeRejectPage indexes this by line - 2, so the lines must stay 2, 3 and 4 in this order.
constexpr NumberLine kLines[] = {
    {2, TrNoop(" Minimale GIF Resolution (WxHxC):  "), TrNoop("Minimale Breite x H\x94he x Farbe, die ein GIF-Bild haben darf")},
    {3, TrNoop(" Minimale PCX Resolution (XxY)  :  "), TrNoop("Minimale Breite x H\x94he, die ein PCX-Bild haben darf")},
    {4, TrNoop(" Minimale MOD Resolution (SxP)  :  "), TrNoop("Minimale Samples x Pattern, die ein MOD-file haben darf")},
};

// Rows 1 to 7: the numbers, each named by its line's picture and letter,
// with its inner row and its place in the line.
struct NumberRow {
    const char* label;
    std::uint16_t CfgRecord::*field;
    int line;
    int place;
};
constexpr NumberRow kNumbers[] = {
    {"GIF W", &CfgRecord::MinGifWidth, 2, 0},    {"GIF H", &CfgRecord::MinGifHeight, 2, 1},
    {"GIF C", &CfgRecord::MinGifColors, 2, 2},   {"PCX X", &CfgRecord::MinPcxWidth, 3, 0},
    {"PCX Y", &CfgRecord::MinPcxHeight, 3, 1},   {"MOD S", &CfgRecord::MinModSamples, 4, 0},
    {"MOD P", &CfgRecord::MinModPatterns, 4, 1},
};
// The hack flags row is pushed after the seven number rows, which makes it row 8.
constexpr int kHackFlagsRow = 8;

void DrawNumberLine(const std::vector<PageRow>& rows, const NumberLine& number_line, int cur) {
    const int line = number_line.line;
    TextScreen& s = Screen80();
    const ToolkitState& t = Toolkit();
    s.gotoxy(1, line);
    s.set_attr(t.FrameColour);
    s.write(Tr(number_line.label));
    bool first = true;
    // Walks all seven numbers and writes those on this line in order, so a number's place follows
    // its position in kNumbers. Row i+1 is highlighted when it is current.
    for (int i = 0; i < 7; ++i) {
        if (kNumbers[i].line != line) continue;
        if (!first) {
            s.set_attr(t.FrameColour);
            s.write(" x");
        }
        first = false;
        s.set_attr(i + 1 == cur ? t.colours[ColourTable::CfgHighlight] : t.ContentColour);
        s.write(rows[static_cast<std::size_t>(i)].value());
    }
    s.set_attr(t.ContentColour);
    // where_x() counts from 1, so used is the number of columns already written. Blanks fill the
    // line up to kLineWidth in the content colour.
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
            // Each flag is shown as one blank plus up to three characters, cut or padded to four
            // columns.
            std::string row = " " + cfg.HackFlags[static_cast<std::size_t>(i)].str();
            row.resize(4, ' ');
            s.gotoxy(1, 2 + i);
            s.set_attr(i + 1 == cur ? Toolkit().colours[ColourTable::CfgHighlight] : Toolkit().ContentColour);
            s.write(row);
        }
        // Keys are upper-cased before MenuKey and before the select and leave tests.
        int key = std::toupper(ReadKey());
        MenuKey(key, cur, 10, true);
        if (IsSelectKey(key)) {
            ShortStr<3>& flag = cfg.HackFlags[static_cast<std::size_t>(cur - 1)];
            std::string text = flag.str();
            // Row 1 sits on inner row 2, so the editor opens at row 1 + cur, one column in past
            // the leading blank.
            EditAt(2, 1 + cur, text, 3, false);
            // The edited text is stored in upper case. CfgChanged is set only when that text
            // differs from the stored flag.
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

Page MakeRejectPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    Page page;
    for (const NumberRow& n : kNumbers) {
        // n refers to an element of the static array kNumbers, so capturing it by reference stays
        // valid. cfg is captured by reference too and must outlive the page.
        page.rows.push_back({n.label, [&cfg, &n] { return RightAligned(cfg.*n.field, kNumberWidth); },
                             Tr(kLines[n.line - 2].help), [&cfg, &n] {
                                 // A number beyond a word is refused with the range, not cut.
                                 const int column = kNumberColumns[n.place];
                                 // n.line serves as both the number's line and the inner row its
                                 // editor opens on.
                                 if (const auto typed = EditNumberAt(column, n.line, cfg.*n.field, kNumberWidth, kMaxWord)) {
                                     cfg.*n.field = static_cast<std::uint16_t>(*typed);
                                 }
                                 return true;
                             }});
    }
    page.rows.push_back({"HackFlags", {}, Tr("Hackflags definieren, die abgelehnt werden sollen"), [&state] {
                             HackFlagsWindow(state);
                             return true;
                         }});
    page.upper_keys = true;
    page.open = [] { OpenTitledWindow(23, 7, 79, 20, Tr(" Dateien abweisen ")); };
    // Draws the number lines on inner rows 2 to 4, then the hack flags label on inner row 6 after
    // one blank.
    page.draw = [](const std::vector<PageRow>& rows, int cur) {
        for (const NumberLine& line : kLines) DrawNumberLine(rows, line, cur);
        TextScreen& s = Screen80();
        s.gotoxy(1, 6);
        s.set_attr(Toolkit().ContentColour);
        s.write(" ");
        s.set_attr(cur == kHackFlagsRow ? Toolkit().colours[ColourTable::CfgHighlight] : Toolkit().ContentColour);
        s.write(rows[kHackFlagsRow - 1].label);
    };
    return page;
}

void RejectPage(EditorState& state) { RunPage(state, MakeRejectPage(state)); }

}  // namespace mrv
