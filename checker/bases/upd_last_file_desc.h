#pragma once

#include <string_view>

#include "checker/state/upload.h"

namespace mrv {

// The entry of the archive just checked in its area's RemoteAccess 2.00 file
// database (BaseMode RA 2.00, every run mode): the new name after a
// conversion, the file's new size and date, and the description found in
// or made for the archive, appended to the area's TXT file. An archive the
// database does not list yet is appended, with a dummy description when it
// brings none. The area is the one whose FILES.RA directory is the upload's dir (in
// base mode the area being walked).
//
// The three files are held for the whole update; the text is appended
// first, then the header, then the index record, each committed to the
// disk, so that a run that ends at any point leaves at most a text nothing
// points to. False when the database could not take the entry (it is held
// past the wait, damaged, or a write failed): the upload is then marked not
// checked and the caller keeps it as it is. True also when there is no
// database to update (no board, no area for the directory: logged).
bool UpdLastFileDesc(const Upload& upload);

// Base mode: the area being walked, so that its archives are entered in
// its own database without a look into FILES.RA.
void SetRa200Area(std::string_view dos_dir, int area);

}  // namespace mrv
