/*
 * Checks DOS share modes across and within processes. A Holder forks a tied child that opens a
 * file and keeps it open, and each test then tries the fixture's own filesystem against that open.
 * The child reports over a pipe whether its open worked, so each test asserts held() before
 * relying on it. The file is freed only when the Holder's destructor kills and reaps the child.
 */
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_filesystem.h"
#include "tests/support/tied_fork.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

using ShareModes = test::TempDrives;

// A second process that opens a DOS file in the given mode and holds it
// until killed.
class Holder {
public:
    Holder(const std::string& dos_path, OpenMode mode) {
        int ready[2];
        // If the pipe fails, pid_ stays -1 and held_ stays false, so the test's ASSERT on held()
        // stops it and the destructor kills nothing.
        if (pipe(ready) != 0) return;
        pid_ = test::ForkTied();
        if (pid_ == 0) {
            close(ready[0]);
            auto f = Dos().open(dos_path, mode);
            const char ok = f ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            // The child never returns to the test's code; it sleeps with the file open until
            // SIGKILL arrives.
            for (;;) pause();
        }
        // The parent drops its write end so that, if the child dies before reporting, the read
        // below sees end-of-file and held_ ends false instead of blocking.
        close(ready[1]);
        char ok = 'n';
        held_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    ~Holder() {
        if (pid_ > 0) {
            // Killing and reaping ends the child along with its open file, which the first test
            // relies on when it reopens the file after the scope closes.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

TEST_F(ShareModes, WriterInAnotherProcessLocksEveryoneOut) {
    write_host("c/files.bbs", "line");
    {
        Holder writer("C:\\FILES.BBS", OpenMode::ReadWrite);
        ASSERT_TRUE(writer.held());
        EXPECT_EQ(fs().open("C:\\FILES.BBS", OpenMode::ReadOnly).error(), DosError::AccessDenied);
        EXPECT_EQ(fs().open("C:\\FILES.BBS", OpenMode::WriteOnly).error(), DosError::AccessDenied);
        EXPECT_EQ(fs().create("C:\\FILES.BBS").error(), DosError::AccessDenied);
        EXPECT_EQ(fs().remove_file("C:\\FILES.BBS").error(), DosError::AccessDenied);
        EXPECT_EQ(fs().rename("C:\\FILES.BBS", "C:\\FILES.BAK").error(), DosError::AccessDenied);
        EXPECT_EQ(read_host("c/files.bbs"), "line");  // the refused create cut nothing
    }
    // Closed (the holder ended): free again.
    EXPECT_TRUE(fs().open("C:\\FILES.BBS", OpenMode::ReadWrite));
}

TEST_F(ShareModes, ReadersShareButKeepWritersOut) {
    write_host("c/list.txt");
    Holder reader("C:\\LIST.TXT", OpenMode::ReadOnly);
    ASSERT_TRUE(reader.held());
    EXPECT_TRUE(fs().open("C:\\LIST.TXT", OpenMode::ReadOnly));
    EXPECT_EQ(fs().open("C:\\LIST.TXT", OpenMode::ReadWrite).error(), DosError::AccessDenied);
}

TEST_F(ShareModes, TwoOpensInOneProcessConflictToo) {
    write_host("c/one.txt");
    auto writer = fs().open("C:\\ONE.TXT", OpenMode::WriteOnly);
    ASSERT_TRUE(writer);
    EXPECT_EQ(fs().open("C:\\ONE.TXT", OpenMode::ReadOnly).error(), DosError::AccessDenied);
    writer->close();
    EXPECT_TRUE(fs().open("C:\\ONE.TXT", OpenMode::ReadOnly));
}

}  // namespace
}  // namespace mrv
