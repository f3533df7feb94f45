#pragma once

namespace mrv::exit_code {

// The checker's exit codes: a board's upload hook tells the outcomes apart
// by these alone. Bad and Cancelled share 1; a bad or infected upload gives
// 1 only in a run over one archive (<archive> or /A), or in any run when it
// could not be put out of the callers' reach.
constexpr int kDone = 0;         // checked and good; also nothing to do, the usage asked for
constexpr int kBad = 1;          // a single upload bad or infected, or the run cancelled
constexpr int kConfig = 2;       // the configuration (/C:, MRV_DRIVES, the home directory, the log) unusable
constexpr int kNotChecked = 3;   // an upload could not be checked, or a run-time error
constexpr int kUsage = 64;       // called wrongly (BSD's EX_USAGE): nothing was touched

}  // namespace mrv::exit_code
