/*
 * Runs a file picker in a window at the right edge of the screen, starting in the directory and
 * mask of the given path. It lists subdirectories, then matching files, and its keys move a cursor
 * over a page, enter a directory, go up to the parent or to a list of drives, or pick a file.
 * Picker holds the listing with a 1-based cursor and top row, and reload rereads the listing and
 * can replace the window. PickFile leaves path empty on Esc or '-', and sets it to the chosen full
 * path on Enter or '+'.
 */
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/dos_path_text.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

// The page steps below are written as 15, one less than this.
constexpr int kVisible = 16;

struct Entry {
    std::string name;
    std::uint32_t size = 0;
    bool dir = false;
};

// Directories (attribute exactly "directory") first, then the files that
// match the mask, each group in plain byte order.
std::vector<Entry> ReadList(const std::string& dir, const std::string& mask) {
    // A failed search leaves its group empty; "." and ".." are never listed.
    std::vector<Entry> dirs, files;
    if (auto found = Dos().find_all(dir + "*.*", attr::kDirectory)) {
        for (const auto& e : *found) {
            if (e.attr == attr::kDirectory && e.name != "." && e.name != "..") dirs.push_back({e.name, 0, true});
        }
    }
    if (auto found = Dos().find_all(dir + mask, attr::kArchive)) {
        for (const auto& e : *found) {
            if (!(e.attr & attr::kDirectory)) files.push_back({e.name, e.size, false});
        }
    }
    // std::string's operator< orders names byte by byte.
    auto by_name = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(dirs.begin(), dirs.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    dirs.insert(dirs.end(), files.begin(), files.end());
    return dirs;
}

// Each drive becomes a directory entry such as "C:", so entering it gives the directory "C:\".
std::vector<Entry> DriveList() {
    std::vector<Entry> drives;
    for (char letter : Dos().drive_map().letters()) drives.push_back({std::string{letter, ':'}, 0, true});
    return drives;
}

// 2048 bytes reads "      2 KB", 512 reads " 512 Bytes".
std::string SizeText(std::uint32_t size) {
    char buf[32];
    if (size >= 1024) {
        std::snprintf(buf, sizeof buf, "%7lu KB", static_cast<unsigned long>(size / 1024));
    } else {
        std::snprintf(buf, sizeof buf, "%4lu Bytes", static_cast<unsigned long>(size));
    }
    return buf;
}

struct Picker {
    std::string dir;  // with trailing backslash; "" for the drive list
    std::string mask;
    std::vector<Entry> list;
    // cur is the selected entry and top the first entry on the page, both counted from 1.
    int cur = 1, top = 1;

    int count() const { return static_cast<int>(list.size()); }

    void open_window() {
        std::string title = dir.empty() ? std::string("Drives") : dir;
        // A long title keeps its last 11 characters behind "..".
        if (title.size() > 10) title = ".." + title.substr(title.size() - 11);
        // A short list shrinks the window to count + 7 rows from the top; a longer one reaches row
        // 23.
        const int y2 = count() <= kVisible ? count() + 7 : 23;
        OpenCaptionedWindow(59, 2, 79, y2, " " + title + " ", " [<] Dir [>] ");
    }

    void draw() {
        TextScreen& s = Screen80();
        const ToolkitState& t = Toolkit();
        s.gotoxy(1, 1);
        s.set_attr(t.ContentColour);
        s.clreol();
        if (list.empty()) {
            s.gotoxy(1, 2);
            s.set_attr(t.FrameColour);
            s.write("     <empty>");
            return;
        }
        // The size line sits below the list: at row count + 3 in a short window, at row 19
        // otherwise.
        const int size_row = count() <= kVisible ? count() + 3 : 19;
        for (int i = 0; i < kVisible; ++i) {
            const int n = top + i;
            s.gotoxy(1, 2 + i);
            // Rows past the end are cleared only when the list overflows a page, since only then
            // can they still show names from an earlier page.
            if (n > count()) {
                if (count() > kVisible) {
                    s.set_attr(t.ContentColour);
                    s.clreol();
                }
                continue;
            }
            const Entry& e = list[static_cast<std::size_t>(n - 1)];
            const std::uint8_t kind = e.dir ? t.FrameColour : t.ContentColour;
            if (n == cur) {
                s.gotoxy(2, size_row);
                s.set_attr(kind);
                s.write("Size : " + SizeText(e.size));
                s.gotoxy(1, 2 + i);
            }
            s.set_attr(n == cur ? t.TitleColour : kind);
            std::string line = "   " + e.name;
            // Each line is cut or padded to 19 columns, so the highlight spans the window's width.
            line.resize(19, ' ');
            s.write(line);
        }
    }

    void reload(bool redraw_window) {
        list = dir.empty() ? DriveList() : ReadList(dir, mask);
        if (redraw_window) {
            // Restores the screen saved before the window and saves it again, so that the new
            // window, sized for the new list, replaces the old one.
            PopScreen();
            PushScreen();
            open_window();
        }
    }
};

}  // namespace

