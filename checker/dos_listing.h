#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// A directory-style listing of what a name (DOS path, wildcard or host path)
// stands for in the checker's DOS view: one CP437 line per entry with its
// DOS name, size, date, time and attributes. An error line when nothing is
// found.
std::vector<std::string> ListDosView(std::string_view name);

}  // namespace mrv
