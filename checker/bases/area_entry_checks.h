#pragma once

#include <string_view>

namespace mrv {

// A name a board's list gives for a file of its area is only ever a file
// name: no drive, no directory step, no wildcard. Empty names are refused.
bool IsPlainFileName(std::string_view name, std::string_view ext);

// A base-mode run that looked at no area at all: most likely the area file
// is missing or selects none of the board's areas, and a nightly job must
// see that. Says so on the screen and in the log (area_file is the board's
// area list, FILES.EZY for example); the caller ends the run "not checked".
void TellNoAreaSelected(std::string_view area_file);

}  // namespace mrv
