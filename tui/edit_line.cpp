#include <algorithm>

#include "platform/pc_hardware.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {
constexpr std::uint8_t kFieldAttr = 0x70;
constexpr char kFieldFill = '\xB1';
}  // namespace

void EditLine(std::string& s, int width, bool digits_only) {
    TextScreen& scr = Screen80();
    ToolkitState& t = Toolkit();
    width = std::clamp(width, 1, 255);
    if (static_cast<int>(s.size()) > width) s.resize(static_cast<std::size_t>(width));
    bool insert = true;
    SetCursorShape(3, 14);
    t.EditExit = 0;
    const std::string kept = s;
    const std::uint8_t old_attr = scr.attr();
    scr.set_attr(kFieldAttr);
    const int start = scr.where_x(), row = scr.where_y();
    int pos = start;
    bool first = true;

    auto show = [&](std::uint8_t attr, char fill) {
        scr.set_attr(attr);
        scr.gotoxy(start, row);
        std::string field = s;
        field.append(static_cast<std::size_t>(width) - s.size(), fill);
        // Written cell by cell, so that a field ending at the window's edge never scrolls.
        for (int i = 0; i < width; ++i) {
            const auto r = scr.window_rect();
            scr.put(r.x1 + start + i - 1, r.y1 + row - 1,
                    ScreenCell{static_cast<std::uint8_t>(field[static_cast<std::size_t>(i)]), attr});
        }
    };

    for (;;) {
        show(kFieldAttr, kFieldFill);
        scr.gotoxy(pos, row);
        int key = ReadKey();
        if (key == kKeyEsc) {
            t.EditExit = 1;
            s = kept;
            show(old_attr, ' ');
            scr.set_attr(old_attr);
            return;
        }
        if (key == 0) {
            key = ReadKey();
            const int len = static_cast<int>(s.size());
            switch (key) {
                case kScanHome: pos = start; break;
                case kScanEnd: pos = start + len; break;
                case kScanLeft:
                    if (pos > start) --pos;
                    break;
                case kScanRight:
                    if (pos - start + 1 < width && pos - start < len) ++pos;
                    break;
                case kScanUp: t.EditExit = 2; break;
                case kScanDown: t.EditExit = 3; break;
                case kScanDel:
                    if (first || s.empty()) {
                        s.clear();
                        pos = start;
                    } else if (pos - start < len) {
                        s.erase(static_cast<std::size_t>(pos - start), 1);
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
                s.clear();
                pos = start;
            } else if (pos > start) {
                s.erase(static_cast<std::size_t>(pos - start - 1), 1);
                --pos;
            }
        } else if (key == kKeyEnter) {
            break;
        } else if ((!digits_only && key >= 32 && key <= 254) || (digits_only && key >= '0' && key <= '9')) {
            const auto i = static_cast<std::size_t>(pos - start);  // 0-based
            const char ch = static_cast<char>(key);
            if (insert && i < s.size()) {
                if (static_cast<int>(s.size()) < width) s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), ch);
                else s[i] = ch;  // a full field: the character under the cursor is replaced
            } else {
                if (s.size() < i + 1) s.resize(i + 1, ' ');
                s[i] = ch;
            }
            if (pos < start + width - 1) ++pos;
        }
        first = false;
    }
    show(old_attr, ' ');
    scr.set_attr(old_attr);
}

}  // namespace mrv
