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

std::string ToolsHostDir() {
    if (const char* env = std::getenv("MRV_TOOLS"); env && *env) return env;
    const std::string exe = ProgramHostPath();
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return exe.substr(0, slash) + "/" + MRV_TOOLS_FROM_BIN;  // "../libexec/morvante", set by the build
}

std::string ToolSearchPath(DosFileSystem& fs) {
    const std::string tools = ToolsHostDir();
    std::string path = GetDosEnvironment(fs, "PATH").value_or("");
    if (!tools.empty()) {
        if (auto dos = fs.dos_path_of_host(tools)) path = path.empty() ? *dos : *dos + ";" + path;
    }
    return path;
}

}  // namespace mrv
