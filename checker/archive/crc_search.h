#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "checker/state/upload.h"

namespace mrv {

// Unwanted files found by content: every file of an unpacked archive whose
// size and CRC-32 stand together in the unwanted-CRC list (MORVANTE.CRC,
// loaded at start as UnwantedCrcs) is recorded with ADD2UNW under its bare
// name, so that the removal by name takes it out. A file's CRC is computed
// only when the list holds an entry of its size, and then once.

// Searches dir (a directory with trailing backslash; empty: the current
// directory) and every directory below it. Nothing happens when
// RemoveUnwantedCrc is off, the archive is bad or infected, or MORVANTE.CRC
// is missing. The result is always 0.
std::uint16_t SearchCRC(const Upload& upload, std::string_view dir);

// A CRC-32 as the list writes it: eight upper-case hexadecimal digits.
std::string CrcText(std::uint32_t crc);

}  // namespace mrv
