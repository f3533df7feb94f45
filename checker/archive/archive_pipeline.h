#pragma once

#include <cstdint>
#include <string>

#include "checker/services/run_end.h"
#include "checker/state/upload.h"
#include "config/packer_entry.h"

namespace mrv {

// The working state of one archive check.
struct CheckState {
    PackerEntry Pk;           // the archive's packer row
    bool NeedUnpack = false;  // the archive goes through the work directory
    bool ExtChanged = false;  // cut out of a self-extracting file under its packer's extension
    bool Converted = false;   // packed anew with the conversion packer
    bool Staged = false;      // the new archive waits in the stage to take its place
    bool UnwDone = false;     // unwanted files need no deleting inside the archive
    bool InsDone = false;     // the insert file needs no adding to the archive
    bool Reported = false;    // a nested archive wrote its own log lines
    bool InnerLines = false;  // the upload's line was ended for the lines of its inner archives
    bool LowRes = false;      // the archive's single picture is below the minimum
    bool VorDone = false;     // the conversion is recorded for the "/B" run
    bool Cancel = false;      // cancel during the nested-archive check
    std::uint8_t Depth = 1;
    std::uint16_t ExitCode = 0;
    std::uint16_t DosErr = 0;
    PackerEntry NestPk;       // the row of the inner archive being unpacked
};

// Checks one file (the full path of the upload's dir + name + ext): the row
// by extension, then the archive check, the program scan or "nothing for
// me". The upload's verdict and facts are set on return. A cancel key read
// before or after the check, or a stop asked while waiting for the
// directory, is the run's end, handed back.
[[nodiscard]] MaybeRunEnd NormalCvt(Upload& upload, const std::string& path);

// Checks one archive with its packer row; path is the archive on entry and
// its final path on return.
void CHKFILE(const PackerEntry& row, Upload& upload, std::string& path);

// Makes the work directory exist, empty and current on the temp drive.
void PrepareWorkDir();
// The work directory (TmpDrive + TmpDirName).
std::string WorkDirPath();
// Removes the work directory with everything in it and returns to the
// start drive and directory.
void CleanWorkDir();
// The outcome for a file no check claims.
void NothingForMe(Upload& upload);
// The alarm for a bad or infected archive: tones (as the bell) and lamps.
void Alarm();

}  // namespace mrv
