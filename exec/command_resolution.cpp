/*
 * Finds the program a command name stands for, the command processor named by COMSPEC,
 * redirections in an argument text and a directory for swapping. CheckPath splits a DOS path into
 * drive, directory, name and extension, and sets flag bits and the found attributes in result, or
 * returns a failure code. ResolveCandidate builds on it to try .COM, .EXE and .BAT, then a host
 * program with the lower-case base name. ResolveProgram adds a PATH search for bare names.
 * ResolveComspec caches its answer until ForgetComspec clears it.
 */
#include "exec/command_resolution.h"

#include <cctype>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "platform/child_process.h"
#include "platform/dos_attributes.h"
#include "platform/dos_environment.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// The longest directory part CheckPath accepts before expansion.
constexpr std::size_t kMaxDirText = 66;
constexpr std::string_view kBlanks = " \t";
// Characters that end a program name in COMSPEC or a file name in a redirection.
constexpr std::string_view kNameEnd = ";,=+/\"[]|<> \t";

std::optional<CommandProcessor>& Comspec() {
    // Empty until the first ResolveComspec; shared by all callers.
    static std::optional<CommandProcessor> processor;
    return processor;
}

std::string_view SkipBlanks(std::string_view s) {
    const auto start = s.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string_view{} : s.substr(start);
}

bool HostExecutable(const std::string& dos_path) {
    // The DOS path must map to a host path, and that host file must be executable.
    auto host = Dos().host_path_of(dos_path);
    return host && IsHostExecutable(*host);
}

// Checks one candidate path and finds the program it names, trying the
// executable extensions where it has none.
int ResolveCandidate(std::string& name) {
    // as_file true keeps a directory that matches the name from being moved into dir.
    const PathCheck check = CheckPath(name, true);
    // A negative CheckPath code is passed on unchanged.
    if (check.result < 0) return check.result;
    if ((check.result & path_check::kWildcards) || check.name.empty()) return resolve::kBadName;
    const std::string base = check.drive + check.dir + check.name;
    auto exists_as_file = [](const std::string& path) {
        const PathCheck c = CheckPath(path, true);
        return c.result >= 0 && (c.result & path_check::kExists);
    };
    auto take = [&](const std::string& path, int kind) {
        name = path;
        return kind;
    };
    // The Linux program behind a DOS name: its base name in lower case.
    auto linux_tool = [&]() -> int {
        std::string lower = check.name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A directory part of "\" stays as the root; longer ones lose their final backslash before
        // mapping, so C: with "\TOOLS\" becomes "C:\TOOLS".
        auto dir_host = Dos().host_path_of(check.drive + (check.dir.size() > 1 ? DropBackslash(check.dir) : check.dir));
        // The extension is never part of the host name: "ZIP.EXE" looks for a host file named
        // "zip".
        if (!dir_host || !IsHostExecutable(JoinHost(*dir_host, lower))) return resolve::kNotFound;
        auto dos = Dos().dos_path_of_host(JoinHost(*dir_host, lower));
        return dos ? take(*dos, resolve::kProgram) : resolve::kNotFound;
    };
    if (!check.ext.empty()) {
        const std::string ext = UpperCase(check.ext);
        const std::string path = base + ext;
        // A batch file only has to exist. Any other extension must also be executable on the host,
        // or the host tool is tried instead.
        if (ext == ".BAT") {
            if (exists_as_file(path)) return take(path, resolve::kBatch);
        } else if (exists_as_file(path) && HostExecutable(path)) {
            return take(path, resolve::kProgram);
        }
        return linux_tool();
    }
    // TryExtensions, then the Linux tool.
    for (const char* ext : {".COM", ".EXE"}) {
        if (exists_as_file(base + ext) && HostExecutable(base + ext)) return take(base + ext, resolve::kProgram);
    }
    if (exists_as_file(base + ".BAT")) return take(base + ".BAT", resolve::kBatch);
    return linux_tool();
}

}  // namespace

