// The module header reader over any bytes; the first four bytes, where there
// are enough, stand for the file size the description shows.
#include <cstddef>
#include <cstdint>
#include <span>

#include "checker/checks/picture_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t file_size = static_cast<std::uint32_t>(size);
    if (size >= 4) {
        file_size = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                    static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        data += 4;
        size -= 4;
    }
    (void)mrv::ModDescriptionOf(std::span<const std::uint8_t>(data, size), file_size);
    return 0;
}
