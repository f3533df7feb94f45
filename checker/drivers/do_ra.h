#pragma once

#include "checker/services/run_end.h"

namespace mrv {

// The base mode over a RemoteAccess 1.11 board: the file areas listed in
// FILES.RA in the board directory (environment variable RA), each with its
// FILES.BBS. Gives back how the run ends (exit code 1 without FILES.RA).
[[nodiscard]] RunEnd DORA();

}  // namespace mrv
