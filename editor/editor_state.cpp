/*
 * Loads the editor's configuration and turns configuration paths into the names that messages and
 * the settings box show. LoadEditorConfig fills the ConfigState in a fixed order: home directory,
 * default file name, packer table, scanner lookup, then the record itself. Only when that read
 * succeeds does it set the shown name and clear the change flag.
 */
#include "editor/editor_state.h"

#include "base/dos_path_text.h"
#include "config/board_files.h"
#include "config/program_home.h"
#include "config/read_config.h"
#include "platform/dos_filesystem.h"

namespace mrv {

bool LoadEditorConfig(EditorState& state, std::string_view cfg_name, bool interactive, MissingFile missing) {
    ConfigState& config = state.config;
    DosFileSystem& fs = Dos();
    const ProgramHome home = LocateProgramHome(fs, "MRVCFG");
    config.HomeDir = home.HomeDir;
    config.ProgramName = home.ProgramName;
    config.CfgFileName = config.HomeDir + "MORVANTE.CFG";
    // A packer table that cannot be read is replaced with built-in rows, so the load carries on.
    if (!ReadPackers(config.packers, config.HomeDir, fs)) config.packers = BuildDefaultPackers();
    FindScanner(config, fs);
    const std::string name = cfg_name.empty() ? config.CfgFileName : std::string(cfg_name);
    // READCONFIG keeps the built-in record without a word when the file it
    // is asked for is the one already named and absent.
    if (missing == MissingFile::StartsFromDefaults) config.CfgFileName = ResolveConfigName(name, config.HomeDir).path;
    if (!READCONFIG(config, name, interactive)) return false;
    // The shown name is taken from config.CfgFileName as it stands after READCONFIG, not from the
    // name that was asked for.
    state.CfgName = CfgNameOf(config.CfgFileName);
    // A freshly loaded record counts as unchanged.
    state.CfgChanged = false;
    return true;
}

std::optional<std::string> CfgArgumentToDos(std::string_view arg) {
    // Text without '/' is passed through unchanged, DOS paths included.
    if (arg.find('/') == std::string_view::npos) return std::string(arg);
    auto dos = Dos().dos_path_of_host(arg);
    if (!dos) return std::nullopt;
    return *dos;
}

std::string CfgNameOf(std::string_view cfg_path) { return SplitDosPath(cfg_path).name; }

std::string CfgFileNameOf(std::string_view cfg_path) {
    const DosPathParts parts = SplitDosPath(cfg_path);
    return parts.name + parts.ext;
}

}  // namespace mrv
