/*
 * Reads to the end in 64 KiB blocks and appends each one; a zero-byte read ends the loop, and a
 * failed read returns its error.
 */
#include "common/files/read_rest.h"

#include <cstdint>
#include <vector>

namespace mrv {

Status ReadRest(DosFile& file, std::string& out) {
    std::vector<std::uint8_t> block(64 * 1024);
    for (;;) {
        auto got = file.read(block);
        if (!got) return got.error();
        if (*got == 0) return Ok();
        out.append(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*got));
    }
}

}  // namespace mrv
