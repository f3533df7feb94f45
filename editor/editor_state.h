#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_state.h"

namespace mrv {

// What the editor works on: one configuration record in memory with the
// packer table and side lists read beside it, and whether it changed since
// it was loaded or saved. Nothing reaches a file until the user saves.
struct EditorState {
    ConfigState config;
    bool CfgChanged = false;
    std::string CfgName = "MORVANTE";  // base name of the configuration file, shown in the settings box
};

// The editor's start-up reading of the configuration, as the checker's:
// HomeDir and the default name HomeDir + "MORVANTE.CFG", the packer table
// (built-in rows when MORVANTE.PKI is damaged), the scanner lookup for the
// built-in record, then the configuration file (cfg_name, or the default
// file when empty). A missing default file leaves the built-in record; a
// missing named file is refused unless it may be new (a file "--set"
// creates). False when the file cannot be read (reported through the
// configuration messages, as message boxes when interactive).
enum class MissingFile { Refused, StartsFromDefaults };
bool LoadEditorConfig(EditorState& state, std::string_view cfg_name, bool interactive,
                      MissingFile missing = MissingFile::Refused);

// A file name given on the Linux command line as DOS text: host paths (with
// a "/") become their DOS names. Nothing when a host path has no DOS name.
std::optional<std::string> CfgArgumentToDos(std::string_view arg);

// The base name of a configuration path: "C:\MRV\NODE2.CFG" -> "NODE2".
std::string CfgNameOf(std::string_view cfg_path);
// Its file name, as messages name it: "NODE2.CFG".
std::string CfgFileNameOf(std::string_view cfg_path);

}  // namespace mrv
