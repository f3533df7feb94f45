/*
 * Draws framed windows onto Screen80 using the frame characters and colours held in one
 * ToolkitState. Opening a window may first run the zoom animation and shades the shadow. It then
 * draws the top, sides and bottom (on row y2-1, leaving row y2 for the shadow) and finally makes
 * the inside the cleared text window. Two kinds of saved state are kept: one slot for window and
 * cursor (SaveWindowState/RestoreWindowState) and a stack of whole screens (PushScreen/PopScreen).
 * Key reads show the screen on the console first.
 */
#include "tui/toolkit.h"

#include "platform/pc_hardware.h"
#include "platform/time_source.h"

namespace mrv {

namespace {

// Shaded cells keep their character and take this attribute.
constexpr std::uint8_t kShadowAttr = 8;
constexpr int kZoomStepMs = 20;

TextScreen& S() { return Screen80(); }
// The index is 1-based, in the order listed in ToolkitState, so FrameChars needs at least 8
// characters.
char Frame(int i) { return Toolkit().FrameChars[static_cast<std::size_t>(i - 1)]; }

void Put(int x, int y, char ch, std::uint8_t attr) { S().put(x, y, ScreenCell{static_cast<std::uint8_t>(ch), attr}); }

void PutText(int x, int y, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) Put(x + static_cast<int>(i), y, text[i], attr);
}

// The frame's middle rows, its bottom row without caption, and the inside.
void FrameBody(int x1, int y1, int x2, int y2) {
    const std::uint8_t fc = Toolkit().FrameColour;
    // The sides run from y1+1 to y2-2. For OpenWindow(36,10,44,13) the sides are on rows 11..12
    // and the bottom on row 12? No: the bottom is on row y2-1 = 12 only when y2 is 13; here the
    // sides are row 11 and the bottom row 12.
    for (int y = y1 + 1; y <= y2 - 2; ++y) {
        Put(x1, y, Frame(5), fc);
        Put(x2, y, Frame(5), fc);
    }
    Put(x1, y2 - 1, Frame(3), fc);
    for (int x = x1 + 1; x < x2; ++x) Put(x, y2 - 1, Frame(6), fc);
    Put(x2, y2 - 1, Frame(4), fc);
}

// The inside of the frame becomes the text window, cleared. A frame without
// an inside (the first frames of the zoom) leaves the text window as it is:
// the console refuses such a window, and clearing the old one instead would
// wipe whatever the zoom opens over.
void InnerWindow(int x1, int y1, int x2, int y2) {
    S().set_attr(Toolkit().ContentColour);
    if (S().window(x1 + 1, y1 + 1, x2 - 1, y2 - 2)) S().clrscr();
}

void TitleRow(int x1, int y1, int x2, std::string_view title) {
    const std::uint8_t fc = Toolkit().FrameColour;
    // The title is cut to x2-x1-5 characters, which leaves room for the corner, one horizontal,
    // the two title marks and at least one more horizontal. With x1 28 and x2 51 that is 18
    // characters.
    const std::string_view cut = title.substr(0, static_cast<std::size_t>(std::max(0, x2 - x1 - 5)));
    int x = x1;
    Put(x++, y1, Frame(1), fc);
    Put(x++, y1, Frame(6), fc);
    Put(x++, y1, Frame(7), fc);
    PutText(x, y1, cut, Toolkit().TitleColour);
    x += static_cast<int>(cut.size());
    Put(x++, y1, Frame(8), fc);
    while (x < x2) Put(x++, y1, Frame(6), fc);
    Put(x2, y1, Frame(2), fc);
}

void Opening(int x1, int y1, int x2, int y2) {
    if (Toolkit().ZoomOn) ZoomFrames(x1, y1, x2, y2);
    // window() homes the cursor, and set_window_raw puts back only the rectangle, so the cursor is
    // left at 1,1 of the old window.
    const auto rect = S().window_rect();
    S().window(1, 1, S().cols(), S().rows());
    // Passing y2-1 as the bottom puts the shade on column x2+1 and on row y2.
    DrawShadow(x1, y1, x2, y2 - 1);
    S().set_window_raw(rect);
}

}  // namespace

