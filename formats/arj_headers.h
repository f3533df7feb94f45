#pragma once

#include <cstdint>
#include <optional>

#include "formats/archive_listing.h"

namespace mrv::formats {

// ARJ main header flags.
namespace arj_flag {
constexpr std::uint8_t kGarbled = 0x01, kVolume = 0x04, kExtFile = 0x08, kSecured = 0x40;
}

// Where ARJ finds its main header: the first "60 EA" whose header size is
// plausible and whose header CRC is right (a self-extractor's program comes
// first). Nothing when the file holds none.
std::optional<std::size_t> FindArjMainHeader(Bytes file);

// True when a whole, valid ARJ main header starts at `at`.
bool IsArjMainHeaderAt(Bytes file, std::size_t at);

// The main header's flags (arj_flag), for telling a volume of a set.
std::optional<std::uint8_t> ArjArchiveFlags(Bytes file);

}  // namespace mrv::formats
