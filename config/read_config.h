#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "config/config_state.h"

namespace mrv {

// The file READCONFIG reads for a name: an empty directory becomes HomeDir,
// the name is upper-cased and cut to 8 characters, a missing extension
// becomes ".CFG" (a given one is upper-cased). base_name is directory + name,
// the stem of the area file.
struct ConfigFileName {
    std::string path;
    std::string base_name;
};
ConfigFileName ResolveConfigName(std::string_view name, std::string_view home_dir);

// Reads the configuration file into state.cfg, then the area file of the same
// base name. False for a file of the wrong size (nothing else done), a read
// that fails, or a named file that is missing; a missing default file (the
// name equals the CfgFileName held) keeps the defaults and is true.
// Messages go to a message box only when interactive.
bool READCONFIG(ConfigState& state, std::string_view name, bool interactive);

// Writes the record as the whole configuration file: a temp file beside it
// is written and committed to the disk, then renamed over the old file, so a
// crash or a full disk leaves the old file or the new one, never a torn one.
// On an error the temp file is removed and the old file stays. A scanner
// path into the directory of our own tools is stored by its program name
// (PortableProgramName).
Status WriteConfig(const CfgRecord& record, std::string_view path);

}  // namespace mrv
