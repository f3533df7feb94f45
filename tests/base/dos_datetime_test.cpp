/*
 * Tests packing a DosDateTime into 32 bits, with the date word high and the time word low, and
 * unpacking it again. It also covers two-second resolution and years clamped to the 1980 to 2107
 * range.
 */
#include "base/dos_datetime.h"

#include <gtest/gtest.h>

namespace mrv {
namespace {

TEST(DosDateTime, PacksWithDateInHighWord) {
    struct Case {
        DosDateTime dt;
        std::uint32_t packed;
    };
    const Case cases[] = {
        {{1980, 1, 1, 0, 0, 0}, 0x00210000},
        {{1994, 10, 23, 18, 45, 30}, ((14u << 9 | 10u << 5 | 23u) << 16) | (18u << 11 | 45u << 5 | 15u)},
        {{2107, 12, 31, 23, 59, 58}, 0xFF9FBF7D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt.year);
        EXPECT_EQ(PackDosDateTime(c.dt), c.packed);
        EXPECT_EQ(UnpackDosDateTime(c.packed), c.dt);
    }
}

TEST(DosDateTime, RoundsOddSecondsDownAndClampsYears) {
    EXPECT_EQ(UnpackDosDateTime(PackDosDateTime({2000, 5, 6, 7, 8, 59})).second, 58);
    EXPECT_EQ(UnpackDosDateTime(PackDosDateTime({1970, 5, 6, 7, 8, 9})), (DosDateTime{1980, 1, 1, 0, 0, 0}));
    EXPECT_EQ(UnpackDosDateTime(PackDosDateTime({2200, 5, 6, 7, 8, 9})), (DosDateTime{2107, 12, 31, 23, 59, 58}));
    EXPECT_EQ(DosDateWord(0x12345678), 0x1234);
    EXPECT_EQ(DosTimeWord(0x12345678), 0x5678);
}

}  // namespace
}  // namespace mrv
