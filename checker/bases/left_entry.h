#pragma once

namespace mrv {

// Base modes over WME and Ezycom write an upload's entry in the board's own
// list after its check (the FILES.BBS lists and the RA 2.00 database learn a
// conversion inside it): their conversion's note stays until that entry is
// written, so that a run that ends before leaves the work to the next run.
bool DriverWritesEntry();

// Finishing a conversion a run left: the board's own entry of the upload
// (ArcDir + ArcName + OldExt, now ArcExt) is written as that run's driver
// would have written it. False when it could not be written.
bool FinishLeftEntry();

}  // namespace mrv
