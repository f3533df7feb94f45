/*
 * Edits the sixteen colour roles of the colour table with a live preview, and saves them to
 * MORVANTE.CLR. ColourPage runs a menu of the roles plus a save item. Choosing a role opens
 * PickColour on that attribute byte, and the preview is redrawn after every choice. A copy of the
 * last saved table decides, on leaving, whether to ask about saving. Declining restores that copy,
 * and a failed save returns to the menu. The table is applied with UseColourTable when the page
 * closes.
 */
#include <string>
#include <vector>

#include "common/files/replace_file.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/message_catalog.h"
#include "platform/pc_hardware.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

using Role = ColourTable::Role;

struct Item {
    const char* label;
    Role role;
};

// The order here is the menu order: menu item i+1 edits kItems[i].
const Item kItems[] = {
    {TrNoop("Fenster RahmenText"), ColourTable::WindowTitle},
    {TrNoop("Fenster Rahmen"), ColourTable::WindowFrame},
    {TrNoop("Fenster Inhalt"), ColourTable::WindowContent},
    {TrNoop("Screen-Titel"), ColourTable::ScreenTitle},
    {TrNoop("Screen-DeskTop"), ColourTable::ScreenDesktop},
    {TrNoop("Screen-Status"), ColourTable::ScreenStatus},
    {TrNoop("Action: Base-Mode"), ColourTable::ActionBaseMode},
    {TrNoop("Action: Message"), ColourTable::ActionMessage},
    {TrNoop("Action: Action (aktiv)"), ColourTable::ActionActive},
    {TrNoop("Action: Action (done)"), ColourTable::ActionDone},
    {TrNoop("Action: Action (inact.)"), ColourTable::ActionInactive},
    {TrNoop("Action: Diskette"), ColourTable::ActionDisk},
    {TrNoop("Action: DiskLabel"), ColourTable::ActionDiskLabel},
    {TrNoop("Action: DiskSchatten"), ColourTable::ActionDiskShadow},
    {TrNoop("Cfg : Wahl-Balken"), ColourTable::CfgHighlight},
    {TrNoop("Cfg : Hilfe"), ColourTable::CfgHelp},
};
// Must stay equal to the size of kItems plus one, since ColourPage treats items below 16 as roles
// and item 17 as save.
constexpr int kItemCount = 17;  // the 16 roles and "Farben speichern"
constexpr const char* kSaveItem = TrNoop("Farben speichern");

// Text at a column and row of the current window, cell by cell: writing
// into the window's last cell never scrolls it.
void PutText(int x, int y, std::string_view text, std::uint8_t attr) {
    TextScreen& s = Screen80();
    const auto r = s.window_rect();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Positions are 1-based within the window: with the window's left edge at column 5, x = 1
        // writes its first character in column 5. Text is cut at the right edge, but the row is
        // not checked.
        const int cx = r.x1 + x - 1 + static_cast<int>(i);
        if (cx > r.x2) break;
        s.put(cx, r.y1 + y - 1, ScreenCell{static_cast<std::uint8_t>(text[i]), attr});
    }
}

