#pragma once

#include <cstdint>
#include <string_view>

namespace mrv {

// Appends bytes to a text file with one open-append-close, creating the file
// when it is missing. Another node appending at the same moment holds the
// file only for its own write, so an "access denied" open is tried again for
// a short while before it counts. Returns the DOS error code of the open (0
// when the bytes were written); a failed write or close is a run-time error.
std::uint16_t AppendToFile(std::string_view dos_path, std::string_view bytes);

}  // namespace mrv
