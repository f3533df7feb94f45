#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace mrv {

// The text screen ("video memory") the programs draw into: 80 columns by 25
// or 50 rows of cells, and the console's text window, cursor and text
// attribute that writing goes through.
//
// Coordinates are 1-based. The window is given in screen coordinates, the
// cursor relative to the window. Writing behaves like the PC console: a
// character at the window's last column moves the cursor to the next line,
// and moving below the last line scrolls the window up by one.
class TextScreen {
public:
    static constexpr int kCols = 80;

    explicit TextScreen(int rows = 25);

    int cols() const { return kCols; }
    int rows() const { return rows_; }

    // Direct access to cells, as writing to video memory.
    ScreenCell cell(int x, int y) const;
    void put(int x, int y, ScreenCell c);

    // The text window.
    struct Rect {
        int x1, y1, x2, y2;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    // Also puts the cursor home. A window that does not fit on the screen or
    // has no inside is refused (false), as the console does.
    bool window(int x1, int y1, int x2, int y2);
    Rect window_rect() const { return win_; }
    void set_window_raw(Rect r) { win_ = r; }

    std::uint8_t attr() const { return attr_; }
    void set_attr(std::uint8_t a) { attr_ = a; }

    void gotoxy(int x, int y);
    int where_x() const { return cx_; }
    int where_y() const { return cy_; }

    void write(std::string_view cp437);
    void writeln(std::string_view cp437 = {});
    void clrscr();
    void clreol();

    // The whole screen's cells, row by row (for saving and for showing).
    const std::vector<ScreenCell>& cells() const { return cells_; }
    void set_cells(const std::vector<ScreenCell>& cells);

    // Sends the screen to the active console.
    void present() const;

    // A row's characters as text, for tests and logs.
    std::string row_text(int y) const;

private:
    void put_char(std::uint8_t ch);
    void line_feed();
    void scroll_up();

    int rows_;
    std::vector<ScreenCell> cells_;
    Rect win_;
    int cx_ = 1;
    int cy_ = 1;
    std::uint8_t attr_ = 7;
};

// The screen the program draws on.
TextScreen& Screen80();
void ResetScreen80(int rows);

}  // namespace mrv
