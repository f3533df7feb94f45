#pragma once

#include <string>
#include <string_view>

namespace mrv {

// Text operations on DOS paths, without looking at any disk.

// A path cut into its directory (with trailing backslash, or drive and
// colon, or empty), its name and its extension (with the dot, or empty):
// "C:\MRV\FOO.ZIP" -> "C:\MRV\", "FOO", ".ZIP".
struct DosPathParts {
    std::string dir;
    std::string name;
    std::string ext;
};
DosPathParts SplitDosPath(std::string_view path);

// "*" or "?" anywhere in a non-empty text.
bool HasWildcard(std::string_view text);

// Appends "\" unless the last character is one; "" becomes "\".
std::string AddBackslash(std::string_view path);
// Removes one trailing "\".
std::string DropBackslash(std::string_view path);

}  // namespace mrv
