#include "checker/services/node_waiting.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include "checker/services/run_end.h"
#include "checker/state/run_state.h"
#include "common/log/log_file.h"
#include "platform/dos_filesystem.h"
#include "platform/fatal_signals.h"
#include "platform/process_info.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_drives.h"
#include "tests/support/tied_fork.h"

namespace mrv {
namespace {

using Clock = std::chrono::steady_clock;

// Another node: a process that holds a DOS file open for writing for a
// while, then ends (or until it is ended).
pid_t HoldFor(const std::string& dos_path, int ms, OpenMode mode = OpenMode::ReadWrite) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = test::ForkTied();
    if (pid == 0) {
        auto f = Dos().open(dos_path, mode);
        const char ok = f ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        _exit(0);
    }
    char ok = 'n';
    (void)!read(ready[0], &ok, 1);
    close(ready[0]);
    close(ready[1]);
    return ok == 'y' ? pid : -1;
}

class NodeWaiting : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        Checker() = CheckerContext{};
        Checker().run.upload.dir = "C:\\UP\\";
        ClearCancelRequest();
        write_host("c/up/files.bbs", "list");
    }
    void TearDown() override {
        Checker() = CheckerContext{};
        ClearCancelRequest();
        TempDrives::TearDown();
    }
    static double SecondsSince(Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Ends another node's process: its files close with it.
    static void End(pid_t other) {
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    }
};

TEST_F(NodeWaiting, WithoutMultiLineAccessDeniedComesAtOnce) {
    const pid_t other = HoldFor("C:\\UP\\FILES.BBS", 30000);
    ASSERT_GT(other, 0);
    test::ManualClockScope time;
    EXPECT_EQ(OpenWithRetry("C:\\UP\\FILES.BBS", OpenMode::ReadOnly).error(), DosError::AccessDenied);
    EXPECT_EQ(DeleteWithRetry("C:\\UP\\FILES.BBS").error(), DosError::AccessDenied);
    EXPECT_EQ(time.clock().pauses(), 0);
    End(other);
}

TEST_F(NodeWaiting, WithMultiLineTheOpenWaitsForTheOtherNode) {
    Checker().config.cfg.MultiLine = 1;
    const pid_t other = HoldFor("C:\\UP\\FILES.BBS", 30000);
    ASSERT_GT(other, 0);
    test::ManualClockScope time;
    time.clock().at(std::chrono::milliseconds(1200), [other] { End(other); });
    EXPECT_TRUE(OpenWithRetry("C:\\UP\\FILES.BBS", OpenMode::ReadOnly));
    EXPECT_GE(time.clock().elapsed(), std::chrono::milliseconds(1200));
}

