#pragma once

#include "checker/services/run_end.h"

namespace mrv {

// The base mode over a SuperBBS 1.16 board: the file areas listed in
// FLSEARCH.BBS in the board directory (environment variable SBBS), each
// with its FILES.BBS. Gives back how the run ends (exit code 2 without FLSEARCH.BBS).
[[nodiscard]] RunEnd DOSBBS();

}  // namespace mrv
