/*
 * Deletes by pattern and clears attributes through a tree. WILDDEL remembers the current drive and
 * directory, and the target drive's directory, then changes into the pattern's directory, deletes
 * there and changes back, ringing the bell when it cannot. Each subdirectory is emptied by a
 * further WILDDEL call before it is removed, so deletion recurses. QuickDelete chooses DOS
 * wildcard deletion instead of one removal per entry.
 */
#include "common/files/wild_delete.h"

#include <string>

#include "common/debug_hook.h"
#include "base/dos_path_text.h"
#include "common/run_error.h"
#include "platform/console.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

bool QuickDelete = false;

namespace {

// Every attribute bit except the volume label, so the search also returns hidden, system and
// read-only files and directories.
constexpr std::uint8_t kAllButVolume = attr::kAnyFile & ~attr::kVolume;

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// The current drive and directory, and the target drive's directory, which
// changing into the pattern's directory also moves.
struct SavedPlace {
    char drive;
    std::string drive_dir;
    char other_drive = 0;
    std::string other_dir;
};

std::string DirOnDrive(char drive) { return std::string{drive, ':'} + Dos().current_dir(drive).value_or("\\"); }

// DOS removes only empty directories, so WILDDEL clears the contents first; a failed removal is
// raised as a run-time error with the DOS code.
void RemoveSubdir(const std::string& dir) {
    WILDDEL(dir + "\\*.*");
    const Status removed = Dos().remove_dir(dir);
    if (!removed) RaiseRunTimeError(code_of(removed.error()), "WILDDEL " + dir);
}

}  // namespace

void WILDDEL(std::string_view pattern) {
    EmitDebugLine("WILDDEL : " + std::string(pattern));
    const DosPathParts parts = SplitDosPath(pattern);
    const std::string name = parts.name + parts.ext;
    std::string dir = DropBackslash(parts.dir);
    if (dir.empty() && !parts.dir.empty()) dir = "\\";         // the root of the current drive
    if (dir.size() == 2 && dir[1] == ':') dir += '\\';          // the root of a named drive

    SavedPlace saved{Dos().current_drive(), DirOnDrive(Dos().current_drive()), 0, {}};
    auto target = dir.empty() ? Dos().absolute(".") : Dos().absolute(dir);
    // Changing into a directory on another drive also changes that drive's current directory, so
    // that directory is saved to be put back.
    if (target && target->drive != saved.drive) {
        saved.other_drive = target->drive;
        saved.other_dir = DirOnDrive(target->drive);
    }
    if (!target || !Dos().change_dir(target->text())) {
        EmitDebugLine("WILDDEL Error ChDir : " + dir);
        return;
    }
    (void)Dos().select_drive(target->drive);
    const std::string base = AddBackslash(target->text());

    if (QuickDelete) {
        // Only entries whose attribute is exactly the directory bit are removed here; a directory
        // that also carries archive, hidden or other bits stays.
        if (auto subdirs = Dos().find_all(base + "*.*", attr::kDirectory)) {
            for (const auto& e : *subdirs) {
                if (e.attr == attr::kDirectory && !IsDotEntry(e.name)) RemoveSubdir(base + e.name);
            }
        }
        (void)Dos().delete_matching(base + name);
    } else if (auto entries = Dos().find_all(base + name, kAllButVolume)) {
        for (const auto& e : *entries) {
            if (IsDotEntry(e.name)) continue;
            // A matching directory is removed with its contents only when its attributes are plain
            // directory, or directory plus archive.
            if (e.attr == attr::kDirectory || e.attr == (attr::kDirectory | attr::kArchive)) {
                RemoveSubdir(base + e.name);
            } else if (!Dos().remove_file(base + e.name)) {
                EmitDebugLine("WILDDEL Error erasing : " + e.name);
            }
        }
    }

    // The target drive's directory is restored even when the first restore fails; any failure
    // rings the bell.
    bool restored = Dos().change_dir(saved.drive_dir).ok() && Dos().select_drive(saved.drive).ok();
    if (saved.other_drive) restored = Dos().change_dir(saved.other_dir).ok() && restored;
    if (!restored) ActiveConsole().bell();
}

// Files are set to archive only, which drops read-only, hidden and system; directories keep their
// attributes, and a failed search or attribute change is passed over silently.
void ClearAttrTree(std::string_view dir) {
    const std::string base = AddBackslash(dir);
    auto entries = Dos().find_all(base + "*.*", kAllButVolume);
    if (!entries) return;
    for (const auto& e : *entries) {
        if (IsDotEntry(e.name)) continue;
        if (e.attr & attr::kDirectory) {
            ClearAttrTree(base + e.name);
        } else {
            (void)Dos().set_attributes(base + e.name, attr::kArchive);
        }
    }
}

}  // namespace mrv
