#pragma once

#include <string>
#include <string_view>

namespace mrv {

// How the editor takes a typed path into a path field of the record, the
// same on the pages and on the command line: expanded to a full DOS path in
// upper case, checked against the disk, at most 79 characters. A text that
// starts with "/" is a host path and is taken by its DOS name (the drive
// whose mapped root holds it, the longest root winning), as the checker
// takes host paths from its command line.
enum class PathRule {
    ExistingFile,       // a file that exists (what the file picker would give)
    FileInExistingDir,  // a file name whose directory exists (the log file)
    ExistingDir,        // a directory that exists, stored without trailing backslash
};

enum class PathRefusal { None, Invalid, NoDosName, NoSuchFile, IsDirectory, NoName, NoSuchDirectory, TooLong };

struct TakenPath {
    PathRefusal refusal = PathRefusal::None;
    std::string value;  // the text to store when refusal is None ("" clears the field)
    bool ok() const { return refusal == PathRefusal::None; }
};

// An empty text clears the field.
TakenPath TakeTypedPath(std::string_view text, PathRule rule);

// Why a path was refused: in English for the command line, and on the
// pages in the language of the screens.
std::string_view RefusalText(PathRefusal refusal);
std::string_view RefusalTextOnScreen(PathRefusal refusal);

// The longest path a path field holds.
constexpr std::size_t kMaxPathText = 79;

}  // namespace mrv
