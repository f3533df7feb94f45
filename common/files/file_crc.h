#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace mrv {

// The CRC-32 (as ZIP and ARJ compute it) of a file's contents.
Result<std::uint32_t> FileCrc(std::string_view dos_path);

}  // namespace mrv
