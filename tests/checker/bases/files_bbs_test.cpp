#include "checker/bases/files_bbs.h"

#include <chrono>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

#include "checker/state/run_state.h"
#include "common/log/log_file.h"
#include "config/packer_table.h"
#include "tests/support/checker_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_drives.h"
#include "tests/support/tied_fork.h"

namespace mrv {
namespace {

class FilesBbs : public test::WithChecker<test::TempDrives> {
protected:
    void SetUp() override {
        WithChecker::SetUp();
        make_host_dir("c/up");
        ConfigState& config = Checker().config;
        config.HomeDir = "C:\\MRV\\";
        config.cfg.BaseFlags = base_flag::UpdateBase;
        config.CvtPack = config.packers.rows[2];  // ZIP
        RunState& run = Checker().run;
        run.RunMode = WildCard;
        run.NodeSuffix = "001";
        run.upload.dir = "C:\\UP\\";
        run.upload.name = "FOO";
        run.upload.old_ext = ".ARJ";
        run.upload.ext = ".ZIP";
        run.upload.converted_archive = true;  // FOO.ARJ stands converted as FOO.ZIP
    }
};

// Holds a comment line, a " +" continuation line, a lower-case entry for the upload and a second
// FOO.ARJ entry, so tests can show that only the first matching entry is touched, whatever its
// case.
const char kList[] =
    "; uploads of the week\r\n"
    "BAR.LZH      Another upload\r\n"
    "foo.arj      [12] A fine upload\r\n"
    " +with a second line\r\n"
    "FOO.ARJ      a second entry of the same name\r\n"
    "ZED.ZIP      last\r\n";

TEST_F(FilesBbs, ConversionChangesOnlyTheExtension) {
    write_host("c/up/FILES.BBS", kList);
    CHANGE_FBBS1(Checker().run.upload);
    std::string expected = kList;
    // find+3 lands on the dot of "foo.arj", so ".arj" becomes ".ZIP" and the line reads "foo.ZIP"
    // with its padding and text unchanged; the later FOO.ARJ line stays.
    expected.replace(expected.find("foo.arj") + 3, 4, ".ZIP");
    EXPECT_EQ(read_host("c/up/FILES.BBS"), expected);
    EXPECT_NE(read_host("c/mrv/TEST.LOG").find("    \x10 Converted to : " + std::string(50, '.') + "FOO.ZIP"),
              std::string::npos);
    // No file named with the node suffix is left in the upload directory.
    EXPECT_FALSE(host_exists("c/up/Files.001"));
}

TEST_F(FilesBbs, UnchangedArchiveLeavesTheBytesAlone) {
    Checker().run.upload.ext = ".ARJ";
    Checker().config.CvtPack = PackerEntry{};  // no conversion packer
    write_host("c/up/FILES.BBS", kList);
    CHANGE_FBBS1(Checker().run.upload);
    EXPECT_EQ(read_host("c/up/FILES.BBS"), kList);
}

TEST_F(FilesBbs, DescriptionFromTheArchiveReplacesTheEntry) {
    write_host("c/up/FILES.BBS", kList);
    // The first line names the archive and the lines after it are the text; the blank line and the
    // closing line do not reach the list, as the expected bytes show.
    write_host("c/mrv/MRVDIZ.001", "FOO.ZIP\r\nThe new description\r\nsecond line\r\n\r\nThis DIZ was inserted by Morvante :)\r\n");
    CHANGE_FBBS1(Checker().run.upload);
    // The "[12]" counter stays in front of the new first line, the old continuation line is
    // replaced by the new one, and the name is written in upper case.
    EXPECT_EQ(read_host("c/up/FILES.BBS"),
              "; uploads of the week\r\n"
              "BAR.LZH      Another upload\r\n"
              "FOO.ZIP      [12] The new description\r\n"
              " +second line\r\n"
              "FOO.ARJ      a second entry of the same name\r\n"
              "ZED.ZIP      last\r\n");
    EXPECT_FALSE(host_exists("c/mrv/MRVDIZ.001"));  // used up
}

TEST_F(FilesBbs, UnlistedArchiveGoesToThePrivateList) {
    write_host("c/up/FILES.BBS", "BAR.LZH      Another upload\r\n");
    CHANGE_FBBS1(Checker().run.upload);
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "BAR.LZH      Another upload\r\n");
    // An upload with no entry goes to PFILES.BBS with the dummy description, and FILES.BBS keeps
    // its bytes.
    EXPECT_EQ(read_host("c/up/PFILES.BBS"), "FOO.ZIP      Keine Beschreibung verf\x81gbar\r\n");
    // Without a private list, FILES.BBS gets it.
    Checker().config.cfg.PFilesBbsName = "";
    Checker().run.upload.name = "NEW";
    CHANGE_FBBS1(Checker().run.upload);
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "BAR.LZH      Another upload\r\nNEW.ZIP      Keine Beschreibung verf\x81gbar\r\n");
}

TEST_F(FilesBbs, CountersAndPictureDescriptions) {
    write_host("c/up/FILES.BBS", "FOO.ARJ      [x1] text\r\nPIC.GIF      [07] old words\r\n");
    Checker().run.upload.pic_desc = "[ new ]";  // a description for the archive: the line is written anew
    CHANGE_FBBS1(Checker().run.upload);
    // For the archive, everything after the padding, "[x1]" included, is replaced by the new
    // description.
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "FOO.ZIP      [ new ]\r\nPIC.GIF      [07] old words\r\n");
    RunState& run = Checker().run;
    run.upload.name = "PIC";
    run.upload.old_ext = run.upload.ext = ".GIF";
    run.upload.pic_desc = "[640x480x256]";
    CHANGE_FBBS1(Checker().run.upload);
    // For the unconverted picture, the new text goes after the "[07]" counter and before the old
    // words.
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "FOO.ZIP      [ new ]\r\nPIC.GIF      [07] [640x480x256] old words\r\n");
}

