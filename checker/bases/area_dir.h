#pragma once

#include <string>
#include <string_view>

namespace mrv {

// The area's directory from its record: relative to the board directory
// unless it has a drive or starts with a backslash (then on the current
// drive), with a trailing backslash.
std::string FormAreaDir(std::string_view dir, std::string_view bbs_dir, char current_drive);

}  // namespace mrv
