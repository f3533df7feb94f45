/*
 * Translates the host process environment into the form a DOS program reads, value by value. PATH
 * lists become ";"-joined DOS directories, and a leading host path in TMP, TEMP or COMSPEC becomes
 * its DOS name. All other text is recoded to CP437. Host paths are resolved through
 * DosFileSystem::dos_path_of_host, and a PATH directory without a DOS form is dropped.
 */
#include "platform/dos_environment.h"

#include <cstdlib>

#include "base/cp437.h"
#include "platform/dos_filesystem.h"

// The process environment is walked directly, so the table keeps the host's order and every
// well-formed entry.
extern char** environ;

namespace mrv {

namespace {

// Host text (UTF-8) as CP437; characters CP437 lacks become "?".
std::string ToCp437(std::string_view host) {
    if (auto cp = Utf8ToCp437(host)) return *cp;
    std::string out;
    for (char c : host) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
    return out;
}

std::string DosValue(DosFileSystem& fs, std::string_view name, std::string_view value) {
    if (name == "PATH") return DosViewOfHostPath(fs, value);
    // Directories a DOS program reads from its environment: a host path in
    // them becomes its DOS name.
    if ((name == "TMP" || name == "TEMP" || name == "COMSPEC") && !value.empty() && value.front() == '/') {
        // Only the part before the first space is taken as the path. For "/bin/cmd /c", "/bin/cmd"
        // is mapped and " /c" is appended in CP437.
        const auto space = value.find(' ');
        if (auto dos = fs.dos_path_of_host(value.substr(0, space))) {
            return *dos + (space == std::string_view::npos ? std::string() : ToCp437(value.substr(space)));
        }
    }
    // A path with no DOS name falls through to here and is passed on as recoded text, host path
    // and all.
    return ToCp437(value);
}

}  // namespace

std::string DosViewOfHostPath(DosFileSystem& fs, std::string_view host_path_list) {
    std::string out;
    std::size_t start = 0;
    // The "<=" lets an entry after a trailing ":" be seen and skipped as empty. For "a:", start
    // becomes 2, an empty entry is skipped, start becomes 3 and the loop ends.
    while (start <= host_path_list.size()) {
        auto end = host_path_list.find(':', start);
        if (end == std::string_view::npos) end = host_path_list.size();
        const std::string_view dir = host_path_list.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        if (auto dos = fs.dos_path_of_host(dir)) {
            // ";" goes only between directories that are kept, so dropped or empty entries leave
            // no empty slots.
            if (!out.empty()) out.push_back(';');
            out += *dos;
        }
    }
    return out;
}

std::optional<std::string> GetDosEnvironment(DosFileSystem& fs, std::string_view name) {
    const std::string key(name);
    // getenv needs a zero-terminated name, hence the copy into key.
    const char* value = std::getenv(key.c_str());
    if (!value) return std::nullopt;
    return DosValue(fs, name, value);
}

std::vector<std::pair<std::string, std::string>> DosEnvironmentTable(DosFileSystem& fs) {
    std::vector<std::pair<std::string, std::string>> table;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry = *e;
        const auto eq = entry.find('=');
        // Entries without "=" or with an empty name are skipped.
        if (eq == std::string_view::npos || eq == 0) continue;
        const std::string_view name = entry.substr(0, eq);
        table.emplace_back(std::string(name), DosValue(fs, name, entry.substr(eq + 1)));
    }
    return table;
}

}  // namespace mrv
