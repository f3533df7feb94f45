#pragma once

#include <string>
#include <string_view>

namespace mrv {

// The text without the spaces it starts with (list lines and descriptions,
// where only spaces are blanks).
std::string TrimLeft(std::string_view text);

// The text without the spaces and tabs at either end (a line of a drop file
// another program wrote).
std::string_view TrimBlanks(std::string_view text);

}  // namespace mrv
