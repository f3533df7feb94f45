/*
 * Runs the Linux tools behind the DOS personalities and gives personalities shared help with
 * command lines and archive listings. Every tool run and every line a personality writes goes
 * through CurrentHost(), which is a ProcessHost spawning the tool as a child unless a HostedHere
 * has put another host in place. FindTool looks up a tool on the PATH, skipping the host's own
 * program. SplitWords sorts the words into command, switches, archive and names. MembersToDelete
 * and MatchesName choose stored members by DOS-style names, and ListingIsSafe refuses damaged
 * listings and members that fail the containment check.
 */
#include "tools/tool_support.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/cp437.h"
#include "base/string_helpers.h"
#include "platform/dos_name.h"
#include "platform/tied_spawn.h"
#include "tools/tool_host.h"


namespace mrv::tools {

namespace {

// Compares device and inode, so a link and its target, or two spellings of one path, count as the
// same file; false when either stat fails.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Writes all of text to fd, then closes it.
void Feed(int fd, const std::string& text) {
    // WriteAll stops at the first failed write, so a tool that closes its input early ends the
    // feeding instead of blocking it.
    WriteAll(fd, text);  // up to where the tool stopped reading
    close(fd);
}

// Retries waitpid on EINTR and reports any other failure as kToolMissing; a tool killed by signal
// 9 gives 128 + 9 = 137.
int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return kToolMissing;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

// Builds the pipes with O_CLOEXEC, starts the tool, feeds all of the input text, then drains the
// captured output to end of file, and only then waits for the exit code.
int Spawn(std::string_view who, const std::vector<std::string>& argv, const ToolRun& how, std::string* captured,
          Stderr err) {
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
    SpawnSetup setup;
    setup.program = argv[0];
    setup.argv = argv;
    setup.cwd = how.cwd;
    if (how.input_text) {
        if (pipe2(in_pipe, O_CLOEXEC) != 0) return kToolMissing;
        setup.stdin_fd = in_pipe[0];
    }
    if (captured) {
        if (pipe2(out_pipe, O_CLOEXEC) != 0) return kToolMissing;
        setup.stdout_fd = out_pipe[1];
        // With Stderr::Captured both streams share one pipe, so the captured text holds them in
        // the order the tool wrote them.
        if (err == Stderr::Captured) setup.stderr_fd = out_pipe[1];
    }
    const int null_out = how.silent ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    // Silent takes precedence over capture: both streams go to /dev/null, and captured receives
    // nothing.
    if (how.silent) setup.stdout_fd = setup.stderr_fd = null_out;
    // The tool gets the default SIGPIPE, which this program ignores, and
    // ends with this program, which the checker ends with itself.
    const SpawnOutcome started = SpawnTied(setup);
    // The parent closes the child's pipe ends at once, so the read below sees end of file when the
    // tool closes its end, and closing the write end after feeding gives the tool end of file on
    // its input.
    if (null_out >= 0) close(null_out);
    if (in_pipe[0] >= 0) close(in_pipe[0]);
    if (out_pipe[1] >= 0) close(out_pipe[1]);
    if (started.pid < 0) {
        Say(who, argv[0] + " could not start: " + std::strerror(started.error));
        if (in_pipe[1] >= 0) close(in_pipe[1]);
        if (out_pipe[0] >= 0) close(out_pipe[0]);
        return kToolMissing;
    }
    const pid_t pid = started.pid;
    if (in_pipe[1] >= 0) Feed(in_pipe[1], *how.input_text);
    if (out_pipe[0] >= 0) {
        char buf[65536];
        ssize_t n;
        // A read of 0 is end of file and EINTR is retried; any other error stops reading, but the
        // tool is still waited for.
        while ((n = read(out_pipe[0], buf, sizeof buf)) != 0) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            captured->append(buf, static_cast<std::size_t>(n));
        }
        close(out_pipe[0]);
    }
    return WaitFor(pid);
}

// The member is upper-cased with '/' turned into '\'. A wanted name without '\' is compared with
// the member's last part only, so "README.TXT" matches "docs/readme.txt"; a wanted name with '\'
// must match the whole path. Without '*' or '?' the comparison is exact.
bool MatchesName(const std::string& member, const std::string& wanted_upper) {
    std::string whole = UpperCase(member);
    std::replace(whole.begin(), whole.end(), '/', '\\');
    const bool with_dir = wanted_upper.find('\\') != std::string::npos;
    const std::string subject = with_dir ? whole : whole.substr(whole.rfind('\\') == std::string::npos ? 0 : whole.rfind('\\') + 1);
    if (wanted_upper.find_first_of("*?") == std::string::npos) return subject == wanted_upper;
    // DOS matching where the name is a DOS name; else the shell's.
    if (!with_dir) {
        // DOS pattern rules apply only when CanonicalDosName gives the subject back unchanged.
        if (auto dos = CanonicalDosName(subject, Wildcards::Refused, Truncation::Refused); dos && *dos == subject) {
            return MatchesDosPattern(subject, wanted_upper);
        }
    }
    // A trailing "*.*" is shortened to "*" so that names without a dot match too: "*.*" becomes
    // "*" and "A*.*" becomes "A*".
    const std::string pattern = wanted_upper.ends_with("*.*") ? wanted_upper.substr(0, wanted_upper.size() - 2) : wanted_upper;
    // FNM_NOESCAPE keeps '\', the separator here, from acting as an escape.
    return fnmatch(pattern.c_str(), subject.c_str(), FNM_NOESCAPE) == 0;
}

// The personality program's own: its tools are its children, its lines go
// to its standard streams.
class ProcessHost final : public ToolHost {
public:
    int run(std::string_view who, const std::vector<std::string>& argv, const ToolRun& how, std::string* captured,
            Stderr err) override {
        return Spawn(who, argv, how, captured, err);
    }
    // Any stream other than 1 goes to standard error.
    void write(int stream, std::string_view text) override { WriteAll(stream == 1 ? 1 : 2, text); }
    // /proc/self/exe names this program's file, so FindTool's SameFile check finds it under any
    // link name.
    std::string own_program() const override { return "/proc/self/exe"; }
};

// Null means the process host; only HostedHere sets and restores this pointer.
ToolHost* current_host = nullptr;

}  // namespace

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

