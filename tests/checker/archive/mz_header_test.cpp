// The program header of a self-extracting upload: where its image ends.
#include "checker/archive/mz_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace mrv {
namespace {

std::vector<std::uint8_t> Header(std::uint16_t last_page_bytes, std::uint16_t pages) {
    return {'M', 'Z', static_cast<std::uint8_t>(last_page_bytes & 0xFF), static_cast<std::uint8_t>(last_page_bytes >> 8),
            static_cast<std::uint8_t>(pages & 0xFF), static_cast<std::uint8_t>(pages >> 8)};
}

TEST(MzHeader, TheImageEndsWhereThePageCountsSay) {
    const struct {
        std::uint16_t last, pages;
        std::uint32_t image_end;
    } cases[] = {
        {0, 4, 2048},         // the last page full
        {100, 4, 1636},       // 3 full pages and 100 bytes
        {0x1F0, 300, 153584}, // beyond 64 KiB: 299 x 512 + 496
        {0, 0xFFFF, 0xFFFF * 512u},
        {5, 0, 0xFFFFFE05u},  // no pages: DOS's 32-bit arithmetic, far behind any file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.last) + "/" + std::to_string(c.pages));
        const auto h = MzHeader::Decode(Header(c.last, c.pages));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->ImageEnd(), c.image_end);
    }
}

TEST(MzHeader, SixBytesAreNeededAndTheSignatureIsNotRequired) {
    auto bytes = Header(100, 4);
    bytes.pop_back();
    EXPECT_FALSE(MzHeader::Decode(bytes));
    bytes = Header(100, 4);
    bytes[0] = 'Z';
    bytes[1] = 'M';
    ASSERT_TRUE(MzHeader::Decode(bytes));
    EXPECT_EQ(MzHeader::Decode(bytes)->signature[0], 'Z');
}

}  // namespace
}  // namespace mrv
