/*
 * Keeps an in-memory 80-column grid of character cells, stored row by row at index (y-1)*80+(x-1),
 * with a console-style text window, cursor and attribute. write feeds each byte to put_char, which
 * handles CR, LF, bell and backspace and otherwise stores the cell at the window origin plus the
 * cursor. Wrapping and scrolling affect the window only. present hands the whole grid and the
 * cursor in 0-based screen coordinates to the active console. Screen80 returns one process-wide
 * instance, 25 rows at first, which ResetScreen80 replaces.
 */
#include "tui/text_screen.h"

#include <algorithm>
#include <memory>
#include <string>

namespace mrv {

TextScreen::TextScreen(int rows)
    : rows_(rows), cells_(static_cast<std::size_t>(kCols * rows)), win_{1, 1, kCols, rows} {}

ScreenCell TextScreen::cell(int x, int y) const {
    // Positions off the screen read as a default-constructed cell.
    if (x < 1 || x > kCols || y < 1 || y > rows_) return {};
    return cells_[static_cast<std::size_t>((y - 1) * kCols + (x - 1))];
}

void TextScreen::put(int x, int y, ScreenCell c) {
    if (x < 1 || x > kCols || y < 1 || y > rows_) return;
    cells_[static_cast<std::size_t>((y - 1) * kCols + (x - 1))] = c;
}

bool TextScreen::window(int x1, int y1, int x2, int y2) {
    // When the window is refused, the old window and cursor stay as they were.
    if (x1 < 1 || y1 < 1 || x2 > kCols || y2 > rows_ || x1 > x2 || y1 > y2) return false;
    win_ = {x1, y1, x2, y2};
    cx_ = cy_ = 1;
    return true;
}

void TextScreen::gotoxy(int x, int y) {
    // The cursor is relative to the window. For a window on columns 10..20 (11 wide), gotoxy(12,1)
    // is ignored.
    if (x < 1 || y < 1 || x > win_.x2 - win_.x1 + 1 || y > win_.y2 - win_.y1 + 1) return;
    cx_ = x;
    cy_ = y;
}

void TextScreen::scroll_up() {
    // Only the window's columns move: each row takes the one below it, and the last row is filled
    // with blanks in the current attribute.
    for (int y = win_.y1; y < win_.y2; ++y) {
        for (int x = win_.x1; x <= win_.x2; ++x) put(x, y, cell(x, y + 1));
    }
    for (int x = win_.x1; x <= win_.x2; ++x) put(x, win_.y2, ScreenCell{' ', attr_});
}

void TextScreen::line_feed() {
    if (cy_ < win_.y2 - win_.y1 + 1) {
        ++cy_;
    } else {
        scroll_up();
    }
}

void TextScreen::put_char(std::uint8_t ch) {
    switch (ch) {
        // CR and backspace move the cursor only. Backspace erases nothing and does not go back to
        // the previous line.
        case '\r': cx_ = 1; return;
        case '\n': line_feed(); return;
        case '\a': ActiveConsole().bell(); return;
        case '\b':
            if (cx_ > 1) --cx_;
            return;
        default: break;
    }
    put(win_.x1 + cx_ - 1, win_.y1 + cy_ - 1, ScreenCell{ch, attr_});
    // In a 7-wide window, the 7th character still goes into the last column, and then the cursor
    // wraps. At the bottom row this scrolls the window.
    if (++cx_ > win_.x2 - win_.x1 + 1) {
        cx_ = 1;
        line_feed();
    }
}

void TextScreen::write(std::string_view cp437) {
    for (char c : cp437) put_char(static_cast<std::uint8_t>(c));
}

void TextScreen::writeln(std::string_view cp437) {
    write(cp437);
    put_char('\r');
    put_char('\n');
}

void TextScreen::clrscr() {
    for (int y = win_.y1; y <= win_.y2; ++y) {
        for (int x = win_.x1; x <= win_.x2; ++x) put(x, y, ScreenCell{' ', attr_});
    }
    cx_ = cy_ = 1;
}

void TextScreen::clreol() {
    const int y = win_.y1 + cy_ - 1;
    // Clears from the cursor to the window's right edge; the cursor does not move.
    for (int x = win_.x1 + cx_ - 1; x <= win_.x2; ++x) put(x, y, ScreenCell{' ', attr_});
}

void TextScreen::set_cells(const std::vector<ScreenCell>& cells) {
    // Copies only as many cells as both vectors hold. A saved 25-row grid put into a 50-row screen
    // fills only the top 25 rows.
    std::copy_n(cells.begin(), std::min(cells.size(), cells_.size()), cells_.begin());
}

void TextScreen::present() const {
    // The cursor is converted to 0-based screen coordinates: with window x1 10 and cursor column
    // 1, the console gets column 9.
    ActiveConsole().present(cells_, kCols, rows_, win_.x1 + cx_ - 2, win_.y1 + cy_ - 2);
}

std::string TextScreen::row_text(int y) const {
    std::string out;
    for (int x = 1; x <= kCols; ++x) out.push_back(static_cast<char>(cell(x, y).ch));
    return out;
}

namespace {
std::unique_ptr<TextScreen>& Installed() {
    // Created on first use with 25 rows.
    static std::unique_ptr<TextScreen> screen = std::make_unique<TextScreen>(25);
    return screen;
}
}  // namespace

TextScreen& Screen80() { return *Installed(); }
// The S() helpers call Screen80 each time, so they reach the replacement.
void ResetScreen80(int rows) { Installed() = std::make_unique<TextScreen>(rows); }

}  // namespace mrv
