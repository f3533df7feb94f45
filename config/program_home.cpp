/*
 * Finds and prepares the program's home directory and the DOS search path for its own tools.
 * LocateProgramHome only works out the host directory and its DOS name. PrepareProgramHome creates
 * the directory when it is missing and fills HomeDir again, since HomeDir can be empty until the
 * directory exists. ToolsHostDir feeds both ToolSearchPath, which puts the tools directory ahead
 * of PATH, and PortableProgramName, which turns a path into that directory back into a bare DOS
 * name. InstalledProgramPath reverses that by searching along ToolSearchPath.
 */
#include "config/program_home.h"

#include <cstdio>
#include <cstdlib>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "platform/dos_filesystem.h"
#include "platform/dos_environment.h"
#include "platform/program_lookup.h"
#include "platform/user_dirs.h"

namespace mrv {

namespace {

std::string HomeHostDir() {
    // An empty MRV_HOME counts as unset and falls through to the XDG directory.
    if (const char* env = std::getenv(ProgramHome::kEnvVar); env && *env) return env;
    const std::string config = XdgConfigHome();
    // With no configuration home either, host_dir stays empty, and PrepareProgramHome reports that
    // as an error.
    return config.empty() ? std::string() : config + "/morvante";
}

void NameInDos(ProgramHome& home, DosFileSystem& fs) {
    // An empty host directory is treated as PathNotFound, so HomeDir becomes empty without asking
    // the file system.
    auto dos = home.host_dir.empty() ? Result<std::string>(DosError::PathNotFound) : fs.dos_path_of_host(home.host_dir);
    // The trailing backslash lets callers append a file name directly, as in home_dir +
    // "MORVANTE.PKI".
    home.HomeDir = dos ? AddBackslash(*dos) : std::string();
}

}  // namespace

ProgramHome LocateProgramHome(DosFileSystem& fs, std::string program_name) {
    ProgramHome home;
    home.ProgramName = std::move(program_name);
    home.host_dir = HomeHostDir();
    NameInDos(home, fs);
    return home;
}

std::optional<std::string> PrepareProgramHome(ProgramHome& home, DosFileSystem& fs, std::string_view program_label,
                                              bool read_only_will_do) {
    const std::string label(program_label);
    if (home.host_dir.empty()) return std::string("no home directory: neither MRV_HOME nor HOME is set");
    // With read_only_will_do, only read access is asked for, so an existing home this user cannot
    // write in is still accepted.
    const WritableDir dir = MakeWritableDir(home.host_dir, read_only_will_do ? DirAccess::Read : DirAccess::Write);
    if (dir.error) return "the home directory " + *dir.error + "; set MRV_HOME to a directory this user may write";
    if (dir.made) {
        std::fprintf(stderr, "%s: made the home directory %s for the configuration, lists and logs\n", label.c_str(),
                     home.host_dir.c_str());
    }
    // The DOS name is looked up again because the directory may only just have been made, and one
    // that is not there has no DOS name.
    NameInDos(home, fs);
    if (home.HomeDir.empty()) return "the home directory " + home.host_dir + " has no DOS name (MRV_DRIVES)";
    return std::nullopt;
}

std::string ToolsHostDir() {
    if (const char* env = std::getenv("MRV_TOOLS"); env && *env) return env;
    return HostPathFromProgramDir(MRV_TOOLS_FROM_BIN);  // "../libexec/morvante", set by the build
}

std::string ToolSearchPath(DosFileSystem& fs) {
    const std::string tools = ToolsHostDir();
    std::string path = GetDosEnvironment(fs, "PATH").value_or("");
    if (!tools.empty()) {
        // The tools directory goes first, so a personality is found before a like-named program on
        // PATH; a tools directory without a DOS name is left out.
        if (auto dos = fs.dos_path_of_host(tools)) path = path.empty() ? *dos : *dos + ";" + path;
    }
    return path;
}

std::string PortableProgramName(DosFileSystem& fs, std::string_view dos_path) {
    const std::string tools_host = ToolsHostDir();
    auto tools = tools_host.empty() ? Result<std::string>(DosError::PathNotFound) : fs.dos_path_of_host(tools_host);
    if (!tools) return std::string(dos_path);
    auto full = fs.absolute(dos_path);
    if (!full) return std::string(dos_path);
    const DosPathParts parts = SplitDosPath(full->text());
    if (UpperCase(parts.dir) != UpperCase(AddBackslash(*tools)) || parts.name.empty()) return std::string(dos_path);
    // The personalities are Linux programs without an extension; the DOS
    // name they stand for is the program name of the built-in rows.
    return UpperCase(parts.name) + (parts.ext.empty() ? std::string(".EXE") : UpperCase(parts.ext));
}

std::string InstalledProgramPath(DosFileSystem& fs, std::string_view name) {
    // A name with a backslash, slash or colon already names a location and is not searched for.
    if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos) return std::string(name);
    auto found = FindProgram(fs, name, ToolSearchPath(fs));
    return found ? *found : std::string(name);
}

}  // namespace mrv
