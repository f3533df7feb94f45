#pragma once

#include "checker/services/run_end.h"

namespace mrv {

// The base mode over an Ezycom 1.02 board (environment variable EZY): every
// selected area's binary file list is walked, each archive not yet marked
// as checked is checked (NormalCvt), and its list record gets the check
// mark, the name after a conversion, the new size and a generated
// description; FFIDX.EZY learns a new extension. Records are written in
// place, inside their bounds, under the file's exclusive share lock, and
// only when they still hold what was read. Gives back how the run ends: a
// cancel read during the walk, or 1 without the variable, 3 when the board's
// files are missing or damaged, an area list could not be read or updated,
// or an archive was not checked, else 0.
[[nodiscard]] RunEnd DO_EZY();

// A conversion that a base-mode run over this board left unfinished: the
// unchecked record that still names the upload (the upload's dir + name + old_ext)
// gets the check mark, the new name (the upload's ext) and size, and FFIDX.EZY the new
// extension, as the run would have written them. False when the list could
// not be written.
bool EzyFinishLeftEntry();

}  // namespace mrv
