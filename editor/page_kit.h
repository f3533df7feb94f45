#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor_state.h"

namespace mrv {

// What every page of the editor shares: its keys, its rows and its loop.

// Enter or "+" selects; Esc or "-" (and Alt+X, whose scan code is the code
// of "-") leaves.
bool IsSelectKey(int key);
bool IsLeaveKey(int key);

// One option page: the window it opens, how it draws its rows, the help text
// of a row and what Enter does on a row (true when that sets CfgChanged).
struct Page {
    int rows = 0;
    bool upper_keys = false;  // keys converted to upper case before they are tested
    std::function<void()> open;
    std::function<void(int current)> draw;
    std::function<std::string(int row)> help;  // none: the page shows no help texts
    std::function<bool(int row)> act;
    std::function<void(int key, int row)> other_key;  // none: other keys only move
};

// The loop of every page: the screen saved, the window opened, row 1 current;
// then draw, read a key, move, show the current row's help, act on Enter or
// "+", until Esc or "-"; the screen restored.
void RunPage(EditorState& state, const Page& page);

// A menu row on an inner row of the window, centred in width and highlighted
// when current.
void DrawItem(int inner_row, std::string_view text, int index, int width, int current);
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
