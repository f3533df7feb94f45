#pragma once

#include <string>
#include <string_view>

#include "checker/state/run_state.h"

namespace mrv {

// What the check of the upload just done found, in the words of the log.
std::string VerdictText(const Upload& upload);

// A DOS path as the result line shows it: the host path where the drives
// map it (an existing file with its host spelling), in UTF-8.
std::string ShownPath(const std::string& dos_path);

// The result line of the file just checked: its path as found (ShownPath
// taken before the check), the verdict, and where it is now ("-" when it is
// nowhere): "/srv/up/foo.arj: No problems detected -> /srv/up/FOO.ZIP".
// Control characters in the names are shown as "?" (TerminalSafe).
std::string ResultLine(const std::string& shown_as_found, const Upload& upload, const ConfigState& config);

// UTF-8 text as a terminal may show it: C0, DEL and C1 controls (also as
// UTF-8) and bytes of no well-formed sequence become "?".
std::string TerminalSafe(std::string_view text);

// Hands that line to the screen, which puts it on standard output when no
// terminal shows the run, so that an upload processor's log tells what
// happened to each upload.
void ReportArchiveResult(const std::string& shown_as_found, const Upload& upload);

}  // namespace mrv
