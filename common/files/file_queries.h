#pragma once

#include <cstdint>
#include <string_view>

namespace mrv {

// Questions about DOS files and directories, answered through the DOS file
// system of the process.

// "\" counts as existing; otherwise one trailing backslash is ignored and the
// answer is whether a directory of that name exists. A drive root ("C:\",
// "C:") exists when its drive is mapped to an existing directory. A path with
// a wildcard never names a directory.
bool DirExists(std::string_view path);

// False for ""; otherwise whether a search for the path among normal and
// archive files finds an entry whose attribute is 0 or has the archive bit.
bool FileExists(std::string_view path);

// Size in bytes, or 0 when the file cannot be opened read-only.
std::uint32_t FileSizeOf(std::string_view path);

// Sets the file's date and time to now; the DOS error code of the open, or 0.
std::uint16_t TouchFile(std::string_view path);

// Whether name (wildcards allowed) matches an entry of dir or of any
// directory below it, searched depth first.
bool FindInTree(std::string_view dir, std::string_view name);

// Makes the drive with that letter (either case) current; an unknown
// letter changes nothing.
void SelectDrive(char letter);

}  // namespace mrv
