#include "tui/toolkit.h"

#include "tests/support/scripted_console.h"
#include "tui/prompts.h"

namespace mrv {
namespace {

std::string Row(int y, int from, int to) { return Screen80().row_text(y).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)); }
std::uint8_t AttrAt(int x, int y) { return Screen80().cell(x, y).attr; }

TEST(TextScreenTest, WritingWrapsAndScrollsInsideTheWindow) {
    TextScreen s(25);
    s.window(3, 2, 6, 3);  // 4 columns, 2 rows
    s.write("abcdefgh");
    EXPECT_EQ(s.row_text(2).substr(2, 4), "efgh");  // the first line scrolled away
    EXPECT_EQ(s.row_text(3).substr(2, 4), "    ");
    EXPECT_EQ(s.where_x(), 1);
    EXPECT_EQ(s.where_y(), 2);
    EXPECT_EQ(s.row_text(1).substr(0, 8), "        ");  // outside untouched
    s.clrscr();
    s.writeln("xy");
    s.write("z");
    EXPECT_EQ(s.row_text(2).substr(2, 4), "xy  ");
    EXPECT_EQ(s.row_text(3).substr(2, 4), "z   ");
}

TEST(Toolkit, WindowFrameShadowAndInside) {
    test::ConsoleScript script;
    Screen80().window(1, 1, 80, 25);
    Screen80().set_attr(0x17);
    Screen80().clrscr();
    OpenWindow(10, 5, 16, 9);
    // Frame rows 5..8; row 9 untouched except the shadow.
    EXPECT_EQ(Row(5, 10, 16), "\xD5\xCD\xCD\xCD\xCD\xCD\xB8");
    EXPECT_EQ(Row(6, 10, 16), "\xB3     \xB3");
    EXPECT_EQ(Row(7, 10, 16), "\xB3     \xB3");
    EXPECT_EQ(Row(8, 10, 16), "\xD4\xCD\xCD\xCD\xCD\xCD\xBE");
    EXPECT_EQ(AttrAt(10, 5), 15);
    EXPECT_EQ(AttrAt(11, 6), 7);  // content cleared in ContentColour
    // Shadow: column 17 on rows 6..9, row 9 on columns 11..17; not (17, 5) nor (10, 9).
    for (int y = 6; y <= 9; ++y) EXPECT_EQ(AttrAt(17, y), 8) << y;
    for (int x = 11; x <= 17; ++x) EXPECT_EQ(AttrAt(x, 9), 8) << x;
    EXPECT_EQ(AttrAt(17, 5), 0x17);
    EXPECT_EQ(AttrAt(10, 9), 0x17);
    EXPECT_EQ(Screen80().window_rect(), (TextScreen::Rect{11, 6, 15, 7}));
}

TEST(Toolkit, TitlesAndCaptionsAreCut) {
    test::ConsoleScript script;
    OpenTitledWindow(1, 1, 12, 5, "LONGTITLE");  // room for 12 - 1 - 5 = 6
    EXPECT_EQ(Row(1, 1, 12), "\xD5\xCD\xB5LONGTI\xC6\xCD\xB8");
    EXPECT_EQ(AttrAt(4, 1), 0x70);
    OpenCaptionedWindow(20, 1, 40, 6, " T ", "[<]");
    // caption: bottom-left, horizontal, ((40-20-5) - 3) div 2 = 6 horizontals, open, text, close, ...
    EXPECT_EQ(Row(5, 20, 40), "\xD4\xCD" + std::string(6, '\xCD') + "\xB5[<]\xC6" + std::string(7, '\xCD') + "\xBE");
}

TEST(Toolkit, PushAndPopScreen) {
    test::ConsoleScript script;
    Screen80().write("before");
    PushScreen();
    OpenWindow(1, 1, 30, 10);
    PopScreen();
    EXPECT_EQ(Row(1, 1, 6), "before");
    EXPECT_EQ(Screen80().where_x(), 7);
    PopScreen();  // an empty stack: nothing
}

