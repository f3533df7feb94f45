/*
 * Answers existence, size and time questions through Dos(). Most failures become false or 0
 * instead of errors, so a caller cannot tell a missing file from an unreadable one. TouchFile is
 * the exception and hands back a DOS code. DirExists asks for attributes directly, FileExists and
 * FindInTree search by pattern, and FindInTree walks subdirectories recursively.
 */
#include "common/files/file_queries.h"

#include "base/dos_path_text.h"
#include "platform/dir_search.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"
#include "platform/host_clock.h"

namespace mrv {

namespace {
// Every attribute but the volume label, so hidden, system and directory entries are matched too.
constexpr std::uint8_t kAllButVolume = attr::kAnyFile & ~attr::kVolume;

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }
}  // namespace

bool DirExists(std::string_view path) {
    if (path == "\\") return true;
    std::string dir = DropBackslash(path);
    if (dir.empty() || HasWildcard(dir)) return false;
    // A bare drive is asked as its root, "C:" becoming "C:\".
    if (dir.size() == 2 && dir[1] == ':') dir += '\\';  // a drive's root
    auto attributes = Dos().get_attributes(dir);
    return attributes && (*attributes & attr::kDirectory);
}

bool FileExists(std::string_view path) {
    if (path.empty()) return false;
    auto found = Dos().find_all(path, attr::kArchive);
    if (!found) return false;
    // Only the first match is looked at, so with a wildcard the answer rests on whichever entry
    // comes first.
    const std::uint8_t a = found->front().attr;
    return a == 0 || (a & attr::kArchive);
}

std::uint32_t FileSizeOf(std::string_view path) {
    auto file = Dos().open(path, OpenMode::ReadOnly);
    if (!file) return 0;
    return file->size().value_or(0);
}

std::uint16_t TouchFile(std::string_view path) {
    auto file = Dos().open(path, OpenMode::ReadWrite);
    if (!file) return code_of(file.error());
    const Status set = file->set_time(NowPacked());
    file->close();
    return code_of(set.error());
}

bool FindInTree(std::string_view dir, std::string_view name) {
    const std::string base = AddBackslash(dir);
    // The directory itself is searched before its subdirectories, and the first match anywhere
    // ends the walk.
    if (Dos().find_all(base + std::string(name), kAllButVolume)) return true;
    auto subdirs = Dos().find_all(base + "*.*", kAllButVolume);
    if (!subdirs) return false;
    for (const auto& e : *subdirs) {
        if ((e.attr & attr::kDirectory) && !IsDotEntry(e.name) && FindInTree(base + e.name, name)) return true;
    }
    return false;
}

// A failed drive change is ignored.
void SelectDrive(char letter) { (void)Dos().select_drive(letter); }

}  // namespace mrv
