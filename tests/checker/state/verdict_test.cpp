/*
 * Tests Verdict, the record of one check's outcome. begin() opens a check; judge_bad,
 * judge_infected and mark_not_checked add findings; end() resolves kind() to the strongest one,
 * with infected over bad, bad over not checked, and not checked over good. Before end() the kind
 * is pending. The separate flags stay readable after end(), the first not-checked reason wins, and
 * begin() drops the reason but keeps a refusal, which only clear_bad and clear_refusal remove.
 */
#include "checker/state/verdict.h"

#include <gtest/gtest.h>

namespace mrv {
namespace {

// What was found during one check, in the order found.
struct Findings {
    const char* name;
    bool bad;
    bool infected;
    bool failed;  // a tool failed: "not checked"
    // kind is the result expected after end(); ends_not_checked is expected only when a tool
    // failure stands alone.
    VerdictKind kind;
    bool ends_not_checked;
};

TEST(Verdict, TheStrongestFindingIsTheVerdict) {
    const Findings cases[] = {
        {"nothing", false, false, false, VerdictKind::good, false},
        {"bad", true, false, false, VerdictKind::bad, false},
        {"infected", false, true, false, VerdictKind::infected, false},
        {"failed", false, false, true, VerdictKind::not_checked, true},
        {"bad and infected", true, true, false, VerdictKind::infected, false},
        {"bad, then failed", true, false, true, VerdictKind::bad, false},
        {"infected, then failed", false, true, true, VerdictKind::infected, false},
        {"all three", true, true, true, VerdictKind::infected, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Verdict v;
        v.begin();
        if (c.bad) v.judge_bad();
        if (c.infected) v.judge_infected();
        // The second argument is the own-line flag, which TheFirstReasonCounts checks.
        if (c.failed) v.mark_not_checked("scanner error 3", false);
        v.end();
        EXPECT_EQ(v.kind(), c.kind);
        // refused() follows bad or infected, whether or not a tool failed as well.
        EXPECT_EQ(v.refused(), c.bad || c.infected);
        EXPECT_EQ(v.ends_not_checked(), c.ends_not_checked);
        // The facts behind the strongest stay for the steps that read them.
        EXPECT_EQ(v.judged_bad(), c.bad);
        EXPECT_EQ(v.not_checked(), c.failed);
    }
}

TEST(Verdict, PendingWhileTheCheckRuns) {
    Verdict v;
    EXPECT_EQ(v.kind(), VerdictKind::pending);
    v.begin();
    EXPECT_TRUE(v.under_way());
    EXPECT_EQ(v.kind(), VerdictKind::pending);
    v.end();
    EXPECT_FALSE(v.under_way());
    EXPECT_EQ(v.kind(), VerdictKind::good);
}

TEST(Verdict, TheFirstReasonCounts) {
    Verdict v;
    v.begin();
    // An empty reason is accepted as the first mark and is stored as "unknown reason".
    EXPECT_TRUE(v.mark_not_checked("", true));
    // A later mark returns false and changes neither the reason nor the own-line flag.
    EXPECT_FALSE(v.mark_not_checked("scanner not found", false));
    EXPECT_EQ(v.reason(), "unknown reason");
    EXPECT_TRUE(v.reason_own_line());
}

TEST(Verdict, ANewCheckDropsTheReasonAndKeepsARefusalUntilCleared) {
    Verdict v;
    v.begin();
    v.judge_infected();
    v.judge_bad();
    v.mark_not_checked("scanner error 3", true);
    v.end();
    v.begin();
    EXPECT_FALSE(v.not_checked());
    EXPECT_FALSE(v.reason_own_line());
    // Right after begin() the kept refusal shows as infected, not pending.
    EXPECT_EQ(v.kind(), VerdictKind::infected);
    v.clear_bad();
    EXPECT_FALSE(v.judged_bad());
    EXPECT_TRUE(v.infected());
    v.clear_refusal();
    // With the refusal cleared and no end() yet, kind falls back to pending.
    EXPECT_EQ(v.kind(), VerdictKind::pending);
}

}  // namespace
}  // namespace mrv