TEST(Toolkit, WriteCentred) {
    test::ConsoleScript script;
    WriteCentred("abc", 8);
    WriteCentred("toolongtext", 4);
    EXPECT_EQ(Row(1, 1, 12), "  abc   tool");
}

TEST(Prompts, AlertBoxLayout) {
    test::ConsoleScript script;
    // The key is read after drawing; the scripted Esc comes back at once, and
    // the box is cleared afterwards, so the drawing is checked through a
    // console that looks at the screen when the key is asked for.
    struct Peek : test::ScriptedConsole {
        int read_key() override {
            row10 = Screen80().row_text(10);
            row12 = Screen80().row_text(12);
            attr = Screen80().cell(40, 12).attr;
            return 13;
        }
        std::string row10, row12;
        std::uint8_t attr = 0;
    };
    auto peek = std::make_unique<Peek>();
    Peek* p = peek.get();
    auto previous = InstallConsole(std::move(peek));
    AlertBox("Hallo");
    // x = (76 - 5) / 2 rounded = 36; window 36..44; title cut to 3 characters.
    EXPECT_EQ(p->row10.substr(35, 9), "\xD5\xCD\xB5 [E\xC6\xCD\xB8");
    EXPECT_EQ(p->row12.substr(36, 6), " Hallo");
    EXPECT_EQ(p->attr, 0x4F);
    EXPECT_EQ(p->bells, 1);
    // Eleven characters show the whole title.
    AlertBox("   O.K.!   ");
    EXPECT_NE(p->row10.find(" [ENTER] "), std::string::npos);
    Toolkit().SoundOn = false;
    InfoBox("   O.K.!   ");
    EXPECT_EQ(p->bells, 2);  // InfoBox never rings; AlertBox only with sound on
    InstallConsole(std::move(previous));
}

TEST(Prompts, MessageBoxesWaitNoLongerThanTheLimit) {
    // A program that may run unattended sets a limit: the box is closed when
    // no key comes in that time, and the next one waits again.
    test::ConsoleScript script;
    Toolkit().message_wait_ms = 30000;
    AlertBox("Couldn't find CFG-File: C:\\MRV\\NOTHERE.CFG");
    script->keys({13});
    InfoBox("   O.K.!   ");
    EXPECT_EQ(script->waits_ms, (std::vector<int>{30000, 30000}));
    EXPECT_EQ(Screen80().row_text(12).find("NOTHERE"), std::string::npos);  // closed
    // Without a limit (the editor): no limited wait at all.
    Toolkit().message_wait_ms = 0;
    AlertBox("x");
    EXPECT_EQ(script->waits_ms.size(), 2u);
}

TEST(Prompts, AskYesNoKeys) {
    struct Case {
        bool default_yes;
        std::vector<int> keys;
        bool result;
    };
    const Case cases[] = {
        {true, {13}, true}, {true, {'+'}, true}, {true, {'Y'}, true}, {true, {'y'}, true},
        {true, {27}, false}, {true, {'-'}, false}, {true, {'N'}, false}, {true, {'n'}, false},
        {false, {13}, false}, {false, {27}, false}, {false, {'-'}, false}, {false, {'n'}, false},
        {false, {'+'}, true}, {false, {'Y'}, true}, {false, {'y'}, true},
        {false, {'x', 'q', 'y'}, true},  // other keys are ignored
    };
    for (const auto& c : cases) {
        test::ConsoleScript script;
        for (int k : c.keys) script->keys({k});
        EXPECT_EQ(AskYesNo("Speichern?", c.default_yes), c.result);
        EXPECT_EQ(script->bells, c.default_yes ? 1 : 4);  // the tones
    }
}

