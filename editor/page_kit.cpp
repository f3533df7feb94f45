/*
 * Shared machinery for the option pages. A Page bundles its rows with open, draw and key
 * callbacks, and RunPage drives it between PushScreen and PopScreen. On each key it redraws the
 * page and, on a select key, calls the current row's act. The helpers draw rows as menu items,
 * format numbers and marks, and wrap EditLine, the file picker and the record's value check. A
 * refused or cancelled entry leaves the field as it was and explains why on the help line or in a
 * box.
 */
#include "editor/page_kit.h"

#include <cctype>
#include <cstdio>

#include "base/dos_path_text.h"
#include "base/fill_in.h"
#include "common/files/file_queries.h"
#include "config/value_check.h"
#include "editor/path_entry.h"
#include "platform/console.h"
#include "platform/message_catalog.h"
#include "platform/pc_hardware.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

// Trims spaces only. A text of nothing but spaces gives an empty view, so "  GIF W " and "GIF W"
// compare equal.
std::string_view WithoutBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool IsSelectKey(int key) { return key == kKeyEnter || key == '+'; }
// After MenuKey an extended key is its scan code, so Alt+X (scan code 45)
// leaves as "-" (45) does.
bool IsLeaveKey(int key) { return key == kKeyEsc || key == '-'; }

// A row without a value shows its label alone.
std::string RowLine(const PageRow& row) { return row.value ? row.label + row.value() : row.label; }

// Labels are compared with their surrounding spaces trimmed on both sides. The first match wins
// and is counted from 1, which leaves 0 free to mean no row.
int RowNumber(const std::vector<PageRow>& rows, std::string_view label) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (WithoutBlanks(rows[i].label) == WithoutBlanks(label)) return static_cast<int>(i) + 1;
    }
    return 0;
}

void RunPage(EditorState& state, const Page& page) {
    const int count = static_cast<int>(page.rows.size());
    // row is counted from 1, like current. A row without help leaves the help line as it was.
    auto show_help = [&](int row) {
        const RowText& help = page.rows[static_cast<std::size_t>(row - 1)].help;
        if (help) HelpLine(help());
    };
    PushScreen();
    int current = 1;
    page.open();
    show_help(current);
    for (;;) {
        page.draw(page.rows, current);
        int key = ReadKey();
        // Upper-casing comes before MenuKey and before the select and leave tests; '+' and '-' are
        // unchanged by it.
        if (page.upper_keys) key = std::toupper(key);
        // MenuKey may move current before the help is shown again, so the help always belongs to
        // the row the cursor ended on.
        MenuKey(key, current, count, true);
        show_help(current);
        if (IsSelectKey(key)) {
            // Only an act that reports true marks the configuration changed; a false never clears
            // CfgChanged.
            if (page.rows[static_cast<std::size_t>(current - 1)].act()) state.CfgChanged = true;
        } else if (page.other_key) {
            page.other_key(key, current);
        }
        // The leave test comes after other_key, so a page still sees Esc or "-" before the loop
        // ends.
        if (IsLeaveKey(key)) break;
    }
    PopScreen();
}

void DrawItem(int inner_row, std::string_view text, int index, int width, int current) {
    Screen80().gotoxy(1, inner_row);
    MenuItem(text, index, width, current);
}

void DrawItemRows(const std::vector<PageRow>& rows, int first_inner_row, int width, int current) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        DrawItem(first_inner_row + number - 1, RowLine(rows[i]), number, width, current);
    }
}

void DrawFrameLine(int inner_row, int width, std::string_view text) {
    Screen80().gotoxy(1, inner_row);
    Screen80().set_attr(Toolkit().FrameColour);
    WriteCentred(text, width - 1);
}

std::string Mark(bool on, std::string_view on_text, std::string_view off_text) {
    return std::string(on ? on_text : off_text);
}

std::string RightAligned(unsigned value, int width) {
    std::string text = std::to_string(value);
    // A number wider than width is returned whole: 123456 in 5 columns stays "123456", while 42 in
    // 5 columns gives "   42".
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

unsigned ConvertDigits(std::string_view digits, unsigned limit) {
    unsigned long value = 0;
    for (char c : digits) {
        // Any non-digit makes the whole text 0 rather than a partial value.
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Stops at the first digit that passes limit, so long texts cannot overflow: "123456" with
        // limit 99999 gives 99999.
        if (value > limit) return limit;
    }
    return static_cast<unsigned>(value);
}

bool EditAt(int column, int row, std::string& text, int width, bool digits_only, int capacity) {
    Screen80().gotoxy(column, row);
    EditLine(text, width, digits_only, capacity);
    HideCursor();
    // An EditExit of 1 counts as cancelled; any other exit keeps the edited text.
    return Toolkit().EditExit != 1;
}

std::optional<unsigned> EditNumberAt(int column, int row, unsigned value, int width, unsigned limit) {
    std::string text = std::to_string(value);
    if (!EditAt(column, row, text, width, true)) return std::nullopt;
    // Converting against 99999 instead of limit lets a too-large entry be told apart. With limit
    // 65535, "70000" gives 70000 and is refused with the range instead of becoming 65535.
    const unsigned typed = ConvertDigits(text, 99999);
    if (typed > limit) {
        ActiveConsole().bell();
        HelpLine(FillIn(Tr("Nicht \x81" "bernommen: %1 - erlaubt sind 0 bis %2"), {text, std::to_string(limit)}));
        return std::nullopt;
    }
    return typed;
}

bool ChooseFileInto(ShortStr<79>& field, const std::string& home_dir, std::string_view mask) {
    std::string dir = SplitDosPath(field.view()).dir;
    if (dir.empty() || !DirExists(DropBackslash(dir))) dir = home_dir;
    std::string path = AddBackslash(dir) + std::string(mask);
    // PickFile replaces path with the chosen file, or empties it when cancelled.
    PickFile(path);
    if (path.empty()) return false;
    if (path.size() > kMaxPathText) {
        AlertOver(" " + std::string(RefusalTextOnScreen(PathRefusal::TooLong)) + " ");
        return false;
    }
    // Picking the value already stored counts as no change.
    if (path == field.view()) return false;
    field = path;
    return true;
}

bool AcceptField(const EditorState& state, const CfgRecord& candidate, std::string_view field_name) {
    const CfgField* field = FindCfgField(field_name);
    // The whole candidate record is encoded and checked for this one field against the current
    // packer table; problem holds the reason when the value is refused.
    const auto problem = FieldValueProblem(candidate.Encode(), *field, state.config.packers);
    if (!problem) return true;
    AlertOver(FillIn(Tr(" Nicht \x81" "bernommen: %1 "), {*problem}));
    return false;
}

void AlertOver(std::string_view text) {
    // The box is drawn over a saved screen, which is restored as soon as AlertBox returns.
    PushScreen();
    AlertBox(text);
    PopScreen();
}

}  // namespace mrv
