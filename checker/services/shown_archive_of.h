#pragma once

#include "checker/screens/screen_setup.h"
#include "checker/state/run_state.h"

namespace mrv {

// What the screens count of the archive on the disk picture: the verdict
// the run holds for it now, and the uploads done so far.
inline ShownArchive ShownArchiveOf(const RunState& run) {
    return ShownArchive{.infected = run.upload.verdict.infected(), .bad = run.upload.verdict.judged_bad(), .done = run.ProcessedCount};
}

}  // namespace mrv
