#pragma once

#include "config/config_state.h"

namespace mrv {

// Reads the files a run starts from, in start-up order: the colour table,
// the packer table (the built-in one when MORVANTE.PKI is damaged), the
// scanner lookup, the unwanted-CRC list, the configuration record with its
// area file, the dummy-description list, and the program paths of the
// packers. False when the configuration record cannot be read.
bool ReadStartupFiles(ConfigState& state);

}  // namespace mrv
