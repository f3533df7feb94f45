/*
 * Pure string handling of DOS paths: splitting into directory, name and extension, testing for
 * wildcards, and adding or dropping one trailing backslash.
 */
#include "base/dos_path_text.h"

namespace mrv {

DosPathParts SplitDosPath(std::string_view path) {
    DosPathParts parts;
    std::size_t name_start = 0;
    // Either slash counts as a separator. With none, a drive prefix ends the directory, so
    // "A:FOO.TXT" gives "A:", "FOO" and ".TXT".
    const auto sep = path.find_last_of("\\/");
    if (sep != std::string_view::npos) {
        name_start = sep + 1;
    } else if (path.size() >= 2 && path[1] == ':') {
        name_start = 2;
    }
    parts.dir = std::string(path.substr(0, name_start));
    const std::string_view file = path.substr(name_start);
    // The last dot splits, so "FOO.TAR.GZ" gives name "FOO.TAR" and extension ".GZ", while
    // ".PROFILE" gives an empty name.
    const auto dot = file.rfind('.');
    // "." and ".." are names, not extensions.
    if (dot == std::string_view::npos || file == "." || file == "..") {
        parts.name = std::string(file);
    } else {
        parts.name = std::string(file.substr(0, dot));
        parts.ext = std::string(file.substr(dot));
    }
    return parts;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

std::string AddBackslash(std::string_view path) {
    std::string out(path);
    // Only a backslash counts here, so a trailing forward slash still gets a backslash appended.
    if (out.empty() || out.back() != '\\') out.push_back('\\');
    return out;
}

std::string DropBackslash(std::string_view path) {
    std::string out(path);
    if (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

}  // namespace mrv
