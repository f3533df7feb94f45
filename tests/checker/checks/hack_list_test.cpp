// Splitting the lines of the hack list and the flags that refuse an upload
// (the whole check runs through morvante in content_run_test.cpp).
#include "checker/checks/hack_list.h"

#include <gtest/gtest.h>

#include "checker/state/run_state.h"

namespace mrv {
namespace {

TEST(HackList, LinesSplitIntoNameAndFlags) {
    const struct {
        const char* line;
        bool comment;
        const char* name;
        const char* flags;
    } cases[] = {
        {";TEST", true, "", ""},
        {"test", false, "TEST", ""},
        {"TEST,", false, "TEST", ""},
        {"Test,xx", false, "TEST", "XX"},
        {"TEST,old release,XX", false, "TEST", "XX"},
        {"TEST,a,b,c", false, "TEST", "B,C"},
        {"TEST ,XX", false, "TEST ", "XX"},  // blanks count
        {"", false, "", ""},
        {" ;TEST", false, " ;TEST", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = ParseHackLine(c.line);
        ASSERT_EQ(parsed.has_value(), !c.comment);
        if (!parsed) continue;
        EXPECT_EQ(parsed->name, c.name);
        EXPECT_EQ(parsed->flags, c.flags);
    }
}

TEST(HackList, EmptyFlagsOrARefusedFlagRejects) {
    Checker() = CheckerContext{};
    EXPECT_TRUE(HackFlagRejected(""));  // with all ten flags empty, only lines without flags refuse
    EXPECT_FALSE(HackFlagRejected("XX"));
    Checker().config.cfg.HackFlags[9] = "XX";
    EXPECT_TRUE(HackFlagRejected("XX"));
    EXPECT_FALSE(HackFlagRejected("X"));
    EXPECT_FALSE(HackFlagRejected("XXX"));
    Checker() = CheckerContext{};
}

}  // namespace
}  // namespace mrv
