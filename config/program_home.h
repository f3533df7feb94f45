#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mrv {

class DosFileSystem;

// Where the program keeps its configuration, lists and logs (HomeDir, a DOS
// path with trailing backslash) and the name it runs under. The home is the
// host directory named by MRV_HOME, otherwise the user's configuration
// directory by the XDG rules ($XDG_CONFIG_HOME/morvante, by default
// ~/.config/morvante); never the directory of the program file, which an
// installation puts where the board's user cannot and should not write.
struct ProgramHome {
    static constexpr const char* kEnvVar = "MRV_HOME";
    std::string HomeDir;      // empty while the directory is not there and has no DOS name yet
    std::string ProgramName;
    std::string host_dir;     // empty when neither MRV_HOME nor a user home is known
};

// Finds the home; nothing is made or written.
ProgramHome LocateProgramHome(DosFileSystem& fs, std::string program_name);

// Makes the home directory when it is missing (one line on standard error
// says so, naming program_label) and, unless read_only_will_do, checks that
// the program can write in it. The error text names the directory and what
// is wrong; on success home holds the DOS name of the directory now there.
std::optional<std::string> PrepareProgramHome(ProgramHome& home, DosFileSystem& fs, std::string_view program_label,
                                              bool read_only_will_do = false);

// The host directory of the DOS tool personalities: MRV_TOOLS, or
// libexec/morvante beside the directory of the program file (../libexec/
// morvante from bin/, in the installed tree and in the build tree alike).
std::string ToolsHostDir();

// The search path for packers and the scanner: the directory of the DOS tool
// personalities first, then
// the PATH, as DOS directories joined by ";". The personalities live in a
// directory of their own so that they never shadow system commands (Linux
// has an "lha" of its own).
std::string ToolSearchPath(DosFileSystem& fs);

// The name a configuration stores for a program: one of the tool
// personalities (a path into their directory, wherever the programs are
// installed) is stored by its DOS program name ("SCAN.EXE"), which the
// search path finds again after a reinstall under another prefix; any other
// path is kept as it is.
std::string PortableProgramName(DosFileSystem& fs, std::string_view dos_path);

// A program name as a run uses it: a bare name (as PortableProgramName
// stores our own tools) becomes the full DOS path found along the search
// path; a name that is not found, or one with a directory, stays as it is.
std::string InstalledProgramPath(DosFileSystem& fs, std::string_view name);

}  // namespace mrv
