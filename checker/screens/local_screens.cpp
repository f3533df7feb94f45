/*
 * Draws the checker's terminal pictures on the text screen from Screen80, cell by cell through
 * PutText, with colours looked up by role in the toolkit's colour table. show_start_screen lays
 * out the desktop and an empty framed box, and leaves the screen's window inside that box, so
 * write_line and write_text write there. draw_action_screen then builds the action window; every
 * later draw_ hook writes into it through put_in_action_window, at a place fixed by ActionLeft and
 * kActionTop. active_action_ remembers the running box, so the next action can repaint it as done.
 * Result lines wait in results_ until leave_with_summary gives the terminal back and prints them.
 */
#include "checker/screens/local_screens.h"

#include <algorithm>
#include <vector>

#include "base/cp437.h"
#include "common/debug_hook.h"
#include "common/log/debug_file.h"
#include "config/cfg_record.h"
#include "platform/console.h"
#include "platform/message_catalog.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr char kDesk = '\xB2';   // ▓
constexpr char kLight = '\xB0';  // ░
constexpr int kBoxWidth = 21;
// The message field starts at column 22 of the action window; its text is cut or padded to this
// width, ending at column 74.
constexpr int kMessieWidth = 53;

// Indexed by action - 1. Each text is 21 cells wide, so a shorter translation cannot leave part of
// the old one behind. TrNoop only marks them; ActionName translates with Tr.
const char* const kActionNames[action::kLast] = {
    TrNoop(" SFX-Konvertierung   "), TrNoop(" Lese/Schreibe DIZ   "),    TrNoop(" GIF/PCX/MOD-Datei   "),
    TrNoop(" Entpacke Archiv     "), TrNoop(" L\x94sche Unerw\x81nscht  "), TrNoop(" Erneuere FileBase   "),
    TrNoop(" Viren Suche         "), TrNoop(" Werbung einlegen    "),    TrNoop(" L\x94sche temp. Verz.  "),
    TrNoop(" Konvertiere         "), TrNoop(" Logo stempeln       "),    TrNoop(" Suche/Warte         "),
};

TextScreen& S() { return Screen80(); }
std::uint8_t Role(ColourTable::Role r) { return Toolkit().colours[r]; }

void PutText(int x, int y, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        S().put(x + static_cast<int>(i), y, ScreenCell{static_cast<std::uint8_t>(text[i]), attr});
    }
}

void FillRow(int y, char ch, std::uint8_t attr) { PutText(1, y, std::string(static_cast<std::size_t>(S().cols()), ch), attr); }

// Cuts the text to width, puts half the spare room in front (rounded down) and pads the rest
// behind: "AB" in 5 gives " AB  ".
std::string Centred(std::string_view text, int width) {
    const std::string_view cut = text.substr(0, static_cast<std::size_t>(std::max(0, width)));
    std::string out(static_cast<std::size_t>((width - static_cast<int>(cut.size())) / 2), ' ');
    out += cut;
    out.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
    return out;
}

// A string that cannot be converted becomes empty.
std::string Cp437(const char* utf8) { return Utf8ToCp437(utf8).value_or(""); }

// The action window: the inside of the frame opened by AKTIONSCREEN.
int ActionLeft() { return (S().cols() - 75) / 2 + 1; }
// On 80 columns c = (80 - 75) / 2 = 2. The window opens at column 2, row 3, so its inside starts
// at column 3 (ActionLeft) and row 4.
constexpr int kActionTop = 4;

}  // namespace

std::string ActionModeWord() {
    const ScreenSetup& setup = ScreensSetup();
    // Outside a base run the word is "FILE". In a base run the first set bit in table order wins,
    // and no matching bit also gives "FILE".
    if (!setup.base_run) return "FILE";
    static const std::pair<std::uint8_t, const char*> kNames[] = {
        {base_mode::Ra111, "RA11"},   {base_mode::Ra200, "RA20"},  {base_mode::Rafm120, "RAFM"},
        {base_mode::Sbbs116, "SBBS"}, {base_mode::Ezy102, "EZY "}, {base_mode::Wme100, "WME "}};
    for (const auto& [bit, name] : kNames) {
        if (setup.base_mode & bit) return name;
    }
    return "FILE";
}

const char* ActionName(int action) {
    // A number outside 1..12 gives an empty string rather than an index out of the table.
    return action >= action::kFirst && action <= action::kLast ? Tr(kActionNames[action - action::kFirst]) : "";
}

