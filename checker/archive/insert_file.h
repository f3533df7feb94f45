#pragma once

#include <string_view>

#include "checker/archive/archive_pipeline.h"
#include "checker/state/upload.h"

namespace mrv {

// The sysop's own advertisement (InsertFile, with AddInsert on) goes into
// every archive that is packed anew: copied into its work directory dir
// (with trailing backslash) under its own name, with the current date, and
// c.InsDone set so that the packer does not add it once more. Nothing
// happens when the archive will not be packed anew (it is already in the
// target format and its row does not repack it, or it is sealed and its
// row keeps sealed archives), when there is no conversion packer, or when
// the archive is password protected. An insert file that cannot be copied
// is reported on the message line and in the log; the archive is packed
// without it.
void INSERTINDIR(const Upload& upload, std::string_view dir, CheckState& c);

}  // namespace mrv
