/*
 * Checks that LocalScreens draws the start, action and end screens into a scripted 80-column
 * console, read back cell by cell through Screen80(). The action screen runs at 25 and 50 rows,
 * and the tests check where frames, boxes, messages, names, picture and status cells land and
 * which attributes mark waiting, running and finished boxes. Setup goes in through TellScreens and
 * is reset afterwards; colours come from a default ColourTable. Further tests cover the mode word
 * of a base run, an end screen shown only once, and English texts fitting the German places.
 */
#include "checker/screens/local_screens.h"

#include <string>
#include <vector>

#include "config/cfg_record.h"
#include "platform/message_catalog.h"
#include "tests/support/scripted_console.h"

namespace mrv {
namespace {

// The parameter is the console's row count, 25 or 50.
class ActionScreen : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        script_ = std::make_unique<test::ConsoleScript>(GetParam());
        ScreenSetup setup;
        // These three values reappear in the status cells as N:a, P:0 and ZIP.
        setup.node_suffix = "00a";
        setup.convert_extension = "ZIP";
        setup.com_port = 0;
        TellScreens(setup);
        UseColourTable(ColourTable{});
        screens_.show_action_screen();
    }
    void TearDown() override { TellScreens(ScreenSetup{}); }
    // x and y are 1-based columns and rows of the console.
    static std::string Text(int x, int y, int len) {
        return Screen80().row_text(y).substr(static_cast<std::size_t>(x - 1), static_cast<std::size_t>(len));
    }
    static std::uint8_t Attr(int x, int y) { return Screen80().cell(x, y).attr; }

    std::unique_ptr<test::ConsoleScript> script_;
    LocalScreens screens_;
};

// The action window is the inside of the frame at columns 2..79, rows 3..10:
// columns 3..78, rows 4..9.
TEST_P(ActionScreen, Layout) {
    const int rows = GetParam();
    EXPECT_EQ(Text(2, 3, 23), "\xD5\xCD\xB5 \x8E" "cktschen-Screen \xC6\xCD");
    EXPECT_EQ(Text(3, 4, 6), "  FILE");
    EXPECT_EQ(Attr(5, 4), 0x5D);
    // Box n at column 14/35/56 and row 2 + (n-1) div 3 of the action window.
    EXPECT_EQ(Text(3 + 13, 5, 21), " SFX-Konvertierung   ");
    // Box 12 sits in the third column at window row 2 + 11 div 3 = 5, which is screen row 8.
    EXPECT_EQ(Text(3 + 55, 8, 21), " Suche/Warte         ");
    // Window column 35, row 3: box 5.
    EXPECT_EQ(Text(3 + 34, 6, 21), " L\x94sche Unerw\x81nscht  ");
    EXPECT_EQ(Attr(3 + 55, 8), 0x74);  // box 12 runs
    EXPECT_EQ(Attr(3 + 13, 5), 0x1B);  // the others wait
    EXPECT_EQ(Text(3 + 12, 9, 8), " Messie:");
    EXPECT_EQ(Text(5, 6, 8), "MORVANTE");
    EXPECT_EQ(Text(5, 7, 8), "  EXE   ");
    // Picture rows: 10 rows after 10 + (rows - 23) div 2 desktop rows.
    const int picture_top = 2 + 10 + (rows - 23) / 2;
    EXPECT_EQ(Text(5, picture_top, 72), LogoPicture()[0]);
    EXPECT_EQ(Text(1, picture_top, 4), "\xB2\xB2\xB2\xB2");
    EXPECT_EQ(Attr(5, picture_top + 1), 0x07);  // the picture: role 4's foreground on black
    // Status line and status cells.
    EXPECT_EQ(Attr(1, rows - 1), 0x70);
    // The string holds 24 characters.
    const std::string cells = "\xB3N:a\xB3P:0\xB3ZIP\xB3" "286\xB3OVR\xB3" "D\xB3\x0E";
    EXPECT_EQ(cells, StatusCells());
    // 80 - 24 = 56, so the cells fill columns 56 to 79 of the last row and column 80 stays blank.
    EXPECT_EQ(Text(80 - static_cast<int>(cells.size()), rows, static_cast<int>(cells.size())), cells);
    EXPECT_EQ(Text(80, rows, 1), " ");
}

