#pragma once

#include "checker/services/run_end.h"

namespace mrv {

// The start-up steps that read the configuration: the program's home, the
// packer table, the scanner lookup, the options, the unwanted-CRC list, the
// per-node names, the configuration record (exit code 2 when it cannot be
// read) with the command-line overrides, and the dummy-description list.
// The run's end when the record cannot be read.
[[nodiscard]] MaybeRunEnd InitConfig();

// Opens the log for the run and writes its head; a log that cannot be
// written ends the run with code 2, without a summary (there is no log).
[[nodiscard]] MaybeRunEnd OPENLOG();

// Logs the uploader, and unless in "/B" mode checks that the temp drive
// exists and completes the packer program paths. A home directory or temp
// drive the run cannot use ends it with code 2.
[[nodiscard]] MaybeRunEnd CheckTmpDrive();

}  // namespace mrv