void PickFile(std::string& path) {
    Picker p;
    {
        // An empty path means "*.*" in the current directory; a path that does not resolve falls
        // back to "C:\*.*".
        auto abs = Dos().absolute(path.empty() ? std::string("*.*") : path, Wildcards::Allowed);
        const std::string full = abs ? abs->text() : std::string("C:\\*.*");
        const DosPathParts parts = SplitDosPath(full);
        p.dir = parts.dir;
        p.mask = parts.name + parts.ext;
    }
    p.list = ReadList(p.dir, p.mask);
    PushScreen();
    p.open_window();
    // The cursor position a subdirectory was entered from; going up restores it. Only the latest
    // one is kept.
    int remembered = 1;
    for (;;) {
        p.draw();
        int key = ReadKey();
        const bool extended = key == 0;
        if (extended) key = ReadKey();
        const int count = p.count();
        // Judged on the list as it stood before this key.
        const bool on_dir = count > 0 && p.list[static_cast<std::size_t>(p.cur - 1)].dir;
        if (extended) {
            switch (key) {
                case kScanUp:
                    if (p.cur > 1) {
                        if (p.cur <= p.top) --p.top;
                        --p.cur;
                    }
                    continue;
                case kScanDown:
                    if (p.cur < count) {
                        // Down moves within the page, or scrolls one row when more entries follow.
                        if (p.cur < p.top + kVisible - 1) {
                            ++p.cur;
                        } else if (p.top + kVisible <= count) {
                            ++p.top;
                            ++p.cur;
                        }
                    }
                    continue;
                case kScanPgUp:
                    // PgUp first jumps to the page's top row; from there it pages back 15 rows, or
                    // to row 1: top 20 gives 5, top 10 gives 1.
                    if (p.cur > p.top) p.cur = p.top;
                    else p.top = p.top - 1 > kVisible ? p.top - 15 : 1;
                    p.cur = std::min(p.cur, p.top + kVisible - 1);
                    continue;
                case kScanPgDn:
                    // PgDn first jumps to row top + 15, or to the last entry; from there it pages
                    // on by 15, but never puts top past count - 15.
                    if (p.cur < p.top + 15) {
                        p.cur = p.top + 15 < count ? p.top + 15 : count;
                    } else {
                        p.top = std::min(p.top + 15, std::max(1, count - 15));
                        p.cur = std::max(p.cur, p.top);
                    }
                    continue;
                case kScanHome: p.top = p.cur = 1; continue;
                case kScanEnd:
                    p.cur = std::max(count, 1);
                    // The last page then ends exactly on the last entry.
                    if (p.top + kVisible <= count) p.top = count - 15;
                    continue;
                case kScanRight: break;  // enter below
                case kScanLeft: {
                    if (p.dir.empty()) continue;  // the drive list has no parent
                    // A directory under 4 characters is a drive root such as "C:\"; going up then
                    // shows the drive list with the cursor on that drive.
                    if (p.dir.size() < 4) {
                        const char drive = p.dir[0];
                        p.dir.clear();
                        p.reload(true);
                        p.cur = 1;
                        for (int i = 0; i < p.count(); ++i) {
                            if (p.list[static_cast<std::size_t>(i)].name[0] == drive) p.cur = i + 1;
                        }
                    } else {
                        // "C:\GAMES\DOOM\" becomes "C:\GAMES\".
                        p.dir = AddBackslash(SplitDosPath(DropBackslash(p.dir)).dir);
                        p.reload(true);
                        p.cur = std::min(std::max(remembered, 1), std::max(p.count(), 1));
                    }
                    // Puts the cursor on the page's last row when it lies beyond the first page.
                    p.top = p.cur - 15 > 1 ? p.cur - 15 : 1;
                    continue;
                }
                default: continue;
            }
        }
        if (key == kKeyEsc || key == '-') {
            path.clear();
            break;
        }
        const bool select = !extended && (key == kKeyEnter || key == '+');
        // Right, Enter or '+' on a directory enters it; on a file, Right does nothing.
        const bool enter_dir = on_dir && ((extended && key == kScanRight) || select);
        if (enter_dir) {
            remembered = p.cur;
            const std::string& name = p.list[static_cast<std::size_t>(p.cur - 1)].name;
            p.dir = p.dir.empty() ? name + "\\" : p.dir + name + "\\";
            p.cur = p.top = 1;
            p.reload(true);
            continue;
        }
        if (select && count > 0) {
            path = p.dir + p.list[static_cast<std::size_t>(p.cur - 1)].name;
            break;
        }
    }
    // Restores the screen that was saved before the window opened.
    PopScreen();
}

}  // namespace mrv
