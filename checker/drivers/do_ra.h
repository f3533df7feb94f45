#pragma once

namespace mrv {

// The base mode over a RemoteAccess 1.11 board: the file areas listed in
// FILES.RA in the board directory (environment variable RA), each with its
// FILES.BBS. Ends the run (exit code 1 without FILES.RA).
[[noreturn]] void DORA();

}  // namespace mrv
