#pragma once

// Header-only: small picture and module files made from the published
// header layouts (GIF87a/89a, ZSoft PCX, the 31-sample "M.K." module).

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/put_bytes.h"

namespace mrv::test {

// A GIF of one pixel's data behind the logical screen descriptor: the
// global colour table (when the flags ask for one) and the trailer.
inline std::string GifFile(std::string_view signature, std::uint16_t width, std::uint16_t height,
                           std::uint8_t flags, std::uint8_t aspect = 0) {
    std::string bytes(13, '\0');
    bytes.replace(0, 6, signature.substr(0, 6));
    PutU16(bytes, 6, width);
    PutU16(bytes, 8, height);
    bytes[10] = static_cast<char>(flags);
    bytes[12] = static_cast<char>(aspect);
    if (flags & 0x80) bytes.append(3u * (2u << (flags & 7u)), '\0');
    bytes += ';';
    return bytes;
}

// A PCX header (manufacturer 10, version 5, run-length encoding) and a few
// bytes of picture data.
inline std::string PcxFile(std::uint8_t planes, std::uint8_t bits, std::uint16_t xmin, std::uint16_t ymin,
                           std::uint16_t xmax, std::uint16_t ymax) {
    std::string bytes(128, '\0');
    bytes[0] = 10;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = static_cast<char>(bits);
    PutU16(bytes, 4, xmin);
    PutU16(bytes, 6, ymin);
    PutU16(bytes, 8, xmax);
    PutU16(bytes, 10, ymax);
    bytes[65] = static_cast<char>(planes);
    bytes += std::string(16, '\xC1');
    return bytes;
}

// A module of the given size (at least its header when it is to be one):
// the title (NULs behind it), the song length at 950, the signature at 1080.
inline std::string ModFile(std::string_view title, std::uint8_t song_length, std::string_view signature,
                           std::size_t size) {
    std::string bytes(std::max<std::size_t>(size, 1084), '\0');
    bytes.replace(0, std::min<std::size_t>(title.size(), 20), title.substr(0, 20));
    bytes[950] = static_cast<char>(song_length);
    bytes.replace(1080, 4, signature.substr(0, 4));
    bytes.resize(size);
    return bytes;
}

}  // namespace mrv::test
