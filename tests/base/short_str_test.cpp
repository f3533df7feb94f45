#include "base/short_str.h"

#include <gtest/gtest.h>

namespace mrv {
namespace {

TEST(ShortStr, AssignCutsToCapacityAndKeepsTail) {
    ShortStr<5> s("ABCDEFG");
    EXPECT_EQ(s.view(), "ABCDE");
    s.assign("XY");
    EXPECT_EQ(s.view(), "XY");
    // The tail keeps the old bytes, as a fixed field in a record does.
    EXPECT_EQ(s.raw()[0], 2);
    EXPECT_EQ(s.raw()[3], 'C');
}

TEST(ShortStr, LengthByteAboveCapacityIsKeptButNotFollowed) {
    std::array<std::uint8_t, 4> field{200, 'a', 'b', 'c'};
    ShortStr<3> s;
    s.set_raw(field);
    EXPECT_EQ(s.stored_length(), 200);
    EXPECT_EQ(s.view(), "abc");
    EXPECT_EQ(s.raw()[0], 200);  // written back unchanged
}

}  // namespace
}  // namespace mrv
