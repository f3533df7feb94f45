#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "checker/services/run_end.h"
#include "config/board_area_file.h"

namespace mrv {

// The base mode over a board whose file areas each keep a FILES.BBS list:
// SuperBBS 1.16 (areas from FLSEARCH.BBS) and RemoteAccess 1.11 (areas from
// FILES.RA) differ only in what this names.
struct FilesBbsBoard {
    const char* driver;                 // its debug name ("DOSBBS", "DORA")
    std::string_view area_file;         // in the board directory
    Result<BoardAreaFile> (*read_areas)(std::string_view dos_path, DosFileSystem& fs);
    int missing_area_file_code;         // exit code when the area file cannot be opened
    std::size_t status_name_width;      // characters of the area name on the status line
    bool full_stop;                     // the "No" and "access denied" texts end with "."
};

// Walks every selected area of the board: each area whose list changed since
// the last run is read, and every archive it lists that exists and that
// MV-UAC.DAT does not know yet is checked (NormalCvt) and recorded. An area
// whose list did not change costs a look at two file dates; an area with an
// archive that ended "not checked" is read again on the next run. Gives back
// how the run ends: a cancel read during the walk, or exit code 1 without
// the board's environment variable, the board's code without its area file,
// 3 when an archive was not checked, an area could not be read (a record cut
// short, a list that cannot be opened for another reason than its absence)
// or no area was selected, else 0.
[[nodiscard]] RunEnd RunFilesBbsBoard(const FilesBbsBoard& board);

// The line after an area's open-error line that names the area's number,
// so that the sysop finds its record.
void LogAreaNumber(int number);

// One FILES.BBS line: sets the upload's name and ext (upper case) and description
// line 1 of `base_desc`, and replaces the line by the archive's full path.
// True when the line names an archive that exists in the upload's dir and that
// MV-UAC.DAT does not list (the name is then taken from KnownNames). A name
// that is not a plain file name (a path, a wildcard) is never an archive;
// the upload's name and ext are then left empty.
bool CHK_FRA(std::string& line);

// The dates the fast new-scan compares: the list's when its area was opened,
// MV-UAC.DAT's where it exists.
struct NewScanDates {
    std::uint32_t list = 0;
    std::optional<std::uint32_t> dat;
};

// True when nothing is new: fast new-scan on and MV-UAC.DAT not older than
// the list (compared as signed packed dates). Remembers the list's date for
// UPD_DDATE, one unit earlier when the list may still change within its own
// date unit (so that such a change is not taken for old on the next run).
// A cancel key read here cancels the run totally: that end is given back.
[[nodiscard]] Result<bool, RunEnd> DAT_S_BBS(NewScanDates& dates);

}  // namespace mrv
