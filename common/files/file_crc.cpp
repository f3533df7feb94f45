#include "common/files/file_crc.h"

#include <vector>

#include <zlib.h>

#include "platform/dos_filesystem.h"

namespace mrv {

namespace {
constexpr std::size_t kBlockBytes = 256 * 1024;
}

// Streams the file through zlib's crc32 in 256 KiB blocks, returning the first open or read error.
Result<std::uint32_t> FileCrc(std::string_view dos_path) {
    auto file = Dos().open(dos_path, OpenMode::ReadOnly);
    if (!file) return file.error();
    std::vector<std::uint8_t> block(kBlockBytes);
    // crc32 with a null buffer gives the starting value, so an empty file yields 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        auto got = file->read(block);
        if (!got) return got.error();
        // A zero-byte read marks the end of the file.
        if (*got == 0) break;
        crc = crc32(crc, block.data(), static_cast<uInt>(*got));
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace mrv
