#include "config/program_home.h"

#include <cstdlib>

#include "base/dos_path_text.h"
#include "platform/dos_filesystem.h"
#include "platform/dos_environment.h"
#include "platform/program_lookup.h"

namespace mrv {

ProgramHome LocateProgramHome(DosFileSystem& fs, std::string program_name) {
    ProgramHome home;
    home.ProgramName = std::move(program_name);
    std::string host_dir;
    if (const char* env = std::getenv(ProgramHome::kEnvVar); env && *env) {
        host_dir = env;
    } else {
        const std::string exe = ProgramHostPath();
        host_dir = exe.substr(0, exe.rfind('/') == 0 ? 1 : exe.rfind('/'));
    }
    auto dos = fs.dos_path_of_host(host_dir);
    home.HomeDir = AddBackslash(dos ? *dos : std::string());
    return home;
}

std::string ToolSearchPath(DosFileSystem& fs) {
    const char* env = std::getenv("MRV_TOOLS");
    const std::string tools = env && *env ? env : MRV_TOOLS_DIR;  // MRV_TOOLS_DIR comes from the build
    std::string path = GetDosEnvironment(fs, "PATH").value_or("");
    if (!tools.empty()) {
        if (auto dos = fs.dos_path_of_host(tools)) path = path.empty() ? *dos : *dos + ";" + path;
    }
    return path;
}

}  // namespace mrv
