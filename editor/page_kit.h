#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "editor/editor_state.h"

namespace mrv {

// What every page of the editor shares: its keys, its rows and its loop.

// Enter or "+" selects; Esc or "-" (and Alt+X, whose scan code is the code
// of "-") leaves.
bool IsSelectKey(int key);
bool IsLeaveKey(int key);

// A text of a row: fixed, or made when it is shown (a value, or a help
// line that names a current setting). An empty one is no text at all.
class RowText {
public:
    RowText() = default;
    RowText(const char* text) : fixed_(text) {}
    template <class Make>
        requires std::is_invocable_r_v<std::string, Make&>
    RowText(Make make) : made_(std::move(make)) {}
    explicit operator bool() const { return fixed_ != nullptr || made_ != nullptr; }
    std::string operator()() const { return made_ ? made_() : std::string(fixed_ ? fixed_ : ""); }

private:
    const char* fixed_ = nullptr;
    std::function<std::string()> made_;
};

// One row of a page, described once: its label as shown, the value shown
// behind it, its help line and what Enter does on it (true when that sets
// CfgChanged).
struct PageRow {
    std::string label;
    RowText value;  // none: the label alone
    RowText help;   // none: the row shows no help text
    std::function<bool()> act;
};

// A row's label and value as one text.
std::string RowLine(const PageRow& row);
// The number (from 1) of the row whose label, without its blanks around
// it, is label; 0 when there is none.
int RowNumber(const std::vector<PageRow>& rows, std::string_view label);

// One option page: the window it opens, its rows and how it lays them out.
struct Page {
    std::vector<PageRow> rows;
    bool upper_keys = false;  // keys converted to upper case before they are tested
    std::function<void()> open;
    std::function<void(const std::vector<PageRow>& rows, int current)> draw;
    std::function<void(int key, int row)> other_key;  // none: other keys only move
};

// The loop of every page: the screen saved, the window opened, row 1 current;
// then draw, read a key, move, show the current row's help, act on Enter or
// "+", until Esc or "-"; the screen restored.
void RunPage(EditorState& state, const Page& page);

// A menu row on an inner row of the window, centred in width and highlighted
// when current.
void DrawItem(int inner_row, std::string_view text, int index, int width, int current);
// Rows drawn as menu items, one a line from an inner row on.
void DrawItemRows(const std::vector<PageRow>& rows, int first_inner_row, int width, int current);
// The frame line of a page ("-=(*)=-"), centred in width - 1 columns in the
// frame colour.
void DrawFrameLine(int inner_row, int width, std::string_view text);

// The check mark texts of the pages.
std::string Mark(bool on, std::string_view on_text = "\xFE", std::string_view off_text = " ");

// A number right-aligned in width columns.
std::string RightAligned(unsigned value, int width);
// A text of digits as the pages convert it: 0 for an empty text, the
// largest value limit for one beyond it.
unsigned ConvertDigits(std::string_view digits, unsigned limit);

// Edits text at a column and row of the current window with EditLine and
// hides the cursor again; false when the user left with Esc.
// The text may grow to capacity characters (width when 0), scrolling in the
// field.
bool EditAt(int column, int row, std::string& text, int width, bool digits_only, int capacity = 0);
// A number typed at a column and row: nothing when the user left with Esc,
// or when the value is above limit, which is refused with the allowed range
// on the help line (never stored cut to a smaller type). An empty text is 0.
std::optional<unsigned> EditNumberAt(int column, int row, unsigned value, int width, unsigned limit);

// The file picker over mask, starting in the directory of the field's
// current value (HomeDir when that directory is gone); the chosen path is
// stored when it fits. False when nothing changed (cancelled, refused, the
// same path).
bool ChooseFileInto(ShortStr<79>& field, const std::string& home_dir, std::string_view mask);

// Whether a changed record passes the shared value check for one field;
// when not, a box says why and the caller keeps the old value.
bool AcceptField(const EditorState& state, const CfgRecord& candidate, std::string_view field_name);

// A message box that keeps the screen below it (pushed and popped around it).
void AlertOver(std::string_view text);

}  // namespace mrv