// Pads with spaces or cuts, so that the text is exactly width characters.
std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The checker's screens in small, in the colours being edited.
void ColourPreview(const ColourTable& c) {
    ToolkitState& t = Toolkit();
    TextScreen& s = Screen80();
    // The toolkit colours and zoom flag are saved so that the preview windows can be framed in the
    // edited colours, and they are put back at the end.
    const std::uint8_t title = t.TitleColour, frame = t.FrameColour, content = t.ContentColour;
    const bool zoom = t.ZoomOn;
    SaveWindowState();
    t.ContentColour = c[ColourTable::ActionDisk];
    t.FrameColour = c[ColourTable::WindowFrame];
    t.TitleColour = c[ColourTable::WindowTitle];
    t.ZoomOn = false;
    OpenTitledWindow(2, 3, 44, 18, " Test ");
    constexpr int kWidth = 41;
    std::string line = "Titel: MRV v.3.5\xE0" "50";
    // Centres the line in the 41-column window: a 21-character line gets (41 − 21) / 2 = 10
    // leading spaces and is then padded to 41.
    PutText(1, 1, Padded(std::string((kWidth - line.size()) / 2, ' ') + line, kWidth), c[ColourTable::ScreenTitle]);
    for (int row = 2; row <= 12; ++row) PutText(1, row, std::string(kWidth, '\xB2'), c[ColourTable::ScreenDesktop]);
    line = "Status: Working \xB3TST\xB3";
    PutText(1, 13, Padded(std::string((kWidth - line.size()) / 2, ' ') + line, kWidth), c[ColourTable::ScreenStatus]);

    OpenTitledWindow(4, 6, 40, 12, " Action ");
    s.set_attr(c[ColourTable::ActionDisk]);
    s.clrscr();
    constexpr std::size_t kInner = 35;
    PutText(1, 1, "Base  ", c[ColourTable::ActionBaseMode]);
    PutText(7, 1, Padded("C:\\TST", kInner - 6), c[ColourTable::ActionMessage]);
    PutText(1, 4, "        Msg: ", c[ColourTable::ActionBaseMode]);
    PutText(14, 4, Padded("testing...", kInner - 13), c[ColourTable::ActionMessage]);
    // The disk with its label and shadow.
    PutText(2, 2, "\xDB", c[ColourTable::ActionDisk]);
    PutText(3, 2, "MV", c[ColourTable::ActionDiskLabel]);
    PutText(5, 2, "\xDB", c[ColourTable::ActionDisk]);
    PutText(6, 2, " ", c[ColourTable::ActionDiskShadow]);
    PutText(2, 3, "\xDB\xDB\xDB\xDB", c[ColourTable::ActionDisk]);
    PutText(6, 3, " ", c[ColourTable::ActionDiskShadow]);
    // Takes its background from the shadow attribute and its foreground from the base-mode
    // background; with a shadow of 0x17 and a base mode of 0x30 it gives 0x13.
    const auto base = static_cast<std::uint8_t>((c[ColourTable::ActionDiskShadow] & 0xF0) |
                                                (c[ColourTable::ActionBaseMode] >> 4));
    PutText(1, 4, "\xDB\xDB\xDC\xDC\xDC\xDC", base);
    PutText(9, 2, " Inactive ", c[ColourTable::ActionInactive]);
    PutText(19, 2, " Done     ", c[ColourTable::ActionDone]);
    PutText(9, 3, " Active   ", c[ColourTable::ActionActive]);
    PutText(19, 3, " Inactive ", c[ColourTable::ActionInactive]);

    t.TitleColour = title;
    t.FrameColour = frame;
    t.ContentColour = content;
    t.ZoomOn = zoom;
    RestoreWindowState();
}