ToolHost& CurrentHost() {
    static ProcessHost process;
    return current_host ? *current_host : process;
}

// Each HostedHere restores the host that was current when it was made, so nested ones must end in
// reverse order.
HostedHere::HostedHere(ToolHost& host) : previous_(current_host) { current_host = &host; }
HostedHere::~HostedHere() { current_host = previous_; }

void Say(std::string_view who, std::string_view text) {
    CurrentHost().write(2, std::string(who) + ": " + std::string(text) + "\n");
}

std::optional<std::string> FindTool(std::string_view who, std::string_view tool, std::string_view package) {
    const char* env = std::getenv("PATH");
    // An unset or empty PATH falls back to this fixed list.
    const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The test uses <= so that an empty last entry is still reached; empty entries are skipped
    // rather than taken as the current directory.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + std::string(tool);
        if (access(candidate.c_str(), X_OK) != 0) continue;
        struct stat st {};
        if (stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (SameFile(candidate, CurrentHost().own_program())) continue;  // ourselves under the tool's name
        return candidate;
    }
    // The message appears only once, after every directory on the path has failed.
    Say(who, std::string(tool) + " not found; install the Debian package " + std::string(package));
    return std::nullopt;
}

int RunTool(std::string_view who, const std::vector<std::string>& argv, const ToolRun& how) {
    return CurrentHost().run(who, argv, how, nullptr, Stderr::Ours);
}

int RunToolCaptured(std::string_view who, const std::vector<std::string>& argv, std::string& output, Stderr err) {
    return CurrentHost().run(who, argv, {}, &output, err);
}

std::string Operand(std::string_view path) {
    // A path starting with '-' gets "./" in front so the tool does not read it as an option: "-T"
    // becomes "./-T".
    if (!path.empty() && path.front() == '-') return "./" + std::string(path);
    return std::string(path);
}

// Any word of two or more characters that starts with '-' is a switch. A word starting with '/' is
// a switch only when it has no further '/', so "/R" is a switch and "/tmp/a" is a path; "-" and
// "/" alone are names.
bool IsSwitch(std::string_view word) {
    if (word.size() < 2) return false;
    if (word.front() == '-') return true;
    return word.front() == '/' && word.find('/', 1) == std::string_view::npos;
}