std::string Banner() { return Tr(" \xFE MORVANTE 4.0 \xFE Upload-Checker f\x81r BBS-Filebereiche \xFE "); }

std::array<std::string, 10> LogoPicture() {
    // Built once by the lambda on first call; every call returns a copy of the same rows.
    static const std::array<std::string, 10> picture = [] {
        // A block font of 7 x 5 cells for the name, centred in 72 columns.
        const std::vector<std::array<const char*, 5>> letters = {
            {"█▄   ▄█", "██▄ ▄██", "██ ▀ ██", "██   ██", "██   ██"},  // M
            {"▄█████▄", "██   ██", "██   ██", "██   ██", "▀█████▀"},  // O
            {"██████▄", "██   ██", "██████▀", "██  ▀█▄", "██   ██"},  // R
            {"██   ██", "██   ██", "▀█▄ ▄█▀", " ██ ██ ", "  ▀█▀  "},  // V
            {"  ▄█▄  ", " ██ ██ ", "██   ██", "███████", "██   ██"},  // A
            {"██▄  ██", "███▄ ██", "██ ▀███", "██  ▀██", "██   ██"},  // N
            {"███████", "  ██   ", "  ██   ", "  ██   ", "  ██   "},  // T
            {"███████", "██     ", "█████  ", "██     ", "███████"},  // E
        };
        std::array<std::string, 10> rows;
        for (auto& r : rows) r = std::string(72, ' ');
        // Rows 1 to 5 hold the letters: four spaces, then eight 7-cell letters joined by single
        // spaces (4 + 56 + 7 = 67 cells), padded to 72. Rows 0, 6 and 8 stay blank.
        for (int line = 0; line < 5; ++line) {
            std::string text = "    ";
            for (std::size_t i = 0; i < letters.size(); ++i) {
                if (i) text += " ";
                text += Cp437(letters[i][static_cast<std::size_t>(line)]);
            }
            text.resize(72, ' ');
            rows[static_cast<std::size_t>(line + 1)] = text;
        }
        rows[7] = Centred(Cp437("Upload-Check ■ Viren-Scan ■ Archiv-Konvertierung ■ FILE_ID.DIZ"), 72);
        rows[9] = Centred(std::string(64, '\xC4'), 72);
        return rows;
    }();
    return picture;
}

std::string StatusCells() {
    const ScreenSetup& setup = ScreensSetup();
    std::string cells;
    if (setup.eft_cell) cells += "\xB3" "EFT";
    if (setup.xfd_cell) cells += "\xB3" "XFD";
    if (Debug().DebugOn) cells += "\xB3" "DEB";
    if (setup.node_suffix != "000") {
        std::string node = setup.node_suffix;
        // Leading zeros go, but at least the last character stays: "012" shows as "12", "0" stays
        // "0".
        node.erase(0, std::min(node.find_first_not_of('0'), node.size() - 1));
        cells += "\xB3N:" + node;
    }
    // The port cell is the only cell added on every run.
    cells += "\xB3P:" + std::to_string(setup.com_port);
    if (!setup.convert_extension.empty()) cells += "\xB3" + setup.convert_extension;
    cells += "\xB3" "286" "\xB3" "OVR" "\xB3" "D";
    if (Toolkit().SoundOn) cells += "\xB3\x0E";
    return cells;
}

void LocalScreens::write_line(std::string_view cp437, std::uint8_t attribute) {
    (void)attribute;
    S().writeln(cp437);
    // Each write is presented at once, so the running text shows while the check works.
    S().present();
}

void LocalScreens::write_text(std::string_view cp437, std::uint8_t attribute) {
    (void)attribute;
    S().write(cp437);
    S().present();
}

