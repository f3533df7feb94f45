#pragma once

#include <string>
#include <string_view>

#include "checker/archive/archive_pipeline.h"
#include "checker/state/upload.h"

namespace mrv {

// The log lines of one upload. The upload's line opens when its check
// begins; the archives inside it each get a line of their own, indented
// under the upload's by their level, and the upload's verdict comes last,
// once, after them: an inner archive that turns out bad or infected makes
// the upload so, and the log must not read "No problems detected" first.
//
//   ► UP.ZIP...........................................Archives inside:
//     ► UP.ZIP\INNER.ZIP...............................No problems detected
//   ► UP.ZIP...........................................No problems detected

// Opens the line of an inner archive (display is its path below the
// upload, "\INNER.ZIP"); the first one ends the upload's open line.
void OpenInnerLine(const Upload& upload, CheckState& c, std::string_view display);

// Writes the upload's verdict: it completes the upload's line when no inner
// line came between, else it stands on a line of its own below them.
void FinishUploadLine(const Upload& upload, CheckState& c, std::string_view verdict);

}  // namespace mrv
