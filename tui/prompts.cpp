/*
 * Provides message boxes, a yes/no question, menu key handling and menu rows, all drawn through
 * the toolkit onto the shared 80-column screen. Each dialog saves the window slot with
 * SaveWindowState before opening its window and restores it once its key is read. AskYesNo also
 * pushes and pops the whole screen, so the cells under the question come back. Both dialogs switch
 * Toolkit's frame and content colours to the alert colour and put the old values back before
 * returning.
 */
#include "tui/prompts.h"

#include <algorithm>
#include <cctype>

#include "tui/toolkit.h"

namespace mrv {

namespace {

// Used as both frame and content colour for alert boxes and yes/no questions.
constexpr std::uint8_t kAlertColour = 0x4F;
TextScreen& S() { return Screen80(); }

void MessageBox(std::string_view text, bool alert) {
    ToolkitState& t = Toolkit();
    SaveWindowState();
    const std::uint8_t old_attr = S().attr();
    const std::uint8_t old_frame = t.FrameColour, old_content = t.ContentColour;
    if (alert) t.FrameColour = t.ContentColour = kAlertColour;
    const int len = static_cast<int>(text.size());
    // The window spans len+4 columns (x to x+len+3). For len 20, x = 57/2 = 28, so the box covers
    // columns 28..51.
    const int x = (76 - len + 1) / 2;
    std::string title = " [ENTER] ";
    // The title is cut to len-2 characters, which is the same limit TitleRow applies for this
    // width. For len 5 only " [E" remains; for len 2 or less the title is empty.
    title = title.substr(0, static_cast<std::size_t>(std::max(0, len - 2)));
    // The frame covers rows 10..14, with the text on rows 11..13; row 15 and column x+len+4 take
    // the shadow.
    OpenTitledWindow(x, 10, x + len + 3, 15, title);
    S().writeln();
    S().write(" " + std::string(text));
    // The bell goes through put_char, which rings the console instead of storing a cell.
    if (alert && t.SoundOn) S().write("\a");
    S().writeln();
    // The colours are restored before the wait, so an info box clears with the restored
    // ContentColour.
    t.FrameColour = old_frame;
    t.ContentColour = old_content;
    if (t.message_wait_ms > 0) {
        (void)ReadKeyWithin(t.message_wait_ms);
    } else {
        (void)ReadKey();
    }
    // Reselecting the box's rectangle homes the cursor, and clrscr blanks it. An alert uses the
    // attribute that was active before the box; an info box uses the content colour.
    S().window(x, 10, x + len + 3, 15);
    S().set_attr(alert ? old_attr : t.ContentColour);
    S().clrscr();
    RestoreWindowState();
}

}  // namespace

void AlertBox(std::string_view text) { MessageBox(text, true); }
void InfoBox(std::string_view text) { MessageBox(text, false); }

bool AskYesNo(std::string_view text, bool default_yes) {
    ToolkitState& t = Toolkit();
    SaveWindowState();
    PushScreen();
    // The width is at least 7 so that "(Y/n)" fits. For "Quit?" (5 chars) w = 8, x = 36, and the
    // prompt gets (8-5+1)/2 = 2 leading spaces.
    const int w = std::max(static_cast<int>(text.size()) + 3, 7);
    const int x = (80 - w + 1) / 2;
    const std::uint8_t old_frame = t.FrameColour, old_content = t.ContentColour;
    t.FrameColour = t.ContentColour = kAlertColour;
    // Tone ignores the frequency, so these calls only ring the bell once or four times and pause.
    if (t.SoundOn) {
        if (default_yes) {
            Tone(400, 75);
        } else {
            for (int i = 0; i < 2; ++i) {
                Tone(200, 75);
                Tone(300, 75);
            }
        }
    }
    // The frame covers rows 10..12, with the inside on rows 11..12 only; row 13 takes the shadow.
    OpenWindow(x, 10, x + w, 14);
    S().writeln(" " + std::string(text));
    S().write(std::string(static_cast<std::size_t>((w - 5 + 1) / 2), ' ') + (default_yes ? "(Y/n)" : "(y/N)"));
    int key = 0;
    // The loop repeats until the key is +, -, Y or N. Enter becomes the default answer and Esc
    // becomes N.
    for (;;) {
        key = std::toupper(ReadKey());
        if (key == kKeyEnter) key = default_yes ? 'Y' : 'N';
        if (key == kKeyEsc) key = 'N';
        if (key == '+' || key == '-' || key == 'N' || key == 'Y') break;
    }
    // Since the loop only ends on those four keys, both branches give yes exactly for + or Y.
    const bool yes = default_yes ? !(key == '-' || key == 'N') : (key == '+' || key == 'Y');
    t.FrameColour = old_frame;
    t.ContentColour = old_content;
    S().set_attr(t.ContentColour);
    RestoreWindowState();
    // PopScreen restores the cells saved at the push, as well as the window and cursor.
    PopScreen();
    return yes;
}

void MenuKey(int& key, int& item, int count, bool page_keys) {
    ToolkitState& t = Toolkit();
    // MenuPaged is cleared on every call, so it marks only the key handled by this call.
    t.MenuPaged = false;
    // A key that is already set is left for the caller, and item is not changed.
    if (key != 0) return;
    key = ReadKey();
    switch (key) {
        case kScanUp:
        case kScanLeft:
            // Movement wraps around. With count 5, Up from item 1 gives 5, and Down from 5 gives
            // 1.
            item = item <= 1 ? count : item - 1;
            t.MenuUpward = true;
            break;
        case kScanDown:
        case kScanRight:
            item = item >= count ? 1 : item + 1;
            t.MenuUpward = false;
            break;
        case kScanPgUp:
            // Without page_keys the item stays put, but MenuPaged and the direction are still set
            // for the caller.
            if (page_keys) item = 1;
            t.MenuUpward = true;
            t.MenuPaged = true;
            break;
        case kScanHome:
            item = 1;
            t.MenuUpward = true;
            break;
        case kScanPgDn:
            if (page_keys) item = count;
            t.MenuUpward = false;
            t.MenuPaged = true;
            break;
        case kScanEnd:
            item = count;
            t.MenuUpward = false;
            break;
        default: break;
    }
}

void MenuItem(std::string_view text, int index, int width, int current) {
    // The chosen attribute stays set after the call.
    S().set_attr(index == current ? Toolkit().colours[ColourTable::CfgHighlight] : Toolkit().ContentColour);
    WriteCentred(text, width);
}

void MenuValueRow(std::string_view label, std::string_view value, int index, int width, int current) {
    const ToolkitState& t = Toolkit();
    S().set_attr(t.ContentColour);
    S().write(" ");
    S().set_attr(index == current ? t.colours[ColourTable::CfgHighlight] : t.FrameColour);
    S().write(label);
    S().set_attr(t.ContentColour);
    const std::string rest = " : " + std::string(value);
    S().write(rest);
    // The width used is the leading space plus the label plus " : value". For "Port" and "2" that
    // is 1+4+4 = 9, so a width of 20 adds 11 spaces. Longer rows are not cut.
    const int used = 1 + static_cast<int>(label.size() + rest.size());
    if (used < width) S().write(std::string(static_cast<std::size_t>(width - used), ' '));
}

void HelpLine(std::string_view text) {
    SaveWindowState();
    // Writing all 80 columns moves the cursor to the window's second row. The two-row window
    // therefore keeps the help line from scrolling away.
    S().window(1, 23, 80, 24);
    S().set_attr(Toolkit().colours[ColourTable::CfgHelp]);
    S().gotoxy(1, 1);
    WriteCentred(text, 80);
    RestoreWindowState();
}

}  // namespace mrv