TEST_P(ActionScreen, ActionsMessieAndNames) {
    // kUnpack is box 4, at window column 14, row 3.
    screens_.SetAction(action::kUnpack);
    screens_.SetAction(action::kUnpack);
    EXPECT_EQ(Attr(3 + 13, 6), 0x74);  // the same box twice stays active
    // Box 12, running when the screen came up, turns to the finished attribute once another box
    // starts.
    EXPECT_EQ(Attr(3 + 55, 8), 0x14);  // box 12 done
    screens_.SetAction(action::kVirusSearch);
    EXPECT_EQ(Attr(3 + 13, 6), 0x14);
    // kVirusSearch is box 7, so box 4 is now finished.
    EXPECT_EQ(screens_.ActiveAction(), 7);

    screens_.SetMessie(std::string(60, 'm'));
    // A 60-character message keeps its first 53 characters, in columns 24 to 76, and column 77
    // stays blank.
    EXPECT_EQ(Text(3 + 21, 9, 53), std::string(53, 'm'));
    EXPECT_EQ(Text(3 + 74, 9, 1), " ");
    EXPECT_EQ(Attr(3 + 21, 9), 0x5F);

    std::string path = "C:\\";
    for (int i = 0; path.size() < 70; ++i) path += static_cast<char>('A' + i % 26);
    screens_.ShowArcName(path);
    // A 70-character path does not fit the 67 columns from column 11: ".." and the path from its
    // sixth character, 2 + 65 characters, fill them.
    EXPECT_EQ(Text(3 + 8, 4, 67), ".." + path.substr(5));
    screens_.ShowArcName("FOO.ZIP");
    // A shorter name is padded with spaces over what the longer one left.
    EXPECT_EQ(Text(3 + 8, 4, 67), "FOO.ZIP" + std::string(60, ' '));

    screens_.ResetActions();
    // Box 10, at window column 14, row 5, is back to the waiting attribute after the reset.
    EXPECT_EQ(Attr(3 + 13, 8), 0x1B);
    EXPECT_EQ(screens_.ActiveAction(), 0);
    screens_.ShowStatusLine("Pruefe");
    // The status text goes to column 38 of the row above the last.
    EXPECT_EQ(Text(38, GetParam() - 1, 6), "Pruefe");
}

INSTANTIATE_TEST_SUITE_P(Rows, ActionScreen, ::testing::Values(25, 50));

TEST(StartScreen, BoxAndTopOffset) {
    for (int rows : {25, 50}) {
        SCOPED_TRACE(rows);
        test::ConsoleScript script(rows);
        UseColourTable(ColourTable{});
        LocalScreens screens;
        screens.show_start_screen();
        // On 50 rows the start screen is centred: (50 - 25) div 2 = 12 rows down.
        const int top = rows == 25 ? 0 : 12;
        EXPECT_EQ(screens.TopOffset(), top);
        // The box's top edge spans columns 8 to 73, 66 characters.
        EXPECT_EQ(Screen80().row_text(3 + top).substr(7, 66), "\xC9" + std::string(64, '\xCD') + "\xBB");
        // The bottom edge row carries two more characters after the corner.
        EXPECT_EQ(Screen80().row_text(20 + top).substr(7, 68), "\xC8" + std::string(64, '\xCD') + "\xBC\xB0\xB0");
        screens.write_line("Reading default configuration...");
        // Lines written into the box begin at column 10 of the row below the top edge.
        EXPECT_EQ(Screen80().row_text(4 + top).substr(9, 32), "Reading default configuration...");
    }
}

TEST(ActionScreenModeWord, NamesTheBoardOfABaseRun) {
    // Without base_run the word is FILE whatever the mode, and a base run with no mode bit set
    // falls back to FILE as well.
    const struct {
        bool base_run;
        std::uint8_t base_mode;
        const char* word;
    } cases[] = {
        {false, base_mode::Sbbs116, "FILE"},
        {true, base_mode::Sbbs116, "SBBS"},
        {true, base_mode::Ezy102, "EZY "},
        {true, base_mode::Ra111 | base_mode::Ra200, "RA11"},  // the lowest bit names it
        {true, 0, "FILE"},
    };
    for (const auto& c : cases) {
        ScreenSetup setup;
        setup.base_run = c.base_run;
        setup.base_mode = c.base_mode;
        TellScreens(setup);
        // int{} makes a failure print the mode as a number, since a std::uint8_t is streamed as a
        // character.
        EXPECT_EQ(ActionModeWord(), c.word) << int{c.base_mode};
    }
    TellScreens(ScreenSetup{});
}

