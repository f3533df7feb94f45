#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace mrv {

// Writes a whole file crash-safe: the bytes go to a temp file beside it
// (its name with the extension ".$$$"), every write checked and committed to disk,
// then the temp file replaces the file in one rename. On any failure the
// temp file is removed and the old file is left exactly as it was.
Status ReplaceFileContents(std::string_view dos_path, std::span<const std::uint8_t> bytes);

// The temp file ReplaceFileContents writes first.
std::string TempNameBeside(std::string_view dos_path);

}  // namespace mrv
