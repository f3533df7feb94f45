#pragma once

#include <string>

namespace mrv {

class DosFileSystem;

// Where the program keeps its configuration, lists and logs (HomeDir, a DOS
// path with trailing backslash) and the name it runs under. HomeDir is the
// directory of the program file, or the host directory named by MRV_HOME,
// so that the programs can be installed in a system directory while the
// sysop's files live elsewhere.
struct ProgramHome {
    static constexpr const char* kEnvVar = "MRV_HOME";
    std::string HomeDir;
    std::string ProgramName;
};

ProgramHome LocateProgramHome(DosFileSystem& fs, std::string program_name);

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

}  // namespace mrv