TEST(EndScreen, OnlyOnce) {
    test::ConsoleScript script;
    LocalScreens screens;
    // PushScreen is called while "dos" is on the console, and the end screen brings that text
    // back.
    Screen80().write("dos");
    PushScreen();
    screens.show_start_screen();
    screens.save_screen();
    screens.show_action_screen();
    screens.show_end_screen(ShownArchive{});
    EXPECT_EQ(Screen80().row_text(1).substr(0, 3), "dos");
    Screen80().write("x");
    // A second end screen leaves the console as it is, so the "x" written after the first one
    // stays.
    screens.show_end_screen(ShownArchive{});
    EXPECT_EQ(Screen80().row_text(1).substr(0, 4), "dosx");
}

// The action screen in both languages: the English texts stand where the
// German ones do, and no English text covers a line of a frame (where a
// shorter English title leaves room, the frame line runs on).
class ActionScreenLanguages : public ::testing::Test {
protected:
    // The other tests expect German texts, so German is selected again.
    void TearDown() override { SelectMessageLanguage(MessageLanguage::German, MRV_LOCALE_DIR); }
    // Draws the action screen in the given language on a fresh 25-row console and returns its rows
    // as text.
    static std::vector<std::string> Rendered(MessageLanguage language) {
        SelectMessageLanguage(language, MRV_LOCALE_DIR);
        test::ConsoleScript script(25);
        UseColourTable(ColourTable{});
        LocalScreens screens;
        screens.show_action_screen();
        // TrNoop leaves the text German; the English case below shows it translated on display.
        screens.SetMessie(TrNoop("Fand FILES.RA nicht!"));
        std::vector<std::string> rows;
        for (int y = 1; y <= 25; ++y) rows.push_back(Screen80().row_text(y));
        return rows;
    }
};

bool IsFrameCharacter(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0xB3 && b <= 0xDA;  // CP437's lines and corners
}

TEST_F(ActionScreenLanguages, EnglishTextsFitTheGermanPlaces) {
    const auto german = Rendered(MessageLanguage::German);
    const auto english = Rendered(MessageLanguage::English);
    for (std::size_t y = 0; y < german.size(); ++y) {
        for (std::size_t x = 0; x < german[y].size(); ++x) {
            // Only places where German draws a frame character are checked, and English must draw
            // one there too, so a longer English text would fail here.
            if (!IsFrameCharacter(german[y][x])) continue;
            EXPECT_TRUE(IsFrameCharacter(english[y][x])) << "column " << x + 1 << ", row " << y + 1 << ": "
                                                         << english[y];
        }
    }
    struct Case {
        MessageLanguage language;
        int x, y;
        std::string text;
    } cases[] = {
        {MessageLanguage::German, 4, 3, "\xB5 \x8E" "cktschen-Screen \xC6\xCD"},
        {MessageLanguage::English, 4, 3, "\xB5 Action screen \xC6\xCD"},
        {MessageLanguage::German, 3 + 34, 6, " L\x94sche Unerw\x81nscht  "},
        {MessageLanguage::English, 3 + 34, 6, " Delete unwanted     "},
        // Boxes 1 to 3, and the frame right behind the last one.
        {MessageLanguage::English, 3 + 13, 5, " SFX conversion       Read/write DIZ       GIF/PCX/MOD file    \xB3"},
        {MessageLanguage::English, 3 + 55, 8, " Search/wait         \xB3"},
        {MessageLanguage::English, 3 + 21, 9, "FILES.RA not found!  "},
        {MessageLanguage::German, 3 + 21, 9, "Fand FILES.RA nicht! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto& rows = c.language == MessageLanguage::German ? german : english;
        EXPECT_EQ(rows[static_cast<std::size_t>(c.y - 1)].substr(static_cast<std::size_t>(c.x - 1), c.text.size()),
                  c.text);
    }
    // The banner and the picture's slogan come in English, centred.
    EXPECT_NE(english[0].find("Upload checker for BBS file areas"), std::string::npos);
    // The German banner stands in the first row as well.
    EXPECT_NE(german[0].find("Upload-Checker f\x81r BBS-Filebereiche"), std::string::npos);
}

}  // namespace
}  // namespace mrv
