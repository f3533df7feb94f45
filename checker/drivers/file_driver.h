#pragma once

#include <string>

#include "checker/services/run_end.h"

namespace mrv {

// The driver for archives named on the command line: one archive (OneFile,
// OneFileA) or every archive a wildcard matches (WildCard), with "/SUB" also
// in subdirectories; archives MV-UAC.DAT already lists are skipped (except
// in OneFile mode). Gives back how the run ends: 0 when the walk is done,
// 1 when a cancel key is read after an archive was checked, a cancel when one
// is read before the next entry or a stop is asked while waiting for a
// directory.
[[nodiscard]] RunEnd DOFILE(const std::string& archive);

// One directory level of the walk; the run's end when it ends there.
[[nodiscard]] MaybeRunEnd SUBSCANFILE(const std::string& path);

// The archive's description from its directory's description list, read
// under the directory's semaphore (a stop asked while waiting ends the run).
[[nodiscard]] MaybeRunEnd GetDesc();
// A copy of the description list (FILES.BAK) before conversions change it.
void SAVEFBBS();

// The "/B" run: finishes the conversions a "/A" run recorded in
// ARJDAT$$.<node> (the description list, the old archives), then deletes
// that list. The run then ends without the summary of a check run, or as
// one with "Nothing to do" when there is no such list.
[[nodiscard]] RunEnd BPass();

}  // namespace mrv