ToolkitState& Toolkit() {
    static ToolkitState state;
    return state;
}

void InitToolkit(int rows) {
    // Resets all state. The window slot then covers the full screen of the given height.
    Toolkit() = ToolkitState{};
    Toolkit().slot.window = {1, 1, 80, rows};
    ResetScreen80(rows);
}

void UseColourTable(const ColourTable& colours) {
    Toolkit().colours = colours;
    Toolkit().TitleColour = colours[ColourTable::WindowTitle];
    Toolkit().FrameColour = colours[ColourTable::WindowFrame];
    Toolkit().ContentColour = colours[ColourTable::WindowContent];
}

int ReadKey() {
    // Presenting first lets the console show everything drawn so far before it waits for the key.
    S().present();
    return ActiveConsole().read_key();
}

std::optional<int> ReadKeyWithin(int wait_ms) {
    S().present();
    return ActiveConsole().read_key_within(wait_ms);
}

void OpenWindow(int x1, int y1, int x2, int y2) {
    Opening(x1, y1, x2, y2);
    const std::uint8_t fc = Toolkit().FrameColour;
    Put(x1, y1, Frame(1), fc);
    for (int x = x1 + 1; x < x2; ++x) Put(x, y1, Frame(6), fc);
    Put(x2, y1, Frame(2), fc);
    FrameBody(x1, y1, x2, y2);
    InnerWindow(x1, y1, x2, y2);
}

void OpenTitledWindow(int x1, int y1, int x2, int y2, std::string_view title) {
    Opening(x1, y1, x2, y2);
    TitleRow(x1, y1, x2, title);
    FrameBody(x1, y1, x2, y2);
    InnerWindow(x1, y1, x2, y2);
}

void OpenCaptionedWindow(int x1, int y1, int x2, int y2, std::string_view title, std::string_view caption) {
    OpenTitledWindow(x1, y1, x2, y2, title);
    // The inside window and cursor left by OpenTitledWindow are saved here and set again after the
    // caption is drawn.
    const auto rect = S().window_rect();
    const int cx = S().where_x(), cy = S().where_y();
    const std::uint8_t fc = Toolkit().FrameColour;
    const int room = std::max(0, x2 - x1 - 5);
    const std::string_view cut = caption.substr(0, static_cast<std::size_t>(room));
    int x = x1;
    const int y = y2 - 1;
    Put(x++, y, Frame(3), fc);
    Put(x++, y, Frame(6), fc);
    // Extra horizontals centre the caption. For x1 10, x2 40 and a 10-character caption, room is
    // 25 and (25-10)/2 = 7 are added.
    for (int i = 0; i < (room - static_cast<int>(cut.size())) / 2; ++i) Put(x++, y, Frame(6), fc);
    Put(x++, y, Frame(7), fc);
    PutText(x, y, cut, Toolkit().TitleColour);
    x += static_cast<int>(cut.size());
    Put(x++, y, Frame(8), fc);
    while (x < x2) Put(x++, y, Frame(6), fc);
    Put(x2, y, Frame(4), fc);
    S().set_window_raw(rect);
    S().gotoxy(cx, cy);
}

