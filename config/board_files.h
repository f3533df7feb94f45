#pragma once

#include <string_view>

#include "config/config_state.h"

namespace mrv {

class DosFileSystem;

// Reads home_dir + "MORVANTE.CLR" into the colour table. A missing file, or
// one shorter than a whole record, leaves the built-in colours.
void ReadColor(ColourTable& colours, std::string_view home_dir, DosFileSystem& fs);

// The environment variable that locates the board for a base mode: "RA",
// "RAFM", "SBBS", "EZY" or "WME" (the last matching bit wins).
std::string_view BbsVariableFor(std::uint8_t base_mode);

// Fills state.BbsDir from the board's environment variable (a host path in
// it is turned into its DOS name) and, for RA 2.00, state.FdbDir from
// CONFIG.RA. False, with a message box and a log line, when the variable is
// missing or empty.
bool FindBbsDir(ConfigState& state, DosFileSystem& fs);

// Completes an empty ScannerPath with "SCAN.EXE" found in the current
// directory or on the search path: our own scanner by its program name (see
// PortableProgramName), any other by its full path.
void FindScanner(ConfigState& state, DosFileSystem& fs);

}  // namespace mrv
