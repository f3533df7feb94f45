#pragma once

namespace mrv {

// Base modes over WME and Ezycom write an upload's entry in the board's own
// list after its check (the FILES.BBS lists and the RA 2.00 database learn a
// conversion inside it): their conversion's note stays until that entry is
// written, so that a run that ends before leaves the work to the next run.
bool DriverWritesEntry();

// Writes the board's own entry of the upload (the upload's dir + name + old_ext, now
// the upload's ext) as the base driver would have written it; false when it could not.
using LeftEntryWriter = bool (*)();

// The base driver that writes the entries of its board hands its writer down
// at start, before a conversion a run left is finished.
void SetLeftEntryWriter(LeftEntryWriter writer);

// Finishing a conversion a run left: the board's own entry of the upload is
// written by the driver's writer. False when it could not be written, or
// when the board needs its entry and no driver handed a writer down.
bool FinishLeftEntry();

}  // namespace mrv
