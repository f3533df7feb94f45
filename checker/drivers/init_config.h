#pragma once

namespace mrv {

// The start-up steps that read the configuration: the program's home, the
// packer table, the scanner lookup, the options, the unwanted-CRC list, the
// per-node names, the configuration record (exit code 2 when it cannot be
// read) with the command-line overrides, and the dummy-description list.
void InitConfig();

// Opens the log for the run and writes its head; a log that cannot be
// written ends the program with code 0.
void OPENLOG();

// Logs the uploader, and unless in "/B" mode checks that the temp drive
// exists and completes the packer program paths.
void CheckTmpDrive();

}  // namespace mrv
