#pragma once

namespace mrv {

// The base mode over a SuperBBS 1.16 board: the file areas listed in
// FLSEARCH.BBS in the board directory (environment variable SBBS), each
// with its FILES.BBS. Ends the run (exit code 2 without FLSEARCH.BBS).
[[noreturn]] void DOSBBS();

}  // namespace mrv
