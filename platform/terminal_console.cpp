#include "platform/terminal_console.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <vector>

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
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
    {KEY_F(9), 67}, {KEY_F(10), 68}, {KEY_F(11), 133}, {KEY_F(12), 134},
};

// Home and End as xterm (in either cursor-key mode), screen and tmux, the
// Linux console and rxvt send them, whatever TERM says: under tmux or
// screen a program often runs with the TERM of the outer terminal, whose
// entry names other sequences than those the multiplexer sends.
void DefineHomeAndEndKeys() {
    static constexpr const char* kHome[] = {"\x1b[1~", "\x1b[7~", "\x1b[H", "\x1bOH"};
    static constexpr const char* kEnd[] = {"\x1b[4~", "\x1b[8~", "\x1b[F", "\x1bOF"};
    for (const char* seq : kHome) define_key(seq, KEY_HOME);
    for (const char* seq : kEnd) define_key(seq, KEY_END);
}

// The BIOS scan code of Alt with a letter, digit, "-" or "=", or 0. A
// terminal sends Alt+key as Esc followed by the key.
int AltScanCode(wint_t ch) {
    static constexpr char kLetterRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";  // from scan 16
    if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
    if (ch >= 'a' && ch <= 'z') {
        for (int i = 0; i < static_cast<int>(sizeof kLetterRows - 1); ++i) {
            if (kLetterRows[i] == static_cast<char>(ch)) return 16 + i;
        }
    }
    if (ch >= '1' && ch <= '9') return 120 + static_cast<int>(ch - '1');
    if (ch == '0') return 129;
    if (ch == '-') return 130;
    if (ch == '=') return 131;
    return 0;
}