TEST_F(NodeWaiting, CancelEndsTheWait) {
    Checker().config.cfg.MultiLine = 1;
    const pid_t other = HoldFor("C:\\UP\\FILES.BBS", 30000);
    ASSERT_GT(other, 0);
    test::ManualClockScope time;
    time.clock().at(std::chrono::milliseconds(1500), [] {
        InstallCancelSignals();
        std::raise(SIGINT);
    });
    EXPECT_EQ(DeleteWithRetry("C:\\UP\\FILES.BBS").error(), DosError::AccessDenied);
    EXPECT_GE(time.clock().elapsed(), std::chrono::milliseconds(1500));
    End(other);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

// Another node of this host, in a process of its own, that takes a
// semaphore, holds it while the test needs it and releases it at the signal.
class OtherNode {
public:
    explicit OtherNode(const std::string& semaphore) {
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        pid_ = test::ForkTied();
        if (pid_ == 0) {
            // Only the test's ends of the pipes stay open in the test: the
            // release is the end of file on go.
            close(ready[0]);
            close(go[1]);
            Checker().run.NodeNr = 7;
            (void)WaitSemaphore(semaphore);
            (void)!write(ready[1], "y", 1);
            char c;
            (void)!read(go[0], &c, 1);
            ReleaseSemaphore(semaphore);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        char c = 0;
        held_ = read(ready[0], &c, 1) == 1;
        close(ready[0]);
        go_ = go[1];
    }
    ~OtherNode() {
        release();
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    void release() {
        if (go_ >= 0) close(go_);
        go_ = -1;
    }
    // Releases the semaphore and waits until the node has let it go.
    void release_and_wait() {
        release();
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false;
};

class Semaphores : public NodeWaiting {
protected:
    void SetUp() override {
        NodeWaiting::SetUp();
        write_host("c/mrv/.keep", "");
        Checker().config.cfg.MultiLine = 1;
        Checker().config.cfg.Semaphores = 1;
        Checker().run.NodeNr = 2;
        Log() = LogState{"C:\\MRV\\TEST.LOG", true};
    }
    void TearDown() override {
        ReleaseAllSemaphores();
        Log() = LogState{};
        NodeWaiting::TearDown();
    }
    std::string log() { return host_exists("c/mrv/TEST.LOG") ? read_host("c/mrv/TEST.LOG") : ""; }
    // Makes the file as old as the given number of minutes.
    void age(const std::string& rel, int minutes) {
        const std::time_t then = std::time(nullptr) - minutes * 60;
        struct timespec times[2] = {{then, 0}, {then, 0}};
        utimensat(AT_FDCWD, host(rel).c_str(), times, 0);
    }
};

TEST_F(Semaphores, HeldWhileTakenAndDeletedOnRelease) {
    EXPECT_FALSE(WaitSemaphore("C:\\UP\\MRVDO.DIR"));
    EXPECT_EQ(read_host("c/up/MRVDO.DIR"), SemaphoreHolderText() + "\r\n");
    EXPECT_NE(SemaphoreHolderText().find("node 2 pid "), std::string::npos);
    const SemaphoreState state = LookAtSemaphore("C:\\UP\\MRVDO.DIR");
    EXPECT_TRUE(state.live);
    // Taken again inside (a check reading its directory's lists): counted.
    EXPECT_FALSE(WaitSemaphore("C:\\UP\\MRVDO.DIR"));
    ReleaseSemaphore("C:\\UP\\MRVDO.DIR");
    EXPECT_TRUE(host_exists("c/up/MRVDO.DIR"));
    ReleaseSemaphore("C:\\UP\\MRVDO.DIR");
    EXPECT_FALSE(host_exists("c/up/MRVDO.DIR"));
    // A semaphore this node does not hold is never deleted.
    write_host("c/up/MRVDO.DIR", "");
    ReleaseSemaphore("C:\\UP\\MRVDO.DIR");
    EXPECT_TRUE(host_exists("c/up/MRVDO.DIR"));
}

TEST_F(Semaphores, LeftBehindByANodeThatIsGoneTakenOverAtOnce) {
    // What a node of this host leaves when it is killed: its line, and no
    // open file holding it. A DOS node's empty file, and one of another
    // machine, count as left behind once they are older than the limit.
    const struct {
        const char* name;
        std::string text;
        int minutes_old;
        const char* holder;
    } cases[] = {
        {"node of this host", "MORVANTE node 7 pid 4711 host " + HostName() + "\r\n", 0, "node 7 (process 4711 on "},
        {"DOS node", "", kStaleSemaphoreSeconds / 60 + 1, "a node that does not name itself"},
        {"other machine", "MORVANTE node 3 pid 12 host elsewhere\r\n", kStaleSemaphoreSeconds / 60 + 1, "node 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_host("c/up/MRVDO.DIR", c.text);
        age("c/up/MRVDO.DIR", c.minutes_old);
        const auto start = Clock::now();
        EXPECT_FALSE(WaitSemaphore("C:\\UP\\MRVDO.DIR"));
        EXPECT_LT(SecondsSince(start), 1.0);
        EXPECT_EQ(read_host("c/up/MRVDO.DIR"), SemaphoreHolderText() + "\r\n");
        EXPECT_NE(log().find("! C:\\UP\\MRVDO.DIR taken over from " + std::string(c.holder)), std::string::npos) << log();
        ReleaseSemaphore("C:\\UP\\MRVDO.DIR");
        EXPECT_FALSE(host_exists("c/up/MRVDO.DIR"));
    }
}

TEST_F(Semaphores, ALiveHolderIsWaitedForAndNamed) {
    // A node in another process, and a DOS node's young file, that goes
    // while the node waits.
    {
        OtherNode other("C:\\UP\\MRVDO.DIR");
        ASSERT_TRUE(other.held());
        EXPECT_TRUE(LookAtSemaphore("C:\\UP\\MRVDO.DIR").live);
        test::ManualClockScope time;
        time.clock().at(std::chrono::milliseconds(1200), [&other] { other.release_and_wait(); });
        EXPECT_FALSE(WaitSemaphore("C:\\UP\\MRVDO.DIR"));
        EXPECT_GE(time.clock().elapsed(), std::chrono::milliseconds(1200));
        EXPECT_EQ(read_host("c/up/MRVDO.DIR"), SemaphoreHolderText() + "\r\n");
        EXPECT_NE(log().find("  ! Waiting for C:\\UP\\MRVDO.DIR, held by node 7 (process "), std::string::npos) << log();
        ReleaseSemaphore("C:\\UP\\MRVDO.DIR");
    }
    write_host("c/up/MRVDO.DIR", "");
    test::ManualClockScope time;
    time.clock().at(std::chrono::milliseconds(1200), [this] { std::remove(host("c/up/MRVDO.DIR").c_str()); });
    EXPECT_FALSE(WaitSemaphore("C:\\UP\\MRVDO.DIR"));
    EXPECT_GE(time.clock().elapsed(), std::chrono::milliseconds(1200));
    EXPECT_TRUE(host_exists("c/up/MRVDO.DIR"));
}

TEST_F(Semaphores, ASignalDuringTheWaitEndsTheRunAndLeavesTheHolderItsFile) {
    OtherNode other("C:\\UP\\MRVDO.DIR");
    ASSERT_TRUE(other.held());
    int waiting[2];
    ASSERT_EQ(pipe(waiting), 0);
    const pid_t waiter = test::ForkTied();
    if (waiter == 0) {
        InstallCancelSignals();
        // The node tells when its wait has begun: its first pause.
        test::ManualClockScope time;
        time.clock().at(std::chrono::milliseconds(1), [&waiting] { (void)!write(waiting[1], "w", 1); });
        if (const auto end = WaitSemaphore("C:\\UP\\MRVDO.DIR")) end_the_run(*end);
        _exit(99);
    }
    close(waiting[1]);
    char c = 0;
    ASSERT_EQ(read(waiting[0], &c, 1), 1);
    close(waiting[0]);
    kill(waiter, SIGTERM);
    int status = 0;
    waitpid(waiter, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(LookAtSemaphore("C:\\UP\\MRVDO.DIR").live);  // still the other node's
    EXPECT_NE(log().find("! Asked to stop by SIGTERM"), std::string::npos) << log();
}

TEST_F(Semaphores, ReleaseOutlastsANodeReadingTheHolder) {
    EXPECT_FALSE(WaitSemaphore("C:\\UP\\MRVDO.DIR"));
    // The other node has the file open to see who holds it; the release
    // must not leave it behind, or every node would wait for this one.
    const pid_t reader = HoldFor("C:\\UP\\MRVDO.DIR", 300, OpenMode::ReadOnly);
    ASSERT_GT(reader, 0);
    ReleaseSemaphore("C:\\UP\\MRVDO.DIR");
    EXPECT_FALSE(host_exists("c/up/MRVDO.DIR"));
    waitpid(reader, nullptr, 0);
}

TEST_F(NodeWaiting, SemaphoresOffDoNothing) {
    Checker().config.cfg.MultiLine = 1;
    EXPECT_FALSE(WaitSemaphore("C:\\UP\\MRVDO.DIR"));
    EXPECT_FALSE(host_exists("c/up/MRVDO.DIR"));
}

}  // namespace
}  // namespace mrv