void ZoomFrames(int x1, int y1, int x2, int y2) {
    ToolkitState& t = Toolkit();
    const bool shadow = t.ShadowOn;
    // Zoom and shadow are off while the frames are drawn, so the nested OpenWindow calls neither
    // re-enter ZoomFrames nor shade.
    t.ZoomOn = false;
    t.ShadowOn = false;
    const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const int hw = x2 - cx, hh = y2 - cy;
    int sx = 1, sy = 1;
    // The steps follow the ratio of the half sizes. Example: x 10..50 and y 8..16 give hw 20 and
    // hh 4, so sx is 5 and sy is 1; frames of radius (1,1), (6,2) and (11,3) are drawn, and the
    // loop stops at ry 4.
    if (hh > hw) {
        sy = hw > 0 ? hh / hw : hh;
    } else {
        sx = hh > 0 ? hw / hh : hw;
    }
    int rx = 1, ry = 1;
    while (hw > rx && hh > ry) {
        // The clamp keeps the frame's left and top edges from going below zero.
        if (cx < rx) rx = cx;
        if (cy < ry) ry = cy;
        // The first frames have no inside, so InnerWindow leaves the text window as it is.
        OpenWindow(cx - rx, cy - ry, cx + rx, cy + ry);
        S().present();
        if (ActiveConsole().interactive()) SleepMilliseconds(kZoomStepMs);  // an animation only a person sees
        rx += sx;
        ry += sy;
    }
    OpenWindow(x1, y1, x2, y2);
    t.ShadowOn = shadow;
    // ZoomOn comes back true rather than to any earlier value, while ShadowOn gets its saved
    // value.
    t.ZoomOn = true;
}

void DrawShadow(int x1, int y1, int x2, int y2) {
    if (!Toolkit().ShadowOn) return;
    auto shade = [](int x, int y) {
        ScreenCell c = S().cell(x, y);
        c.attr = kShadowAttr;
        S().put(x, y, c);
    };
    // Shades the column right of the frame from y1+1 to y2+1, and the row below from x1+1 to x2+1.
    for (int y = y1 + 1; y <= y2 + 1; ++y) shade(x2 + 1, y);
    for (int x = x1 + 1; x <= x2 + 1; ++x) shade(x, y2 + 1);
}

void ClearScreenZoomed() {
    if (Toolkit().ZoomOn) {
        const std::string frame = Toolkit().FrameChars;
        // With blank frame characters, the zoom wipes outward over the current window. The
        // rectangle is then reselected, because the last OpenWindow left the text window set to
        // its inside.
        Toolkit().FrameChars = std::string(8, ' ');
        const auto r = S().window_rect();
        ZoomFrames(r.x1, r.y1, r.x2, r.y2);
        Toolkit().FrameChars = frame;
        S().window(r.x1, r.y1, r.x2, r.y2);
    }
    S().clrscr();
}

void PushScreen() {
    // Each push copies the whole cell grid.
    Toolkit().saved.push_back({S().cells(), S().where_x(), S().where_y(), S().window_rect()});
}

void PopScreen() {
    auto& saved = Toolkit().saved;
    // Popping an empty stack changes nothing.
    if (saved.empty()) return;
    const auto& top = saved.back();
    S().set_cells(top.cells);
    S().set_window_raw(top.window);
    // The cursor is set after the window because gotoxy works relative to the window and ignores
    // positions outside it.
    S().gotoxy(top.cursor_x, top.cursor_y);
    saved.pop_back();
}

// There is only one slot, so a second save before a restore overwrites the first.
void SaveWindowState() { Toolkit().slot = {S().window_rect(), S().where_x(), S().where_y()}; }

void RestoreWindowState() {
    S().set_window_raw(Toolkit().slot.window);
    S().gotoxy(Toolkit().slot.cursor_x, Toolkit().slot.cursor_y);
}

void WriteCentred(std::string_view text, int width, char fill) {
    const std::string_view cut = text.substr(0, static_cast<std::size_t>(std::max(0, width)));
    // "Menu" in width 10 gets 3 fill characters before it and 3 after.
    const int before = (width - static_cast<int>(cut.size())) / 2;
    std::string line(static_cast<std::size_t>(before), fill);
    line += cut;
    line.append(static_cast<std::size_t>(width) - line.size(), fill);
    S().write(line);
}

void NormalCursor() { SetCursorShape(12, 14); }

void Tone(int hz, int ms) {
    (void)hz;
    // The bell always rings. The pause happens only on an interactive console, so non-interactive
    // runs take no time.
    ActiveConsole().bell();
    if (ActiveConsole().interactive()) SleepMilliseconds(ms);
}

}  // namespace mrv
