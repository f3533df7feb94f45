#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/colour_table.h"
#include "platform/console.h"
#include "tui/text_screen.h"

namespace mrv {

// The window toolkit's state, one per program.
struct ToolkitState {
    std::uint8_t FrameColour = 15;
    std::uint8_t ContentColour = 7;
    std::uint8_t TitleColour = 0x70;
    bool ShadowOn = true;
    bool ZoomOn = false;
    bool SoundOn = true;
    // top-left, top-right, bottom-left, bottom-right, vertical, horizontal,
    // title-open, title-close
    std::string FrameChars = "\xD5\xB8\xD4\xBE\xB3\xCD\xB5\xC6";
    std::uint8_t EditExit = 0;  // 0 Enter, 1 Esc, 2 Up, 3 Down
    bool MenuPaged = false;
    bool MenuUpward = false;
    ColourTable colours;
    // How long a message box waits for its key; 0 waits as long as it takes.
    // A program that may run unattended sets a limit.
    int message_wait_ms = 0;

    struct SavedScreen {
        std::vector<ScreenCell> cells;
        int cursor_x, cursor_y;
        TextScreen::Rect window;
    };
    std::vector<SavedScreen> saved;  // the stack of PushScreen
    struct WindowSlot {
        TextScreen::Rect window;
        int cursor_x, cursor_y;
    };
    WindowSlot slot{{1, 1, 80, 25}, 1, 1};
};
ToolkitState& Toolkit();
// Back to the start-up state, for a screen of the given size.
void InitToolkit(int rows = 25);
// Takes the colour table: title, frame and content colours from positions
// 0, 1 and 2.
void UseColourTable(const ColourTable& colours);

// Keys, as the BIOS keyboard gives them: waiting for one, or for at most
// wait_ms (nothing when none came).
int ReadKey();
std::optional<int> ReadKeyWithin(int wait_ms);
constexpr int kKeyEnter = 13, kKeyEsc = 27, kKeyBackspace = 8;
constexpr int kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77, kScanPgUp = 73, kScanPgDn = 81,
              kScanHome = 71, kScanEnd = 79, kScanIns = 82, kScanDel = 83;

void OpenWindow(int x1, int y1, int x2, int y2);
void OpenTitledWindow(int x1, int y1, int x2, int y2, std::string_view title);
void OpenCaptionedWindow(int x1, int y1, int x2, int y2, std::string_view title, std::string_view caption);
void ZoomFrames(int x1, int y1, int x2, int y2);
void DrawShadow(int x1, int y1, int x2, int y2);
void ClearScreenZoomed();

void PushScreen();
void PopScreen();
void SaveWindowState();
void RestoreWindowState();

// The text cut to width, centred with the fill character on both sides.
void WriteCentred(std::string_view text, int width, char fill = ' ');

void NormalCursor();  // scan lines 12 to 14

// Tones sound as the bell; the time they take passes.
void Tone(int hz, int ms);

}  // namespace mrv
