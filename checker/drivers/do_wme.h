#pragma once

#include "checker/services/run_end.h"

namespace mrv {

// The base mode over a WME 1.00 board (environment variable WME): areas 1
// to 200 of FILEAREA.BBS, each with its binary list FILEAREA.n in the board
// directory. Every selected area whose list changed since the last run is
// read entry by entry; each archive that exists and that the directory's
// MV-UAC.DAT does not know yet is checked (NormalCvt) and recorded, and its
// entry gets the name after a conversion, a generated description, or the
// description found inside the archive. Gives back how the run ends: a
// cancel read during the walk, or 1 without the variable, 3 when
// FILEAREA.BBS is missing or damaged, no area is selected, a list could not
// be read or updated, or an archive was not checked, else 0.
[[nodiscard]] RunEnd DoWme();

// A conversion that a base-mode run over this board left unfinished: the
// entry that still names the upload (the upload's dir + name + old_ext) in a list of
// an area of the upload's dir gets the new name (the upload's ext) and the description found in
// the archive, as the run would have written it. False when the list could
// not be written.
bool WmeFinishLeftEntry();

}  // namespace mrv
