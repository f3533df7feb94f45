#include <algorithm>

#include "platform/pc_hardware.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {
constexpr std::uint8_t kFieldAttr = 0x70;
constexpr char kFieldFill = '\xB1';
}  // namespace

void EditLine(std::string& s, int width, bool digits_only, int capacity) {
    TextScreen& scr = Screen80();
    ToolkitState& t = Toolkit();
    width = std::clamp(width, 1, 255);
    capacity = std::clamp(capacity <= 0 ? width : capacity, width, 255);
    const auto cap = static_cast<std::size_t>(capacity);
    // The text is edited on a copy: Esc gives the value back whole, however
    // long it was, and only Enter (or leaving up or down) stores the edit.
    std::string text = s.substr(0, cap);
    bool insert = true;
    SetCursorShape(3, 14);
    t.EditExit = 0;
    const std::uint8_t old_attr = scr.attr();
    scr.set_attr(kFieldAttr);
    const int start = scr.where_x(), row = scr.where_y();
    std::size_t at = 0;      // the cursor's index in the text
    std::size_t shift = 0;   // the first character the field shows
    bool first = true;

    // A text longer than the width scrolls: the field shows width characters
    // from shift on. Written cell by cell, so that a field ending at the
    // window's edge never scrolls the window.
    auto show = [&](const std::string& value, std::size_t from, std::uint8_t attr, char fill) {
        scr.set_attr(attr);
        std::string field = value.size() > from ? value.substr(from, static_cast<std::size_t>(width)) : std::string();
        field.append(static_cast<std::size_t>(width) - field.size(), fill);
        const auto r = scr.window_rect();
        for (int i = 0; i < width; ++i) {
            scr.put(r.x1 + start + i - 1, r.y1 + row - 1,
                    ScreenCell{static_cast<std::uint8_t>(field[static_cast<std::size_t>(i)]), attr});
        }
    };
    auto leave = [&](const std::string& value) {
        show(value, 0, old_attr, ' ');
        scr.set_attr(old_attr);
        scr.gotoxy(start, row);
    };

    for (;;) {
        if (at < shift) shift = at;
        if (at >= shift + static_cast<std::size_t>(width)) shift = at - static_cast<std::size_t>(width) + 1;
        show(text, shift, kFieldAttr, kFieldFill);
        scr.gotoxy(start + static_cast<int>(at - shift), row);
        int key = ReadKey();
        if (key == kKeyEsc) {
            t.EditExit = 1;
            leave(s);
            return;
        }
        if (key == 0) {
            key = ReadKey();
            switch (key) {
                case kScanHome: at = 0; break;
                case kScanEnd: at = std::min(text.size(), cap - 1); break;
                case kScanLeft:
                    if (at > 0) --at;
                    break;
                case kScanRight:
                    if (at + 1 < cap && at < text.size()) ++at;
                    break;
                case kScanUp: t.EditExit = 2; break;
                case kScanDown: t.EditExit = 3; break;
                case kScanDel:
                    if (first || text.empty()) {
                        text.clear();
                        at = 0;
                    } else if (at < text.size()) {
                        text.erase(at, 1);
                    }
                    break;
                case kScanIns:
                    insert = !insert;
                    insert ? SetCursorShape(3, 14) : SetCursorShape(12, 14);
                    break;
                default: break;
            }
            if (t.EditExit == 2 || t.EditExit == 3) break;
        } else if (key == kKeyBackspace) {
            if (first) {
                text.clear();
                at = 0;
            } else if (at > 0) {
                text.erase(at - 1, 1);
                --at;
            }
        } else if (key == kKeyEnter) {
            break;
        } else if ((!digits_only && key >= 32 && key <= 254) || (digits_only && key >= '0' && key <= '9')) {
            const char ch = static_cast<char>(key);
            if (insert && at < text.size()) {
                if (text.size() < cap) text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), ch);
                else text[at] = ch;  // a full field: the character under the cursor is replaced
            } else {
                if (text.size() < at + 1) text.resize(at + 1, ' ');
                text[at] = ch;
            }
            if (at + 1 < cap) ++at;
        }
        first = false;
    }
    s = text;
    leave(s);
}

}  // namespace mrv