TEST(Prompts, MenuKeyWrapsAndPages) {
    test::ConsoleScript script;
    int item = 1, key = 0;
    script->keys({72});
    MenuKey(key, item, 12, true);
    EXPECT_EQ(item, 12);
    EXPECT_TRUE(Toolkit().MenuUpward);
    key = 0;
    script->keys({80});
    MenuKey(key, item, 12, true);
    EXPECT_EQ(item, 1);
    EXPECT_FALSE(Toolkit().MenuUpward);
    key = 0;
    script->keys({81});
    MenuKey(key, item, 12, false);
    EXPECT_EQ(item, 1);  // paging not allowed
    EXPECT_TRUE(Toolkit().MenuPaged);
    key = 0;
    script->keys({79});
    MenuKey(key, item, 12, false);
    EXPECT_EQ(item, 12);
    EXPECT_FALSE(Toolkit().MenuPaged);
    key = 0;
    script->keys({45});  // Alt+X
    MenuKey(key, item, 12, true);
    EXPECT_EQ(key, 45);
    key = 'a';
    MenuKey(key, item, 12, true);  // an ordinary key: nothing read
    EXPECT_EQ(key, 'a');
}

TEST(Prompts, MenuRowsAndHelpLine) {
    test::ConsoleScript script;
    Screen80().gotoxy(1, 1);
    MenuItem("Pfade", 2, 10, 2);
    EXPECT_EQ(Row(1, 1, 10), "  Pfade   ");
    EXPECT_EQ(AttrAt(3, 1), 0x71);
    Screen80().gotoxy(1, 2);
    MenuValueRow("Port", "1", 1, 12, 2);
    EXPECT_EQ(Row(2, 1, 12), " Port : 1   ");
    EXPECT_EQ(AttrAt(2, 2), Toolkit().FrameColour);
    HelpLine("Hilfe");
    EXPECT_EQ(Row(23, 38, 42), "Hilfe");
    EXPECT_EQ(AttrAt(1, 23), 0x70);
    EXPECT_EQ(Screen80().window_rect(), (TextScreen::Rect{1, 1, 80, 25}));
}

std::string Edited(std::string start, int width, bool digits, std::initializer_list<int> keys, int* exit_code = nullptr,
                   int capacity = 0) {
    test::ConsoleScript script;
    script->keys(keys);
    Screen80().gotoxy(5, 3);
    EditLine(start, width, digits, capacity);
    if (exit_code) *exit_code = Toolkit().EditExit;
    return start;
}

TEST(Prompts, EditLine) {
    int exit_code = -1;
    EXPECT_EQ(Edited("hello", 10, false, {8, 'x', 13}, &exit_code), "x");  // a first Backspace clears
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(Edited("hello", 10, false, {'J', 13}), "Jhello");           // a first key edits (insert)
    EXPECT_EQ(Edited("hello", 10, false, {0, 83, 13}), "");                // a first Del clears
    EXPECT_EQ(Edited("hello", 5, false, {'J', 13}), "Jello");              // insert on a full field replaces
    EXPECT_EQ(Edited("hello", 10, false, {0, 82, 'J', 13}), "Jello");      // overwrite mode
    EXPECT_EQ(Edited("12", 5, true, {0, 79, 'a', '3', 13}), "123");        // digits only
    EXPECT_EQ(Edited("hello", 10, false, {0, 79, 'x', 27}, &exit_code), "hello");  // Esc restores
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(Edited("ab", 10, false, {0, 79, 8, 0, 72}, &exit_code), "a");
    EXPECT_EQ(exit_code, 2);
    EXPECT_EQ(Edited("ab", 10, false, {0, 80}, &exit_code), "ab");
    EXPECT_EQ(exit_code, 3);
    EXPECT_EQ(Edited("toolongvalue", 4, false, {13}), "tool");
}

