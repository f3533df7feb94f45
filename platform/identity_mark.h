#pragma once

#include <string_view>

namespace mrv {

// The mark a checked file carries on Linux, so that a name in a directory's
// check database excuses only the file that was checked under it: the
// extended attribute "user.MRV.CHECKED" holds the file's size, modification
// time and inode as they were when the check was recorded. A file put in the
// place of another under the same name, or changed since, no longer matches.

enum class IdentityMark {
    Matches,  // the file is the one that was marked
    Missing,  // it carries no mark
    Changed,  // it carries a mark, but of another size, time or inode
    NotKept,  // the file system keeps no extended attributes
};

enum class MarkStore {
    Stored,
    NotKept,  // the file system keeps no extended attributes
    Failed,   // the file is gone, or the mark could not be written
};

// Marks the file (a DOS path) as it is now.
MarkStore StoreIdentityMark(std::string_view dos_path);
// Compares the file with its mark.
IdentityMark CompareIdentityMark(std::string_view dos_path);

}  // namespace mrv
