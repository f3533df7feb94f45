#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace mrv {

// The NUL-terminated text fields of records written by C programs. Such a
// field's text is every byte from its offset up to the first NUL. The NUL
// must come within 255 bytes of the field's start and before the end of the
// record; when it does not (a damaged or foreign record), the field reads as
// empty. The text may run on into the bytes of the fields behind it, as the
// program that wrote it would read it.
inline constexpr std::size_t kCStringWindow = 255;

std::string_view CStringField(std::span<const std::uint8_t> record, std::size_t offset);

// Writes text and its NUL at offset, cut so that text and NUL stay inside
// the `width` bytes of the field (and the record). The bytes behind the NUL
// keep their values. False (nothing written) when not even the NUL fits.
bool PutCStringField(std::span<std::uint8_t> record, std::size_t offset, std::size_t width, std::string_view text);

}  // namespace mrv
