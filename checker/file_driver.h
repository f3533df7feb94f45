#pragma once

#include <string>

namespace mrv {

// The driver for archives named on the command line. This build serves the
// single-archive run (OneFile); the "/A" run, wildcards and the check
// database come with the work on the check database and FILES.BBS. Ends the
// run through ENDELOG.
[[noreturn]] void DOFILE(const std::string& archive);

}  // namespace mrv