PathCheck CheckPath(std::string_view path_in, bool as_file) {
    PathCheck c;
    std::string_view path = SkipBlanks(path_in);
    // Leading blanks are ignored, and a path without a drive uses the current drive.
    char drive = Dos().current_drive();
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        if (letter < 'A' || letter > 'Z') {
            // A failure replaces any flags gathered so far with its code.
            c.result = path_check::kBadDriveLetter;
            return c;
        }
        drive = letter;
        c.result |= path_check::kDrive;
        path.remove_prefix(2);
    }
    c.drive = std::string{drive, ':'};
    auto current = Dos().current_dir(drive);
    if (!current) {
        c.result = path_check::kDriveInvalid;
        return c;
    }
    const auto sep = path.find_last_of("\\/");
    // dir_text keeps its trailing separator. last is the text after it and may be empty.
    std::string dir_text(sep == std::string_view::npos ? std::string_view{} : path.substr(0, sep + 1));
    std::string_view last = sep == std::string_view::npos ? path : path.substr(sep + 1);
    if (dir_text.size() > kMaxDirText) {
        c.result = path_check::kDirTooLong;
        return c;
    }
    if (!last.empty() && last.front() == '.' && last != "." && last.find_first_not_of('.') == std::string_view::npos) {
        // "..", "...": one level up per dot after the first.
        for (std::size_t i = 1; i < last.size(); ++i) dir_text += "..\\";
        last = {};
    } else if (last == ".") {
        last = {};
    } else if (!last.empty() && last.front() == '.') {
        // Any other name that starts with a dot is refused.
        c.result = path_check::kBadDots;
        return c;
    }
    const auto dot = last.find('.');
    // The name is cut to 8 characters and the extension, dot included, to 4: "LONGFILENAME.TEXT"
    // gives "LONGFILE" and ".TEX".
    c.name = UpperCase(last.substr(0, dot).substr(0, 8));
    c.ext = dot == std::string_view::npos ? std::string() : UpperCase(last.substr(dot).substr(0, 4));
    if (HasWildcard(c.name + c.ext)) c.result |= path_check::kWildcards;
    if (!c.name.empty()) c.result |= path_check::kName;
    if (!c.ext.empty()) c.result |= path_check::kExtension;
    if (!dir_text.empty()) c.result |= path_check::kDirectory;

    // The directory, completed and checked.
    std::string dir_path = c.drive + (dir_text.empty() ? std::string(".") : dir_text);
    // A trailing separator is removed, except in a three-character root such as "C:\".
    if (dir_path.size() > 3 && (dir_path.back() == '\\' || dir_path.back() == '/')) dir_path.pop_back();
    auto abs = Dos().absolute(dir_path);
    if (!abs) {
        c.result = path_check::kDirNotFound;
        return c;
    }
    auto loc = Dos().locate(*abs);
    // The expanded directory must exist and be a directory.
    if (!loc || !loc->exists || !loc->is_dir) {
        c.result = path_check::kDirNotFound;
        return c;
    }
    // c.dir drops the drive letter and colon and always ends in a backslash.
    c.dir = AddBackslash(abs->text().substr(2));

    // Names with wildcards are returned without being looked up.
    if (c.result & path_check::kWildcards) return c;
    if (!c.name.empty()) {
        auto attrs = Dos().get_attributes(c.drive + c.dir + c.name + c.ext);
        if (attrs) {
            if (!(*attrs & attr::kDirectory)) {
                // The file's attributes go into bits 8 and up of result, next to kExists.
                c.result |= path_check::kExists | (*attrs << 8);
            } else if (!as_file) {
                // With as_file false, a name that is a directory joins dir and the name and
                // extension are cleared. With as_file true, nothing is added for it.
                c.dir += c.name + c.ext + "\\";
                c.name.clear();
                c.ext.clear();
                c.result |= path_check::kDirectory | (*attrs << 8);
            }
        }
    } else {
        auto attrs = Dos().get_attributes(c.drive + c.dir);
        if (!attrs) {
            c.result = path_check::kDirNotFound;
            return c;
        }
        // For a directory alone, the high byte holds its attributes with the directory bit always
        // set.
        c.result |= (attr::kDirectory << 8) | ((*attrs & ~attr::kDirectory) << 8);
    }
    return c;
}

int ResolveProgram(std::string& name) {
    // A blank name only asks whether a command processor is known; name is left unchanged.
    if (SkipBlanks(name).empty()) return ResolveComspec().program.empty() ? resolve::kNoProcessor : resolve::kProcessorOnly;
    std::string candidate = name;
    const int kind = ResolveCandidate(candidate);
    if (kind != resolve::kNotFound) {
        // Only a positive kind replaces name. Any result except kNotFound ends the search here, so
        // a wildcard name, for one, is never looked up along PATH.
        if (kind > 0) name = candidate;
        return kind;
    }
    // A bare name is looked for along PATH too.
    const std::string_view bare = SkipBlanks(name);
    // Names with a directory or drive part are not searched for along PATH.
    if (bare.find_first_of("\\/:") != std::string_view::npos) return resolve::kNotFound;
    const std::string path = GetEnvVar("PATH");
    std::size_t start = 0;
    // The <= lets the text after the last ';' be read. Empty entries, such as those from ";;" or a
    // trailing ';', are skipped.
    while (start <= path.size()) {
        auto end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string entry = path.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        if (entry.back() != '\\' && entry.back() != '/') entry += '\\';
        candidate = entry + std::string(bare);
        // Failures in one PATH entry are passed over; the first positive result wins.
        if (const int found = ResolveCandidate(candidate); found > 0) {
            name = candidate;
            return found;
        }
    }
    return resolve::kNotFound;
}

