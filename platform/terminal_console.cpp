#include "platform/terminal_console.h"

#include <clocale>
#include <deque>
#include <vector>

#include <curses.h>
#include <unistd.h>

#include "base/cp437.h"

namespace mrv {

namespace {

// DOS colour numbers (blue = 1, red = 4) to curses colour numbers.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// BIOS scan codes of the terminal's function keys.
struct KeyMap {
    int curses_key;
    int scan;
};
constexpr KeyMap kExtendedKeys[] = {
    {KEY_UP, 72},   {KEY_DOWN, 80}, {KEY_LEFT, 75}, {KEY_RIGHT, 77}, {KEY_PPAGE, 73}, {KEY_NPAGE, 81},
    {KEY_HOME, 71}, {KEY_END, 79},  {KEY_IC, 82},   {KEY_DC, 83},    {KEY_F(1), 59},  {KEY_F(2), 60},
    {KEY_F(3), 61}, {KEY_F(4), 62}, {KEY_F(5), 63}, {KEY_F(6), 64},  {KEY_F(7), 65},  {KEY_F(8), 66},
    {KEY_F(9), 67}, {KEY_F(10), 68},
};
constexpr int kAltXScan = 45;

class TerminalConsole : public Console {
public:
    TerminalConsole() {
        std::setlocale(LC_ALL, "");
        initscr();
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        set_escdelay(25);
        if (has_colors()) {
            start_color();
            bright_colours_ = COLORS >= 16;
            for (int bg = 0; bg < 8; ++bg) {
                for (int fg = 0; fg < 16; ++fg) {
                    const int pair = pair_of(static_cast<std::uint8_t>(bg << 4 | fg));
                    if (pair < COLOR_PAIRS) {
                        const short cfg = static_cast<short>(kCursesColour[fg & 7] + (bright_colours_ && fg >= 8 ? 8 : 0));
                        init_pair(static_cast<short>(pair), cfg, kCursesColour[bg]);
                    }
                }
            }
        }
    }
    ~TerminalConsole() override { endwin(); }

    void present(std::span<const ScreenCell> cells, int cols, int rows, int cursor_x, int cursor_y) override {
        if (shown_.size() != cells.size()) shown_.assign(cells.size(), ScreenCell{0, 0xFF});
        for (int y = 0; y < rows && y < LINES; ++y) {
            for (int x = 0; x < cols && x < COLS; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * cols + x);
                if (shown_[i] == cells[i]) continue;
                shown_[i] = cells[i];
                draw(y, x, cells[i]);
            }
        }
        if (cursor_y >= 0 && cursor_y < LINES && cursor_x >= 0 && cursor_x < COLS) move(cursor_y, cursor_x);
        refresh();
    }

    void set_cursor_shape(int first_line, int last_line) override {
        (void)last_line;
        curs_set(first_line >= 0x20 ? 0 : first_line < 10 ? 2 : 1);
    }

    void bell() override { beep(); }

    int read_key() override {
        if (!pending_.empty()) return take();
        nodelay(stdscr, FALSE);
        return next_key(true);
    }

    std::optional<int> poll_key() override {
        if (!pending_.empty()) return take();
        nodelay(stdscr, TRUE);
        const int key = next_key(false);
        nodelay(stdscr, FALSE);
        if (key < 0) return std::nullopt;
        return key;
    }

    bool interactive() const override { return true; }

private:
    int pair_of(std::uint8_t attr) const {
        const int bg = (attr >> 4) & 7;
        const int fg = attr & (bright_colours_ ? 15 : 7);
        return 1 + bg * (bright_colours_ ? 16 : 8) + fg;
    }

    void draw(int y, int x, ScreenCell c) {
        wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(c.ch)), 0};
        if (text[0] == 0) text[0] = L' ';
        attr_t attrs = A_NORMAL;
        if (!bright_colours_ && (c.attr & 0x08)) attrs |= A_BOLD;
        if (c.attr & 0x80) attrs |= A_BLINK;
        cchar_t cc;
        const int pair = has_colors() && pair_of(c.attr) < COLOR_PAIRS ? pair_of(c.attr) : 0;
        setcchar(&cc, text, attrs, static_cast<short>(pair), nullptr);
        mvadd_wch(y, x, &cc);
    }

    int take() {
        const int k = pending_.front();
        pending_.pop_front();
        return k;
    }

    // One key as BIOS codes: an extended key gives 0 now and its scan code
    // next. -1 when nothing is waiting (non-blocking).
    int next_key(bool blocking) {
        wint_t ch = 0;
        const int kind = get_wch(&ch);
        if (kind == ERR) return blocking ? 27 : -1;
        if (kind == KEY_CODE_YES) {
            if (ch == KEY_BACKSPACE) return 8;
            if (ch == KEY_ENTER) return 13;
            for (const auto& k : kExtendedKeys) {
                if (static_cast<int>(ch) == k.curses_key) return extended(k.scan);
            }
            return blocking ? next_key(true) : -1;
        }
        if (ch == 27) {
            nodelay(stdscr, TRUE);
            wint_t next = 0;
            const int more = get_wch(&next);
            nodelay(stdscr, blocking ? FALSE : TRUE);
            if (more == OK && (next == 'x' || next == 'X')) return extended(kAltXScan);
            if (more != ERR) unget_wch(next);
            return 27;
        }
        if (ch == 127) return 8;
        if (ch == '\n') return 13;
        if (ch < 0x80) return static_cast<int>(ch);
        const auto cp = UnicodeToCp437(static_cast<char32_t>(ch));
        return cp ? *cp : (blocking ? next_key(true) : -1);
    }

    int extended(int scan) {
        pending_.push_back(scan);
        return 0;
    }

    bool bright_colours_ = false;
    std::vector<ScreenCell> shown_;
    std::deque<int> pending_;
};

}  // namespace

std::unique_ptr<Console> OpenTerminalConsole() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
    return std::make_unique<TerminalConsole>();
}

}  // namespace mrv
