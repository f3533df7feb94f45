#pragma once

#include <cstddef>

#include "formats/archive_listing.h"

namespace mrv::formats {

// True when a whole, valid LHA header ("-lh5-", "-lz4-", "-pm0-" ...) with
// its member's data starts at `at`.
bool IsLzhHeaderAt(Bytes file, std::size_t at);

}  // namespace mrv::formats
