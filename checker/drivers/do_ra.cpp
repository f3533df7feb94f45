/*
 * Describes the RemoteAccess 1.11 board to the shared FILES.BBS area walk and returns how that
 * walk ends the run.
 */
#include "checker/drivers/do_ra.h"

#include "checker/drivers/files_bbs_area.h"
#include "config/files_ra.h"

namespace mrv {

RunEnd DORA() {
    // A missing FILES.RA ends the run with code 1.
    static constexpr FilesBbsBoard kRemoteAccess{
        .driver = "DORA",
        .area_file = FilesRaRecord::kFileName,
        .read_areas = ReadFilesRa,
        .missing_area_file_code = 1,
        .status_name_width = std::string_view::npos,  // the whole name
        .full_stop = true,
    };
    return RunFilesBbsBoard(kRemoteAccess);
}

}  // namespace mrv