const CommandProcessor& ResolveComspec() {
    auto& slot = Comspec();
    if (slot) return *slot;
    CommandProcessor p;
    std::string value(SkipBlanks(GetEnvVar("COMSPEC")));
    // Example: "C:\DOS\COMMAND.COM /E:512" is cut at the blank, giving the program
    // "C:\DOS\COMMAND.COM" and params "/E:512 " with a trailing blank.
    const auto cut = value.find_first_of(kNameEnd);
    if (cut != std::string::npos) {
        p.params = std::string(SkipBlanks(std::string_view(value).substr(cut)));
        if (!p.params.empty()) p.params += ' ';
        value.resize(cut);
    }
    p.program = value;
    // ResolveProgram may rewrite p.program to the full path it found.
    if (value.empty() || ResolveProgram(p.program) <= 0) {
        // No COMMAND.COM exists to be found on Linux: the built-in command
        // processor stands in under that name, without a search along PATH.
        p.program = "COMMAND.COM";
        p.params.clear();
    }
    // The result is cached until ForgetComspec, including the fallback.
    slot = p;
    return *slot;
}

void ForgetComspec() { Comspec().reset(); }

// Parses redirections from start onward: "<name", ">name", ">>name" to append, ">&name" for the
// error stream and ">&>name". The text at start must be '<' or '>'. Each stream may be given once,
// and an empty name or a repeated stream fails. On success, arguments is cut back to start, which
// drops the redirections and anything after the last name that is not another redirection. On
// failure, arguments is unchanged, though redirection may already hold some streams.
bool ParseRedirection(std::string& arguments, std::size_t start, Redirection& redirection) {
    std::size_t i = start;
    for (;;) {
        if (i >= arguments.size()) return false;
        const char kind = arguments[i++];
        std::optional<std::string>* stream = &redirection.in;
        bool append = false;
        if (kind == '>') {
            stream = &redirection.out;
            if (i < arguments.size() && arguments[i] == '&') {
                stream = &redirection.err;
                ++i;
            }
            if (i < arguments.size() && arguments[i] == '>') {
                append = true;
                ++i;
            }
        } else if (kind != '<') {
            return false;
        }
        while (i < arguments.size() && (arguments[i] == ' ' || arguments[i] == '\t')) ++i;
        const auto end = arguments.find_first_of(kNameEnd, i);
        const std::string name = arguments.substr(i, end == std::string::npos ? std::string::npos : end - i);
        if (name.empty() || stream->has_value()) return false;
        *stream = (append ? ">" : "") + name;
        i = end == std::string::npos ? arguments.size() : end;
        while (i < arguments.size() && (arguments[i] == ' ' || arguments[i] == '\t')) ++i;
        if (i >= arguments.size() || (arguments[i] != '<' && arguments[i] != '>')) {
            // Example: "dir >out.txt <in.txt" with start 4 sets out and in and leaves "dir ".
            arguments.resize(start);
            return true;
        }
    }
}

bool FindSwapDir(std::string& directory, std::string_view candidate) {
    // Candidates are tried in order: TMP, TEMP, the given candidate, then the root of the current
    // drive.
    for (const std::string& dir : {GetEnvVar("TMP"), GetEnvVar("TEMP"), std::string(candidate), std::string("\\")}) {
        if (dir.empty()) continue;
        const PathCheck c = CheckPath(dir, false);
        // A name left after CheckPath means the text is not an existing directory.
        if (c.result < 0 || !c.name.empty()) continue;
        // The directory's attributes sit in the high byte of result, so a read-only directory is
        // passed over.
        if ((c.result >> 8) & attr::kReadOnly) continue;
        // The drive plus a directory ending in a backslash, such as "C:\TEMP\".
        directory = c.drive + c.dir;
        return true;
    }
    return false;
}

// An unset variable reads as "".
std::string GetEnvVar(std::string_view name) { return GetDosEnvironment(Dos(), name).value_or(""); }

}  // namespace mrv