// The colour grid: 8 backgrounds by 16 foregrounds. The attribute changes
// only when the user confirms a cell. A blinking attribute starts the
// cursor on its colours without the blink bit, inside the grid; Enter
// without a move keeps it as it was, blink included.
void PickColour(std::uint8_t& attribute) {
    PushScreen();
    OpenTitledWindow(29, 12, 78, 22, " Color-Table ");
    auto cell = [](int b, int f, bool cursor, std::uint8_t marker_attr = 0) {
        // Background times 16 plus foreground; the cursor cell is drawn in marker_attr instead of
        // its own colour.
        const auto attr = static_cast<std::uint8_t>(b * 16 + f);
        if (cursor) PutText(3 * f + 1, b + 1, "\xFE\xFE\xFE", marker_attr);
        else PutText(3 * f + 1, b + 1, "###", attr);
    };
    // Masking with 7 drops the blink bit, so an entry of 0x9E starts the cursor on background 1,
    // foreground 14.
    const int entry_b = (attribute >> 4) & 7, entry_f = attribute & 15;
    for (int b = 0; b < 8; ++b) {
        for (int f = 0; f < 16; ++f) cell(b, f, false);
    }
    // The entry marker flips the blink bit of the current attribute: 0x9E is marked with 0x1E and
    // 0x1E with 0x9E. After a move, the marker always has blink set.
    cell(entry_b, entry_f, true, static_cast<std::uint8_t>(attribute ^ 0x80));
    int b = entry_b, f = entry_f;
    bool moved = false;
    HideCursor();
    for (;;) {
        int key = ReadKey();
        // A zero key is followed by a second read giving the scan code of an extended key; other
        // nonzero keys only select, leave, or are ignored.
        if (key != 0) {
            if (IsSelectKey(key)) {
                // Only a moved cursor writes b*16+f; Enter on the untouched entry leaves the
                // attribute as it was, including its blink bit.
                if (moved) attribute = static_cast<std::uint8_t>(b * 16 + f);
                break;
            }
            if (IsLeaveKey(key)) break;
            continue;
        }
        key = ReadKey();
        cell(b, f, false);
        switch (key) {
            // Arrows wrap around the 8 by 16 grid; PgUp and PgDn jump to the first and last row,
            // Home and End to the first and last column.
            case kScanUp: b = b == 0 ? 7 : b - 1; break;
            case kScanDown: b = b == 7 ? 0 : b + 1; break;
            case kScanLeft: f = f == 0 ? 15 : f - 1; break;
            case kScanRight: f = f == 15 ? 0 : f + 1; break;
            case kScanPgUp: b = 0; break;
            case kScanPgDn: b = 7; break;
            case kScanHome: f = 0; break;
            case kScanEnd: f = 15; break;
            default: break;
        }
        // Any extended key marks the cursor as moved, even one the switch ignores.
        moved = true;
        cell(b, f, true, static_cast<std::uint8_t>((b * 16 + f) | 0x80));
    }
    PopScreen();
}

// Writes MORVANTE.CLR; false, with the box, when it could not be written
// (the old file stays).
bool SaveColours(const EditorState& state) {
    const auto bytes = state.config.colours.EncodeFile();
    if (ReplaceFileContents(state.config.HomeDir + "MORVANTE.CLR", bytes)) return true;
    AlertOver("Unable to write MORVANTE.CLR");
    return false;
}

}  // namespace

// The menu texts in menu order, translated, with the save item last.
std::vector<std::string> ColourItems() {
    std::vector<std::string> items;
    for (const Item& item : kItems) items.emplace_back(Tr(item.label));
    items.emplace_back(Tr(kSaveItem));
    return items;
}

void ColourPage(EditorState& state) {
    ColourTable& colours = state.config.colours;
    ColourTable on_disk = colours;  // what the colour file holds (as far as the editor knows)
    PushScreen();
    OpenTitledWindow(50, 2, 78, 23, Tr(" Farben "));
    ColourPreview(colours);
    // The menu position is 1-based, matching the item numbers given to DrawItem.
    int current = 1;
    for (;;) {
        for (;;) {
            for (int i = 0; i < kItemCount; ++i) {
                DrawItem(2 + i, Tr(i < 16 ? kItems[i].label : kSaveItem), i + 1, 27, current);
            }
            int key = ReadKey();
            MenuKey(key, current, kItemCount, true);
            if (IsSelectKey(key)) {
                if (current <= 16) {
                    // Converts the 1-based position to the index into kItems and lets the picker
                    // change that role's byte in place.
                    PickColour(colours.attr[kItems[current - 1].role]);
                } else if (SaveColours(state)) {
                    on_disk = colours;  // only a save that worked ends the question
                }
                ColourPreview(colours);
            }
            if (IsLeaveKey(key)) break;
        }
        // Nothing changed since the last save or since opening, so the page closes without asking.
        if (colours == on_disk) break;
        if (!AskYesNo(Tr("Farben speichern ?"), true)) {
            // Declining drops every change made since the last successful save.
            colours = on_disk;
            break;
        }
        // A save that failed keeps the page open with the colours.
        if (SaveColours(state)) break;
    }
    // Whichever way the page was left, the table as it now stands is put into use.
    UseColourTable(colours);
    PopScreen();
}

}  // namespace mrv
