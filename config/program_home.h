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

}  // namespace mrv
