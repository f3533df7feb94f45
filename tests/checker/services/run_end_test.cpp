/*
 * Tests how a checker run ends: ENDELOG's exit code, the removal of this node's work files, the
 * return of a set-aside archive and the summary line in the log, plus CANCELLESC and the
 * signal-driven cancel flag. The fixture fills the shared Checker() state with a home directory,
 * node suffix "001" and a temporary directory name. Each end runs inside EXPECT_EXIT, so the
 * parent process can inspect the files and the log that the child leaves behind.
 */
#include "checker/services/run_end.h"

#include <csignal>

#include "checker/state/run_state.h"
#include "common/log/log_file.h"
#include "platform/fatal_signals.h"
#include "tests/support/checker_fixture.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// ENDELOG and its callers end the process: each case runs in a death
// test's child, and the log it leaves is read afterwards.
class EndOfRun : public test::WithChecker<test::TempDrives> {
protected:
    void SetUp() override {
        WithChecker::SetUp();
        GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this fixture's files
        Checker().config.HomeDir = "C:\\MRV\\";
        // The suffix decides which node's files belong to this run: in the cleanup test MRVDIZ.001
        // and MRVHK001.UNW are removed while MRVDIZ.002 stays.
        Checker().run.NodeSuffix = "001";
        Checker().run.TmpDirName = "\\MRV-TMP.001";
    }
};

TEST_F(EndOfRun, BadSingleUploadEndsWithOneWhateverTheCode) {
    // Each pair is a run mode and the exit code a bad upload must give. The single-file modes end
    // with 1 and the wildcard and base modes end with 0, although ENDELOG is passed 0 in every
    // case.
    const std::pair<std::uint8_t, int> cases[] = {{OneFile, 1}, {OneFileA, 1}, {WildCard, 0}, {Base, 0}};
    for (const auto& [mode, expected] : cases) {
        SCOPED_TRACE(mode);
        Checker().run.RunMode = mode;
        // The judgment is made in the parent, so each forked death-test child inherits it.
        Checker().run.upload.verdict.judge_bad();
        EXPECT_EXIT(ENDELOG(0), ::testing::ExitedWithCode(expected), "");
    }
    // Clearing bad before judging infected shows that an infected verdict on its own also forces
    // exit code 1 in OneFile mode.
    Checker().run.upload.verdict.clear_bad();
    Checker().run.upload.verdict.judge_infected();
    Checker().run.RunMode = OneFile;
    EXPECT_EXIT(ENDELOG(0), ::testing::ExitedWithCode(1), "");
}

TEST_F(EndOfRun, CleansWorkFilesAndPutsSetAsideArchiveBack) {
    write_host("c/mrv/MRVDIZ.001", "desc");
    write_host("c/mrv/MRVHK001.UNW", "names");
    write_host("c/mrv/MRVDIZ.002", "another node's");
    // FOO.001 is the archive set aside under the node suffix; the end renames it back to the
    // upload's own extension, FOO.ZIP.
    write_host("c/up/FOO.001", "archive");
    Checker().run.upload.dir = "C:\\UP\\";
    Checker().run.upload.name = "FOO";
    Checker().run.upload.ext = ".ZIP";
    Checker().run.ProcessedCount = 3;
    EXPECT_EXIT(ENDELOG(0), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(host_exists("c/mrv/MRVDIZ.001"));
    EXPECT_FALSE(host_exists("c/mrv/MRVHK001.UNW"));
    EXPECT_TRUE(host_exists("c/mrv/MRVDIZ.002"));
    EXPECT_EQ(read_host("c/up/FOO.ZIP"), "archive");
    // The summary reports ProcessedCount as it was given, 3.
    EXPECT_NE(read_host("c/mrv/TEST.LOG").find("\xFE 3 Files found and processed.\r\n\xFE "), std::string::npos);
}

TEST_F(EndOfRun, TotalCancelEmptiesWorkDirectoryAndCountsOneLess) {
    write_host("c/MRV-TMP.001/x.exe");
    write_host("c/MRV-TMP.001/sub/y.txt");
    // A read-only file inside the tree shows that the cancel removes protected files too.
    ASSERT_TRUE(Dos().set_attributes("C:\\MRV-TMP.001\\X.EXE", 0x01));
    // A total cancel logs one fewer than ProcessedCount: 2 becomes "1 Files found".
    Checker().run.ProcessedCount = 2;
    EXPECT_EXIT(CANCELLESC(true), ::testing::ExitedWithCode(1), "");
    EXPECT_FALSE(host_exists("c/MRV-TMP.001"));
    const std::string log = read_host("c/mrv/TEST.LOG");
    EXPECT_NE(log.find("\r\n! ===================== CANCELLED! ==================== !\r\n\xFE 1 Files found"),
              std::string::npos);
}

TEST_F(EndOfRun, SignalsCountAsTheCancelKey) {
    // Start from a cleared request, so a later true can only come from the signal.
    ClearCancelRequest();
    EXPECT_FALSE(EscPressed());
    InstallCancelSignals();
    // raise runs the handler before it returns, so the flag is already set on the next line.
    std::raise(SIGTERM);
    EXPECT_TRUE(EscPressed());
    ClearCancelRequest();
    // Put the three signals back to their defaults so the installed handlers do not reach other
    // tests in this process.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace mrv