TEST_F(FilesBbs, ExtensionOfAnotherLengthIsWrittenAnew) {
    // The new extension is one letter shorter than ARJ, but the six spaces of padding are kept, so
    // the description moves one column left.
    Checker().config.CvtPack.Extension = "GZ";
    Checker().run.upload.ext = ".GZ";
    write_host("c/up/FILES.BBS", "FOO.ARJ      [3] Text stays\r\nNEXT.ZIP     x\r\n");
    CHANGE_FBBS1(Checker().run.upload);
    // The padding counts from the old name, as for every rewritten entry.
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "FOO.GZ      [3] Text stays\r\nNEXT.ZIP     x\r\n");
}

TEST_F(FilesBbs, ListHeldByAnotherNodeIsNeverLost) {
    write_host("c/up/FILES.BBS", kList);
    // The pipe tells the parent that the child has opened the list, so the update cannot start
    // before the lock exists.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = test::ForkTied();
    if (other == 0) {
        auto f = Dos().open("C:\\UP\\FILES.BBS", OpenMode::ReadWrite);  // exclusive
        (void)!write(ready[1], f ? "y" : "n", 1);
        sleep(5);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    CHANGE_FBBS1(Checker().run.upload);  // MultiLine off: no waiting
    // SIGKILL cuts the five-second sleep short, and waitpid reaps the child before the list is
    // read.
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    EXPECT_EQ(read_host("c/up/FILES.BBS"), kList);
    EXPECT_NE(read_host("c/mrv/TEST.LOG").find("! ==Unable to open C:\\UP\\FILES.BBS for reading=="), std::string::npos);
}

// A caller's download listing holds FILES.BBS open (a shared lock): the
// update waits for it, with a pause between tries and a word in the log,
// and gives up at the limit with the old list whole and the upload not
// checked.
TEST_F(FilesBbs, AReaderIsWaitedForUpToTheLimit) {
    // Each case gives how long the reader holds the list, the limit passed through MRV_LIST_WAIT,
    // whether the update should succeed, and the log line expected.
    const struct {
        const char* name;
        int hold_ms;  // 0: for good
        const char* limit_seconds;
        bool changed;
        const char* logged;
    } cases[] = {
        {"reader leaves in time", 1500, "10", true, "  ! C:\\UP\\FILES.BBS is open in another program: waiting up to 10 s"},
        {"reader stays", 0, "2", false, "! C:\\UP\\FILES.BBS is open in another program: gave up after 2 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("MRV_LIST_WAIT", c.limit_seconds, 1);
        write_host("c/up/FILES.BBS", kList);
        // The log is removed so that each case finds only its own line.
        std::remove(host("c/mrv/TEST.LOG").c_str());
        // Each case starts from a checked upload, so the verdict afterwards reflects only this
        // call.
        Checker().run.upload.verdict.clear_not_checked();
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t reader = test::ForkTied();
        if (reader == 0) {
            auto f = Dos().open("C:\\UP\\FILES.BBS", OpenMode::ReadOnly);  // shared
            (void)!write(ready[1], f ? "y" : "n", 1);
            pause();  // until it is ended
            _exit(0);
        }
        char ok = 0;
        ASSERT_EQ(read(ready[0], &ok, 1), 1);
        close(ready[0]);
        close(ready[1]);
        ASSERT_EQ(ok, 'y');
        bool ended = false;
        const auto end_reader = [reader, &ended] {
            // std::exchange makes the body run once, because it may fire from the clock and is
            // called again after the scope.
            if (std::exchange(ended, true)) return;
            kill(reader, SIGKILL);
            waitpid(reader, nullptr, 0);
        };
        {
            test::ManualClockScope time;
            // With 1500, the reader is ended once the update's waiting moves the manual clock to
            // 1.5 s; with 0, nothing is scheduled and the reader stays.
            if (c.hold_ms) time.clock().at(std::chrono::milliseconds(c.hold_ms), end_reader);
            EXPECT_EQ(CHANGE_FBBS1(Checker().run.upload), c.changed);
            // The elapsed time is at least the moment the reader left (1500 ms), or the whole 2 s
            // limit when it never left.
            EXPECT_GE(time.clock().elapsed(), std::chrono::milliseconds(c.changed ? c.hold_ms : 2000));
        }
        end_reader();
        std::string expected = kList;
        if (c.changed) expected.replace(expected.find("foo.arj") + 3, 4, ".ZIP");
        EXPECT_EQ(read_host("c/up/FILES.BBS"), expected);
        EXPECT_FALSE(host_exists("c/up/Files.001"));
        EXPECT_NE(read_host("c/mrv/TEST.LOG").find(c.logged), std::string::npos) << read_host("c/mrv/TEST.LOG");
        // not_checked is set exactly when the update gave up.
        EXPECT_EQ(!Checker().run.upload.verdict.not_checked(), c.changed);
    }
    // Removes the limit so later tests run without it.
    unsetenv("MRV_LIST_WAIT");
}

}  // namespace
}  // namespace mrv
