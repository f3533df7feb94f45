#pragma once

#include "checker/state/upload.h"

namespace mrv {

// What becomes of a checked upload, and what the file doors learn of it.

// Renames a bad or infected upload (.BAD, .VIR) or moves it to BadDir or
// VirDir; an infected one may log the caller out or restart the machine.
void P_B_ARC(const Upload& upload);
// An accepted upload in an Eft door run: the empty file "GOOD".
void EFT_GOOD();
// Eft's EXITINFO.EFT: the upload's (new) name, and a generated description.
void UPD_EX_EFT(const Upload& upload);
// Xfd's exit files for a converted archive: <name>.XS1 (the old size) and a
// record appended to FILEDOOR.XS2 (old and new name).
void UPD_EX_XFD(const Upload& upload);

}  // namespace mrv
