#pragma once

#include "checker/screens/screen_setup.h"
#include "checker/state/run_state.h"

namespace mrv {

// What the screens count of the archive on the disk picture: the verdict
// the upload holds now, and the uploads the run has done so far.
inline ShownArchive ShownArchiveOf(const Upload& upload, const RunState& run) {
    return ShownArchive{.infected = upload.verdict.infected(), .bad = upload.verdict.judged_bad(), .done = run.ProcessedCount};
}
inline ShownArchive ShownArchiveOf(const RunState& run) { return ShownArchiveOf(run.upload, run); }

}  // namespace mrv
