#pragma once

#include <array>
#include <string>

#include "checker/services/run_end.h"
#include "config/config_ra.h"
#include "config/packer_table.h"

namespace mrv {

// The base mode over a RemoteAccess 2.00 board (environment variable RA):
// every file area of FILES.RA that the board marks for upload checking
// (flag 80h), whatever its number, has its file database walked; every file
// listed there that exists and MV-UAC.DAT does not know yet is checked,
// converted to the area's archiver and entered anew in the database. Gives
// back how the run ends: a cancel read during the walk, or exit code 1
// without the variable or FILES.RA, 3 without a usable CONFIG.RA, when an
// area could not be read (a damaged database, a file held past the wait), an
// upload was not checked, or no area is marked; else 0.
[[nodiscard]] RunEnd DORA200();

// The packer row for each of the board's archivers 1 to 10: the row whose
// extension is the archiver's (a leading dot and case aside), 0 for none.
std::array<int, ConfigRaRecord::kArchivers> ArchiverMap(const ConfigRaRecord& config_ra, const PackerTable& packers);

// One name of an area's file database: sets the upload's name and ext (upper case)
// and turns the name into the archive's full path. True when it names a
// plain file of the upload's dir that exists and that MV-UAC.DAT does not list; a
// listed file missing on disk is logged.
bool RA200_CHKFRA(std::string& name, const std::string& area_name, bool& area_logged);

}  // namespace mrv
