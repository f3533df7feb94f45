#pragma once

#include <string>
#include <string_view>

namespace mrv {

// Text typed in the user's shell (a DOS path or a name on the command line),
// in the encoding of the user's locale, as CP437: every character CP437 has
// becomes its byte. A character CP437 lacks, and bytes that are no character
// of the encoding (CP437 bytes handed on by a DOS-minded caller, say), stay
// as they are. A locale without its own encoding (C, POSIX) is read as
// UTF-8, the encoding terminals send today.
std::string LocaleTextToCp437(std::string_view text);

}  // namespace mrv
