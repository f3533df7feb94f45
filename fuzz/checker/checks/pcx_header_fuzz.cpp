// The PCX header reader over any bytes, and the minimum test over what it
// describes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "checker/checks/picture_headers.h"
#include "checker/checks/picture_minimums.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string description = mrv::PcxDescriptionOf(std::span<const std::uint8_t>(data, size));
    (void)mrv::PcxTooLow(description);
    return 0;
}
