/*
 * Describes the SuperBBS board to the shared FILES.BBS area walk, which reads the areas through
 * ReadFlSearchBbs and does all the checking.
 */
#include "checker/drivers/dos_bbs.h"

#include "checker/drivers/files_bbs_area.h"
#include "config/flsearch_bbs.h"

namespace mrv {

RunEnd DOSBBS() {
    // A missing area file ends the run with code 2; status lines show at most 30 characters of an
    // area name, and list-error messages end without a full stop.
    static constexpr FilesBbsBoard kSuperBbs{
        .driver = "DOSBBS",
        .area_file = FlSearchRecord::kFileName,
        .read_areas = ReadFlSearchBbs,
        .missing_area_file_code = 2,
        .status_name_width = 30,
        .full_stop = false,
    };
    return RunFilesBbsBoard(kSuperBbs);
}

}  // namespace mrv