// A field narrower than its value scrolls: the whole value is edited, Esc
// gives it back whole, and the text stops at the capacity.
TEST(Prompts, EditLineScrollsUpToTheCapacity) {
    const std::string path = "C:\\TOOLS\\PACKERS\\PKZIP.EXE";
    int exit_code = -1;
    EXPECT_EQ(Edited(path, 12, false, {0, 79, 'X', 27}, &exit_code, 79), path);
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(Edited(path, 12, false, {0, 79, 'X', 13}, nullptr, 79), path + "X");
    // Full at the capacity: the cursor stays on the last character, which
    // the next key replaces, as in a field of its own width.
    EXPECT_EQ(Edited("", 3, false, {'a', 'b', 'c', 'd', 'e', 'f', 13}, nullptr, 5), "abcdf");
    {
        test::ConsoleScript script;
        script->keys({0, 79, 'Z', 13});
        Screen80().gotoxy(5, 3);
        std::string s = "0123456789";
        EditLine(s, 4, false, 20);
        EXPECT_EQ(s, "0123456789Z");
        EXPECT_EQ(Row(3, 5, 8), "0123");  // shown from the start again when done
    }
}

TEST(Prompts, EditLineLeavesTheFieldInItsColour) {
    test::ConsoleScript script;
    Screen80().set_attr(0x1E);
    script->keys({13});
    Screen80().gotoxy(5, 3);
    std::string s = "ab";
    EditLine(s, 6, false);
    EXPECT_EQ(Row(3, 5, 10), "ab    ");
    EXPECT_EQ(AttrAt(5, 3), 0x1E);
    EXPECT_EQ(script->cursor, std::make_pair(3, 14));  // insert mode cursor
}

}  // namespace
}  // namespace mrv

namespace mrv {
namespace {

TEST(Toolkit, ZoomOpensToTheFullWindowAndRestoresTheSwitches) {
    test::ConsoleScript script;
    Toolkit().ZoomOn = true;
    OpenWindow(10, 5, 30, 15);
    EXPECT_TRUE(Toolkit().ZoomOn);
    EXPECT_TRUE(Toolkit().ShadowOn);
    EXPECT_EQ(Screen80().row_text(5).substr(9, 21), "\xD5" + std::string(19, '\xCD') + "\xB8");
    EXPECT_EQ(Screen80().row_text(14).substr(9, 21), "\xD4" + std::string(19, '\xCD') + "\xBE");
    EXPECT_EQ(Screen80().cell(31, 15).attr, 8);  // the real window's shadow
    EXPECT_EQ(Screen80().window_rect(), (TextScreen::Rect{11, 6, 29, 13}));
    // Clearing zoomed draws blank frames and leaves the window cleared.
    Screen80().write("x");
    ClearScreenZoomed();
    EXPECT_EQ(Screen80().cell(11, 6).ch, ' ');
    EXPECT_EQ(Toolkit().FrameChars, "\xD5\xB8\xD4\xBE\xB3\xCD\xB5\xC6");
}

TEST(Toolkit, ZoomOpensOverWhatIsBehindIt) {
    // The first frames of the zoom have no inside; they must not clear the
    // text window in force (here the whole screen) in its place.
    test::ConsoleScript script;
    Screen80().set_attr(0x17);
    Screen80().clrscr();
    for (int y = 1; y <= 25; ++y) Screen80().write(std::string(y < 25 ? 80 : 79, '\xB2'));
    Toolkit().ZoomOn = true;
    OpenTitledWindow(2, 3, 79, 11, " T ");
    EXPECT_EQ(Screen80().row_text(1), std::string(80, '\xB2'));
    EXPECT_EQ(Screen80().row_text(20), std::string(80, '\xB2'));
    EXPECT_EQ(Screen80().cell(1, 5).ch, 0xB2);
    // The real window stands over the last frame, with its inside cleared.
    EXPECT_EQ(Screen80().row_text(3).substr(1, 7), "\xD5\xCD\xB5 T \xC6");
    EXPECT_EQ(Screen80().row_text(5).substr(1, 3), "\xB3  ");
    EXPECT_EQ(Screen80().window_rect(), (TextScreen::Rect{3, 4, 78, 9}));
    // A window without an inside leaves the text window alone.
    Screen80().write("x");
    OpenWindow(40, 20, 42, 22);
    EXPECT_EQ(Screen80().window_rect(), (TextScreen::Rect{3, 4, 78, 9}));
    EXPECT_EQ(Screen80().cell(3, 4).ch, 'x');
}

}  // namespace
}  // namespace mrv