// How a CP437 character is shown where the locale cannot show its Unicode
// form: a character of the terminal's line-drawing set (the VT100 letter
// that selects it; 0 for none), else a plain ASCII stand-in. Double lines
// are drawn as single ones, half blocks as the top or bottom scan line.
struct Fallback {
    std::uint8_t cp437;
    char acs;
    char ascii;
};
constexpr Fallback kFallbacks[] = {
    {0xB3, 'x', '|'}, {0xBA, 'x', '|'}, {0xC4, 'q', '-'}, {0xCD, 'q', '='},
    {0xDA, 'l', '+'}, {0xC9, 'l', '+'}, {0xD5, 'l', '+'}, {0xD6, 'l', '+'},
    {0xBF, 'k', '+'}, {0xBB, 'k', '+'}, {0xB8, 'k', '+'}, {0xB7, 'k', '+'},
    {0xC0, 'm', '+'}, {0xC8, 'm', '+'}, {0xD4, 'm', '+'}, {0xD3, 'm', '+'},
    {0xD9, 'j', '+'}, {0xBC, 'j', '+'}, {0xBE, 'j', '+'}, {0xBD, 'j', '+'},
    {0xC3, 't', '+'}, {0xCC, 't', '+'}, {0xC6, 't', '+'}, {0xC7, 't', '+'},
    {0xB4, 'u', '+'}, {0xB9, 'u', '+'}, {0xB5, 'u', '+'}, {0xB6, 'u', '+'},
    {0xC2, 'w', '+'}, {0xCB, 'w', '+'}, {0xD1, 'w', '+'}, {0xD2, 'w', '+'},
    {0xC1, 'v', '+'}, {0xCA, 'v', '+'}, {0xCF, 'v', '+'}, {0xD0, 'v', '+'},
    {0xC5, 'n', '+'}, {0xCE, 'n', '+'}, {0xD8, 'n', '+'}, {0xD7, 'n', '+'},
    {0xB0, 'a', ':'}, {0xB1, 'a', '%'}, {0xB2, 'a', '#'}, {0xDB, '0', '#'},
    {0xDD, '0', '#'}, {0xDE, '0', '#'}, {0xDC, 's', '_'}, {0xDF, 'o', '-'},
    {0xFE, '~', '*'}, {0xF9, '~', '.'}, {0xFA, '~', '.'}, {0x07, '~', '*'},
    {0xF8, 'f', 'o'}, {0xF1, 'g', '+'}, {0xF3, 'y', '<'}, {0xF2, 'z', '>'},
    {0xE3, '{', 'p'}, {0x9C, '}', 'L'}, {0x04, '`', '*'}, {0x0D, 0, '*'}, {0x0E, 0, '*'},
    {0x10, '+', '>'}, {0x11, ',', '<'}, {0x1E, '-', '^'}, {0x1F, '.', 'v'},
    {0x1A, '+', '>'}, {0x1B, ',', '<'}, {0x18, '-', '^'}, {0x19, '.', 'v'},
};
// Plain letters for the accented ones of CP437 80h..A5h.
constexpr char kLatinLetters[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounN";

bool Valid(const char* cap) { return cap != nullptr && cap != reinterpret_cast<const char*>(-1) && *cap != '\0'; }

// Terminfo's text of a capability without its padding ("$<5>").
std::string CapabilityBytes(const char* name) {
    const char* cap = tigetstr(name);
    if (!Valid(cap)) return {};
    std::string out;
    for (const char* p = cap; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

// What RestoreTerminal writes and sets; filled while the console is open.
struct SavedTerminal {
    std::atomic<bool> armed{false};
    termios modes{};
    std::array<char, 512> bytes{};
    std::size_t length = 0;
};
SavedTerminal g_saved;

void Arm(const termios& modes, const std::string& bytes) {
    g_saved.modes = modes;
    g_saved.length = std::min(bytes.size(), g_saved.bytes.size());
    std::memcpy(g_saved.bytes.data(), bytes.data(), g_saved.length);
    g_saved.armed.store(true);
}

bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

class TerminalConsole : public Console {
public:
    TerminalConsole() {
        std::setlocale(LC_CTYPE, "");
        termios modes{};
        const bool have_modes = tcgetattr(STDIN_FILENO, &modes) == 0;
        screen_ = newterm(nullptr, stdout, stdin);
        if (!screen_) return;
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        DefineHomeAndEndKeys();
        set_escdelay(25);
        alternate_screen_ = Valid(tigetstr("rmcup"));
        if (has_colors()) {
            start_color();
            bright_colours_ = COLORS >= 16 && COLOR_PAIRS > 128;
            for (int bg = 0; bg < 8; ++bg) {
                for (int fg = 0; fg < (bright_colours_ ? 16 : 8); ++fg) {
                    const int pair = pair_of(static_cast<std::uint8_t>(bg << 4 | fg));
                    if (pair == 0 || pair >= COLOR_PAIRS) continue;
                    const short cfg = static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0));
                    init_pair(static_cast<short>(pair), cfg, kCursesColour[bg]);
                }
            }
        }
        build_glyphs();
        if (have_modes) {
            // A fatal end keeps the last picture where the terminal has no
            // separate page for it, with the cursor below it.
            std::string bytes = CapabilityBytes("sgr0") + CapabilityBytes("cnorm") + CapabilityBytes("rmkx");
            if (alternate_screen_) {
                bytes += CapabilityBytes("rmcup");
            } else if (const char* cup = tigetstr("cup"); Valid(cup)) {
                bytes += tiparm(cup, LINES - 1, 0);
                bytes += "\r\n";
            }
            Arm(modes, bytes);
        }
    }

    ~TerminalConsole() override {
        if (!screen_) return;
        g_saved.armed.store(false);
        // Without a separate page the last picture would stay on the
        // console after the program: the screen is left cleared.
        if (!alternate_screen_) {
            attrset(A_NORMAL);
            bkgdset(' ');
            erase();
            refresh();
        }
        endwin();
        if (!alternate_screen_) {
            putp(CapabilityBytes("clear").c_str());
            std::fflush(stdout);
        }
    }

    bool opened() const { return screen_ != nullptr; }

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
        // Nothing more can come (the terminal is gone, or a signal asks
        // the program to stop): answered as Esc, so no prompt waits forever.
        const int key = next_key(-1);
        return key < 0 ? 27 : key;
    }

    std::optional<int> poll_key() override {
        if (!pending_.empty()) return take();
        const int key = next_key(0);
        if (key < 0) return std::nullopt;
        return key;
    }

    std::optional<int> read_key_within(int wait_ms) override {
        if (!pending_.empty()) return take();
        const int key = next_key(std::max(0, wait_ms));
        if (key < 0) return std::nullopt;
        return key;
    }

    bool interactive() const override { return true; }

private:
    struct Glyph {
        wchar_t wide = 0;  // shown as this character; 0: through the fallback
        chtype narrow = ' ';
    };

    // 8-colour terminals have 64 colour pairs, pair 0 fixed as the
    // terminal's white on black: white on black takes pair 0 and black on
    // black the pair (7) white on black would have had.
    int pair_of(std::uint8_t attr) const {
        const int bg = (attr >> 4) & 7;
        if (bright_colours_) return 1 + bg * 16 + (attr & 15);
        const int index = bg * 8 + (attr & 7);
        return index == 7 ? 0 : index == 0 ? 7 : index;
    }

    void build_glyphs() {
        const bool utf8 = LocaleIsUtf8();
        for (int b = 0; b < 256; ++b) {
            Glyph& g = glyphs_[static_cast<std::size_t>(b)];
            char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(b));
            if (u == 0) u = U' ';
            char bytes[MB_LEN_MAX];
            std::mbstate_t state{};
            if (utf8 || u < 0x80 || std::wcrtomb(bytes, static_cast<wchar_t>(u), &state) != static_cast<std::size_t>(-1)) {
                g.wide = static_cast<wchar_t>(u);
                continue;
            }
            g.narrow = '?';
            if (b >= 0x80 && b < 0x80 + static_cast<int>(sizeof kLatinLetters - 1)) {
                g.narrow = static_cast<unsigned char>(kLatinLetters[b - 0x80]);
            } else if (b == 0xE1) {
                g.narrow = 's';
            }
            for (const auto& f : kFallbacks) {
                if (f.cp437 != b) continue;
                g.narrow = f.acs != 0 && NCURSES_ACS(f.acs) != 0 ? NCURSES_ACS(f.acs) : static_cast<unsigned char>(f.ascii);
            }
        }
    }

    void draw(int y, int x, ScreenCell c) {
        attr_t attrs = A_NORMAL;
        if (!bright_colours_ && (c.attr & 0x08)) attrs |= A_BOLD;
        if (c.attr & 0x80) attrs |= A_BLINK;
        const int pair = has_colors() && pair_of(c.attr) < COLOR_PAIRS ? pair_of(c.attr) : 0;
        const Glyph& g = glyphs_[c.ch];
        if (g.wide != 0) {
            wchar_t text[2] = {g.wide, 0};
            cchar_t cc;
            setcchar(&cc, text, attrs, static_cast<short>(pair), nullptr);
            mvadd_wch(y, x, &cc);
        } else {
            mvaddch(y, x, g.narrow | attrs | COLOR_PAIR(pair));
        }
    }

    int take() {
        const int k = pending_.front();
        pending_.pop_front();
        return k;
    }

    // One terminal input within wait_ms (-1: waiting as long as it takes,
    // 0: only what is there).
    int get(int wait_ms, wint_t& ch) {
        wtimeout(stdscr, wait_ms);
        return get_wch(&ch);
    }

    // One key as BIOS codes: an extended key gives 0 now and its scan code
    // next. -1 when none came within wait_ms.
    int next_key(int wait_ms) {
        for (;;) {
            wint_t ch = 0;
            const int kind = get(wait_ms, ch);
            if (kind == ERR) return -1;
            if (kind == KEY_CODE_YES) {
                if (ch == KEY_BACKSPACE) return 8;
                if (ch == KEY_ENTER) return 13;
                if (ch == KEY_RESIZE) shown_.clear();  // the next picture is drawn whole
                for (const auto& k : kExtendedKeys) {
                    if (static_cast<int>(ch) == k.curses_key) return extended(k.scan);
                }
                continue;  // a key the PC keyboard does not have
            }
            if (ch == 27) {
                const int key = after_escape();
                if (key >= 0) return key;
                continue;
            }
            if (ch == 127) return 8;
            if (ch == '\n') return 13;
            if (ch < 0x80) return static_cast<int>(ch);
            if (const auto cp = UnicodeToCp437(static_cast<char32_t>(ch))) return *cp;
        }
    }

    // Esc alone is Esc. Esc and a key at once is Alt with that key; Esc and
    // the start of a sequence curses does not know is a function key this
    // keyboard lacks, read to its end and dropped (-1).
    int after_escape() {
        wint_t next = 0;
        const int kind = get(0, next);
        if (kind == ERR) return 27;
        if (kind == KEY_CODE_YES) {
            ungetch(static_cast<int>(next));  // no Alt form of a function key: taken as it is
            return -1;
        }
        if (next == 27) {
            unget_wch(next);
            return 27;
        }
        if (next == '[' || next == 'O') {
            // Parameters and intermediates, up to the final byte.
            for (int n = 0; n < 16; ++n) {
                wint_t more = 0;
                if (get(0, more) != OK || (more >= 0x40 && more <= 0x7E)) break;
            }
            return -1;
        }
        if (const int scan = AltScanCode(next); scan != 0) return extended(scan);
        return -1;
    }

    int extended(int scan) {
        pending_.push_back(scan);
        return 0;
    }

    SCREEN* screen_ = nullptr;
    bool bright_colours_ = false;
    bool alternate_screen_ = false;
    std::array<Glyph, 256> glyphs_{};
    std::vector<ScreenCell> shown_;
    std::deque<int> pending_;
};

}  // namespace

std::unique_ptr<Console> OpenTerminalConsole() {
    if (ProbeTerminal().fit != TerminalFit::Usable) return nullptr;
    auto console = std::make_unique<TerminalConsole>();
    if (!console->opened()) return nullptr;
    return console;
}

void RestoreTerminal() {
    if (!g_saved.armed.exchange(false)) return;
    std::size_t done = 0;
    while (done < g_saved.length) {
        const ssize_t n = write(STDOUT_FILENO, g_saved.bytes.data() + done, g_saved.length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved.modes);
}

}  // namespace mrv
