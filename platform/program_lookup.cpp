/*
 * Resolves DOS program names to the DOS paths of host executables, and finds this program's own
 * file. FindProgram tries the name as given, then each search_path directory, all through FindIn.
 * FindIn asks the DOS file system where the name lives on the host. It accepts the exact file or a
 * lower-case base-name tool beside it.
 */
#include "platform/program_lookup.h"

#include <climits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/dos_path_text.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

bool IsExecutableFile(const std::string& host_path) {
    struct stat st {};
    return stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host_path.c_str(), X_OK) == 0;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// An empty dir resolves the name against the current directory; a result naming the root is
// refused.
std::optional<std::string> FindIn(DosFileSystem& fs, const std::string& dir, std::string_view name) {
    const std::string full = dir.empty() ? std::string(name) : AddBackslash(dir) + std::string(name);
    auto path = fs.absolute(full);
    if (!path || path->is_root()) return std::nullopt;
    auto loc = fs.locate(*path);
    if (!loc) return std::nullopt;
    // The exact host file wins when it exists and is executable; otherwise the base-name tool is
    // tried, even when the DOS file exists.
    if (loc->exists && IsExecutableFile(loc->host_path)) return path->text();
    // The Linux tool behind a DOS program name: its base name in lower case.
    const std::string base = LowerAscii(SplitDosPath(path->parts.back()).name);
    const std::string host = JoinHost(loc->parent_host, base);
    if (!IsExecutableFile(host)) return std::nullopt;
    // The tool's host path is mapped back to DOS, so the caller gets a DOS path either way.
    auto dos = fs.dos_path_of_host(host);
    if (!dos) return std::nullopt;
    return *dos;
}

}  // namespace

std::optional<std::string> FindProgram(DosFileSystem& fs, std::string_view name, std::string_view search_path) {
    if (name.empty()) return std::nullopt;
    // A name with a drive or directory part is looked for only where it points, never along
    // search_path.
    if (name.find_first_of("\\/:") != std::string_view::npos) return FindIn(fs, "", name);
    if (auto here = FindIn(fs, "", name)) return here;
    std::size_t start = 0;
    // With <= a final empty segment is still visited and then skipped. For "A;;B;", A and B are
    // tried; the empty segments are not.
    while (start <= search_path.size()) {
        auto end = search_path.find(';', start);
        if (end == std::string_view::npos) end = search_path.size();
        const std::string dir(search_path.substr(start, end - start));
        start = end + 1;
        if (dir.empty()) continue;
        if (auto found = FindIn(fs, dir, name)) return found;
    }
    return std::nullopt;
}

std::string ProgramHostPath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not terminate its text, so the returned length sizes the string; failure gives
    // an empty path.
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string HostPathFromProgramDir(std::string_view relative) {
    const std::string exe = ProgramHostPath();
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return exe.substr(0, slash) + "/" + std::string(relative);
}

}  // namespace mrv