void LocalScreens::show_start_screen() {
    EmitDebugLine("STARTSCREEN");
    const int rows = S().rows(), cols = S().cols();
    // Screens taller than 25 rows centre the 25-row layout: 50 rows give an offset of 12.
    top_offset_ = rows <= 25 ? 0 : (rows - 25) / 2;
    ClearScreenZoomed();
    S().window(1, 1, cols, rows);
    PutText(1, 1, Centred(Banner(), cols), Role(ColourTable::ScreenTitle));
    const std::uint8_t desk = Role(ColourTable::ScreenDesktop), frame = Role(ColourTable::WindowFrame);
    int y = 2;
    for (int i = 0; i < top_offset_ + 1; ++i) FillRow(y++, kDesk, desk);
    // The frame runs from column 8 to 73 with 64 cells between. Shadowed rows add two light cells
    // at columns 74 and 75.
    auto box_row = [&](char left, char middle, char right, bool shadow) {
        FillRow(y, kDesk, desk);
        PutText(8, y, std::string(1, left), frame);
        if (middle) PutText(9, y, std::string(64, middle), frame);
        PutText(73, y, std::string(1, right), frame);
        if (shadow) PutText(74, y, std::string(2, kLight), desk);
        ++y;
    };
    box_row('\xC9', '\xCD', '\xBB', false);
    // Sixteen inner rows. With offset 0 the frame spans rows 3 to 20, and its shadow row is row
    // 21.
    for (int i = 0; i < 16; ++i) box_row('\xBA', 0, '\xBA', true);
    box_row('\xC8', '\xCD', '\xBC', true);
    FillRow(y, kDesk, desk);
    PutText(10, y, std::string(66, kLight), desk);
    ++y;
    for (int i = 0; i < rows - top_offset_ - 24; ++i) FillRow(y++, kDesk, desk);
    FillRow(y, ' ', Role(ColourTable::ScreenStatus));
    S().set_attr(Role(ColourTable::WindowContent));
    // The first window clears the whole inside of the frame, columns 9 to 72. The narrower one
    // then keeps the running text a column off each side.
    S().window(9, top_offset_ + 4, 72, top_offset_ + 19);
    S().clrscr();
    S().window(10, top_offset_ + 4, 70, top_offset_ + 19);
    S().present();
}

void LocalScreens::draw_action_screen() {
    EmitDebugLine("AKTIONSCREEN");
    const int rows = S().rows(), cols = S().cols();
    ClearScreenZoomed();
    S().window(1, 1, cols, rows);
    PutText(1, 1, Centred(Banner(), cols), Role(ColourTable::ScreenTitle));
    const std::uint8_t desk = Role(ColourTable::ScreenDesktop);
    int y = 2;
    // Splits the 23-row remainder around the logo. On 25 rows: desktop rows 2 to 12, logo 13 to
    // 22, one desktop row 23, help row 24, status row 25.
    for (int i = 0; i < 10 + (rows - 23) / 2; ++i) FillRow(y++, kDesk, desk);
    const int margin = (cols - 72) / 2;
    for (const auto& line : LogoPicture()) {
        FillRow(y, kDesk, desk);
        // Keeps only the low four bits of the desktop colour (the foreground of a PC text
        // attribute) and drops its background.
        PutText(margin + 1, y, line, static_cast<std::uint8_t>(desk & 0x0F));
        ++y;
    }
    for (int i = 0; i < (rows - 23) - (rows - 23) / 2; ++i) FillRow(y++, kDesk, desk);
    FillRow(rows - 1, ' ', Role(ColourTable::CfgHelp));
    FillRow(rows, ' ', Role(ColourTable::ScreenStatus));
    const std::string cells = StatusCells();
    // The cells end one column short of the right edge, since the last one lands at cols - 1.
    PutText(cols - static_cast<int>(cells.size()), rows, cells, Role(ColourTable::ScreenStatus));

    Toolkit().FrameColour = Role(ColourTable::WindowFrame);
    const int c = (cols - 75) / 2;
    OpenTitledWindow(c, 3, c + 77, 11, Tr(" \x8E" "cktschen-Screen "));
    S().set_attr(Role(ColourTable::ActionInactive));
    S().clrscr();

    const std::uint8_t base = Role(ColourTable::ActionBaseMode);
    std::string mode = ActionModeWord();
    put_in_action_window(1, 1, "  ", Role(ColourTable::ActionInactive));
    std::string mode_row = mode;
    // Padding to 73 from column 3 fills row 1 to column 75. draw_arc_name later writes the name
    // over it from column 9.
    mode_row.resize(73, ' ');
    put_in_action_window(3, 1, mode_row, base);

    const std::uint8_t disk = Role(ColourTable::ActionDisk), shadow = Role(ColourTable::ActionDiskShadow);
    put_in_action_window(1, 2, " " + std::string(10, '\xDC') + "  ", disk);
    for (int r = 3; r <= 5; ++r) {
        put_in_action_window(1, r, " " + std::string(10, '\xDB') + "  ", disk);
        put_in_action_window(12, r, " ", shadow);
    }
    put_in_action_window(1, 6, "\xDB\xDB" + std::string(10, '\xDC'),
                         static_cast<std::uint8_t>((shadow & 0xF0) | (base >> 4)));
    put_in_action_window(13, 6, " Messie:", base);
    for (int n = action::kFirst; n <= action::kLast; ++n) draw_box(n, Role(ColourTable::ActionInactive));
    // Goes through the public call, so the caller's disk picture gets the label too, with an empty
    // previous archive.
    ShowDiskLabel("MORVANTE", ".EXE", ShownArchive{});
    // Cleared before SetAction, so no box is repainted as done and the screen starts with only the
    // search-and-wait box running.
    active_action_ = 0;
    SetAction(action::kSearchWait);
}