bool Words::has_switch(std::string_view s) const {
    const std::string want = UpperCase(s);
    return std::any_of(switches.begin(), switches.end(), [&](const std::string& w) { return UpperCase(w) == want; });
}

// With CommandWord::First and AreNames, {"a", "-r", "x.lzh", "-T"} gives command "A", switches
// {"-r"}, archive "x.lzh" and names {"-T"}.
Words SplitWords(const std::vector<std::string>& args, CommandWord command, SwitchesAfterArchive after) {
    Words w;
    std::size_t i = 0;
    if (command == CommandWord::First && !args.empty()) w.command = UpperCase(args[i++]);
    bool archive_seen = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsSwitch(a) && (!archive_seen || after == SwitchesAfterArchive::Allowed)) {
            w.switches.push_back(a);
        } else if (!archive_seen) {
            w.archive = a;
            archive_seen = true;
        } else {
            w.names.push_back(a);
        }
    }
    return w;
}

// An empty list also means everything, because all_of is true on no elements.
bool MeansEverything(const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(), [](const std::string& n) { return n == "*.*" || n == "*"; });
}

bool ListingIsSafe(std::string_view who, const Listing& listing) {
    if (!listing.ok()) {
        Say(who, "the archive is damaged: " + listing.error);
        return false;
    }
    // The first member with a containment problem refuses the whole archive.
    for (const Member& m : listing.members) {
        if (auto problem = ContainmentProblem(m)) {
            Say(who, "member \"" + Cp437ToUtf8(m.name, Controls::AsGlyphs) + "\" " + *problem + "; the archive is refused");
            return false;
        }
    }
    return true;
}

bool MembersAreSafe(std::string_view who, const std::string& archive, Listing (*reader)(Bytes)) {
    auto file = MappedFile::Open(archive);
    if (!file) {
        Say(who, "cannot read " + archive);
        return false;
    }
    return ListingIsSafe(who, reader(file->bytes()));
}

std::vector<std::string> MembersToDelete(const Listing& listing, const std::vector<std::string>& names, char list_char) {
    std::vector<std::string> wanted;
    for (const auto& n : names) {
        // "@list" reads the file named after the character, splitting it at CR or LF; the empty
        // piece between CR and LF is skipped, and an unreadable list adds no names.
        if (list_char != 0 && !n.empty() && n.front() == list_char) {
            std::ifstream in(n.substr(1), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::size_t start = 0;
            while (start < text.size()) {
                std::size_t end = text.find_first_of("\r\n", start);
                if (end == std::string::npos) end = text.size();
                std::string line = text.substr(start, end - start);
                // A line's name ends at its first blank; the rest is a comment.
                line = line.substr(0, line.find_first_of(" \t"));
                if (!line.empty()) wanted.push_back(UpperCase(line));
                start = end + 1;
            }
        } else {
            wanted.push_back(UpperCase(n));
        }
    }
    std::vector<std::string> found;
    // Directories are skipped, and each member is listed once however many names match it, under
    // its stored name.
    for (const Member& m : listing.members) {
        if (m.is_dir) continue;
        if (std::any_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return MatchesName(m.name, w); })) {
            found.push_back(m.name);
        }
    }
    return found;
}

// Returns bare names, not paths, sorted. With Too, directories are listed but not entered. lstat
// leaves symbolic links out, and a directory that cannot be opened gives an empty list.
std::vector<std::string> FilesIn(const std::string& dir, Subdirs subdirs) {
    std::vector<std::string> files;
    DIR* d = opendir(dir.c_str());
    if (!d) return files;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (lstat((dir + "/" + name).c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode) || (subdirs == Subdirs::Too && S_ISDIR(st.st_mode))) files.push_back(name);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    return files;
}

bool DiskIsFull(const std::string& path) {
    struct statvfs vfs {};
    // Full means no blocks are available to unprivileged users; a failed statvfs counts as not
    // full.
    return statvfs(DirOf(path).c_str(), &vfs) == 0 && vfs.f_bavail == 0;
}

// "a.lzh" gives ".", "/a.lzh" gives "/", and "x/y/a.lzh" gives "x/y".
std::string DirOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace mrv::tools
