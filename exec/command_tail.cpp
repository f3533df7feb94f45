/*
 * Turns a DOS command tail into the argument words of a Linux child. SplitCommandTail breaks the
 * tail on blanks and tabs and passes each word to HostWord, which finds where a DOS path starts
 * inside the word, maps that part to its host path through the DOS filesystem and converts the
 * text before it from CP437 to UTF-8. A name part that holds a wildcard cannot be looked up, so
 * only its directory is mapped and the pattern is joined on.
 */
#include "exec/command_tail.h"

#include <cctype>
#include <optional>

#include "base/cp437.h"
#include "base/dos_path_text.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// Where the DOS path in a word starts, or npos.
std::size_t DosPathStart(std::string_view word) {
    // The first backslash, or the first letter followed by a colon, wins: in "-ZC:\X" the scan
    // stops at index 2, the "C".
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '\\') return i;
        if (i + 1 < word.size() && word[i + 1] == ':' && std::isalpha(static_cast<unsigned char>(word[i]))) return i;
    }
    return std::string_view::npos;
}

// The directory part of a path as a path of its own.
std::string DirText(const std::string& dir) {
    // An empty directory part means the current directory; "C:\" and "\" are roots as they stand,
    // and a bare "C:" becomes "C:." so it names that drive's current directory.
    if (dir.empty()) return ".";
    if (dir == "\\" || (dir.size() == 3 && dir[1] == ':')) return dir;  // a root
    if (dir.size() == 2 && dir[1] == ':') return dir + ".";            // a drive's current directory
    return DropBackslash(dir);
}

std::optional<std::string> HostPathOf(std::string_view dos) {
    const DosPathParts parts = SplitDosPath(dos);
    const std::string name = parts.name + parts.ext;
    if (HasWildcard(name)) {
        auto dir = Dos().host_path_for_child(DirText(parts.dir));
        if (!dir) return std::nullopt;
        return JoinHost(*dir, Cp437ToUtf8(name));
    }
    auto host = Dos().host_path_for_child(dos);
    if (!host) return std::nullopt;
    return *host;
}

}  // namespace

std::string HostWord(std::string_view word) {
    const std::size_t start = DosPathStart(word);
    if (start == std::string_view::npos) return Cp437ToUtf8(word);
    auto host = HostPathOf(word.substr(start));
    // An unmapped path leaves the whole word as typed, only converted to UTF-8.
    if (!host) return Cp437ToUtf8(word);
    return Cp437ToUtf8(word.substr(0, start)) + *host;
}

std::vector<std::string> SplitCommandTail(std::string_view tail) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
        if (i > start) words.push_back(HostWord(tail.substr(start, i - start)));
    }
    return words;
}

}  // namespace mrv