void LocalScreens::draw_end_screen() {
    EmitDebugLine("ENDSCREEN");
    // The action screen and the start screen go; the terminal's own screen
    // comes back when the program leaves it.
    PopScreen();
    PopScreen();
}

void LocalScreens::leave_with_summary(const std::vector<std::string>& summary_cp437) {
    InstallConsole(nullptr);  // the terminal as it was found
    // Calls the base class on purpose: this class's own result_line only stores the line, while
    // the base class writes it to standard output. Clearing makes a second call print nothing
    // again.
    for (const auto& line : results_) CheckerScreen::result_line(line);
    for (const auto& line : summary_cp437) CheckerScreen::result_line(Cp437ToUtf8(line));
    results_.clear();
}

void LocalScreens::save_screen() { PushScreen(); }

void LocalScreens::put_in_action_window(int x, int y, std::string_view text, std::uint8_t attr) {
    // Maps window coordinates to the screen: (1, 1) on 80 columns is column 3, row 4.
    PutText(ActionLeft() + x - 1, kActionTop + y - 1, text, attr);
}

void LocalScreens::draw_box(int action, std::uint8_t attr) {
    static constexpr int kColumns[3] = {56, 14, 35};
    const int x = kColumns[action % 3];
    // Columns come from action % 3 and rows from (action - 1) / 3. Action 7: 7 % 3 = 1 gives
    // column 14, and 2 + 6 / 3 gives row 4.
    const int y = 2 + (action - 1) / 3;
    put_in_action_window(x, y, ActionName(action), attr);
}

void LocalScreens::draw_messie(std::string_view cp437) {
    std::string text(cp437.substr(0, kMessieWidth));
    text.resize(kMessieWidth, ' ');
    put_in_action_window(22, 6, text, Role(ColourTable::ActionMessage));
    S().present();
}

void LocalScreens::draw_action(int action) {
    // The box that ran before is repainted as done before the new one is marked active.
    if (active_action_ != 0) draw_box(active_action_, Role(ColourTable::ActionDone));
    draw_box(action, Role(ColourTable::ActionActive));
    active_action_ = action;
    S().present();
}

void LocalScreens::draw_reset_actions() {
    for (int n = action::kFirst; n <= action::kLast; ++n) draw_box(n, Role(ColourTable::ActionInactive));
    active_action_ = 0;
}

void LocalScreens::draw_arc_name(std::string_view cp437) {
    std::string text(cp437);
    // A long name keeps its end. Over 66 characters it becomes ".." plus the last 65, 67 cells
    // from column 9 to 75; shorter names are padded to the same width.
    if (text.size() > 66) text = ".." + text.substr(text.size() - 65);
    text.resize(67, ' ');
    put_in_action_window(9, 1, text, Role(ColourTable::ActionMessage));
    S().present();
}

void LocalScreens::draw_disk_label(std::string_view name, std::string_view extension) {
    const std::uint8_t label = Role(ColourTable::ActionDiskLabel);
    // Name and extension are each cut or centred to 8 cells, on disk rows 3 and 4.
    put_in_action_window(3, 3, Centred(name, 8), label);
    put_in_action_window(3, 4, Centred(extension, 8), label);
    S().present();
}

void LocalScreens::draw_status_line(std::string_view cp437) {
    const int cols = S().cols(), rows = S().rows();
    // The help row, one above the last, gets the text centred in cols - 2 with a space at each
    // end.
    PutText(1, rows - 1, " " + Centred(cp437, cols - 2) + " ", Role(ColourTable::CfgHelp));
    S().present();
}

}  // namespace mrv
