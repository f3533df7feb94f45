#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "checker/state/run_state.h"

namespace mrv {

// The parameters the checker works with, from the program's arguments
// (without the program path). A Linux caller may name archives by host path;
// those become DOS paths here, so that no host path is ever read as an
// option ("/bbs/base/foo.zip" is not "/BASE"):
//  - "/C:", "/T:", "/N:", "/P:" forms are options (a host path after "/C:"
//    is turned into its DOS name);
//  - a text starting with "/" that holds a second "/" is a host path;
//  - any other text starting with "/" is an option;
//  - a text with a "/" elsewhere ("up/foo.zip", "./foo.zip") is a host path
//    relative to the current directory, and so is a name DOS cannot read
//    ("My Upload.zip") when such a host file exists;
//  - everything else is DOS text (a DOS path or wildcard, relative to the
//    current DOS directory, which starts as the host's current directory).
// A host path's last part may be a wildcard ("/srv/up/*.zip"); a trailing
// "/" is kept as a trailing backslash. DOS text and everything after "/U"
// (kept as typed otherwise) are turned from the user's encoding into CP437.
std::vector<std::string> DosParameters(const std::vector<std::string>& args);

// "/?", "-h", "--help" and "--version", anywhere on the command line before
// "/U".
enum class LinuxRequest { None, Help, Version };
LinuxRequest FindLinuxRequest(const std::vector<std::string>& args);

// "/C:", "/T:", "/N:" and "/P:" with their value (upper-cased text).
bool IsFixedForm(std::string_view upper);
// A parameter that asks for base mode: it begins "/B" and holds "/BASE".
bool IsBaseOption(std::string_view upper);

// Reads the options of run.params into the run state and the configuration
// state (CfgFileName, the debug file, QuickDelete). Unknown parameters,
// the archive among them, are left alone.
void ParseOptions(RunState& run, ConfigState& config);

// The run mode from the first parameter, unless "/BASE" already chose it.
void SetRunMode(RunState& run);

// The usage text, on the screen.
void ShowUsage();

}  // namespace mrv
