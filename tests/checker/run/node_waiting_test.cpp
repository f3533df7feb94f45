/*
 * Tests how the checker waits for other nodes that hold its files. With MultiLine off, opening or
 * deleting a file another process holds fails at once with AccessDenied; with it on, the open
 * waits until the holder ends, and a SIGINT cancel ends a delete's wait with AccessDenied. HoldFor
 * forks a child that keeps a DOS file open and reports through a pipe, so each test acts only once
 * the hold exists. The semaphore tests write MRVDO.DIR by hand to check that a dead holder on this
 * host is taken over at once, that other holders are waited for until the file goes, and that a
 * release removes the file.
 */
#include "checker/run/node_waiting.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "checker/run/run_state.h"
#include "platform/dos_filesystem.h"
#include "platform/fatal_signals.h"
#include "platform/process_info.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

using Clock = std::chrono::steady_clock;

// Another node: a process that holds a DOS file open for writing for a
// while, then ends.
pid_t HoldFor(const std::string& dos_path, int ms) {
    // The pipe makes the parent block until the child has tried its open; without it the test
    // could open the file before the hold exists and pass for the wrong reason.
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        auto f = Dos().open(dos_path, OpenMode::ReadWrite);
        // The child reports 'n' when its open fails, so HoldFor returns -1 and the caller's
        // ASSERT_GT stops the test.
        const char ok = f ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        // _exit ends the forked copy without running the test process's exit handlers a second
        // time.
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
        // Resetting the context here and again in TearDown keeps MultiLine, Semaphores or NodeNr
        // set by one test from reaching the next.
        Checker() = CheckerContext{};
        Checker().run.ArcDir = "C:\\UP\\";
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
};

TEST_F(NodeWaiting, WithoutMultiLineAccessDeniedComesAtOnce) {
    const pid_t other = HoldFor("C:\\UP\\FILES.BBS", 1500);
    ASSERT_GT(other, 0);
    EXPECT_EQ(OpenWithRetry("C:\\UP\\FILES.BBS", OpenMode::ReadOnly).error(), DosError::AccessDenied);
    EXPECT_EQ(DeleteWithRetry("C:\\UP\\FILES.BBS").error(), DosError::AccessDenied);
    waitpid(other, nullptr, 0);
}

TEST_F(NodeWaiting, WithMultiLineTheOpenWaitsForTheOtherNode) {
    Checker().config.cfg.MultiLine = 1;
    const pid_t other = HoldFor("C:\\UP\\FILES.BBS", 1200);
    ASSERT_GT(other, 0);
    const auto start = Clock::now();
    EXPECT_TRUE(OpenWithRetry("C:\\UP\\FILES.BBS", OpenMode::ReadOnly));
    // The holder keeps the file for 1200 ms, so an elapsed time of at least 1.0 s shows the open
    // waited for it.
    EXPECT_GE(SecondsSince(start), 1.0);
    waitpid(other, nullptr, 0);
}

TEST_F(NodeWaiting, CancelEndsTheWait) {
    Checker().config.cfg.MultiLine = 1;
    // The 30 s hold outlasts the test, so only the cancel can end the wait; the child is then
    // killed and reaped.
    const pid_t other = HoldFor("C:\\UP\\FILES.BBS", 30000);
    ASSERT_GT(other, 0);
    std::thread sysop([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // The handlers are installed just before the raise so that SIGINT sets the cancel request;
        // the signals are set back to SIG_DFL at the end.
        InstallCancelSignals();
        std::raise(SIGINT);
    });
    EXPECT_EQ(DeleteWithRetry("C:\\UP\\FILES.BBS").error(), DosError::AccessDenied);
    sysop.join();
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

TEST_F(NodeWaiting, SemaphoreOfADeadNodeIsTakenOver) {
    Checker().config.cfg.MultiLine = 1;
    Checker().config.cfg.Semaphores = 1;
    Checker().run.NodeNr = 2;
    // A node of this host that died while holding the semaphore.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    // Reaping the child right away leaves a pid with no live process behind it, which the holder
    // line below then names.
    waitpid(dead, nullptr, 0);
    write_host("c/up/MRVDO.DIR", "MORVANTE node 7 pid " + std::to_string(dead) + " host " + HostName() + "\r\n");
    const auto start = Clock::now();
    WaitSemaphore("C:\\UP\\MRVDO.DIR");
    // Under a second shows the dead node's semaphore was taken over without waiting.
    EXPECT_LT(SecondsSince(start), 1.0);
    EXPECT_EQ(read_host("c/up/MRVDO.DIR"), SemaphoreHolderText() + "\r\n");
    EXPECT_NE(SemaphoreHolderText().find("node 2 pid "), std::string::npos);
    ReleaseSemaphore("C:\\UP\\MRVDO.DIR");
    EXPECT_FALSE(host_exists("c/up/MRVDO.DIR"));
}

TEST_F(NodeWaiting, LiveOrUnknownHoldersAreWaitedFor) {
    EXPECT_FALSE(SemaphoreHolderGone(""));  // a DOS node's empty file
    EXPECT_FALSE(SemaphoreHolderGone(SemaphoreHolderText()));  // this very process
    EXPECT_FALSE(SemaphoreHolderGone("MORVANTE node 1 pid 1 host some-other-machine"));
    Checker().config.cfg.MultiLine = 1;
    Checker().config.cfg.Semaphores = 1;
    write_host("c/up/MRVDO.DIR", "");
    std::thread other_node([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        // Removing the file stands for the other node's release; WaitSemaphore returns only after
        // this, then writes its own holder file.
        std::remove(host("c/up/MRVDO.DIR").c_str());
    });
    const auto start = Clock::now();
    WaitSemaphore("C:\\UP\\MRVDO.DIR");
    EXPECT_GE(SecondsSince(start), 1.0);
    other_node.join();
    EXPECT_TRUE(host_exists("c/up/MRVDO.DIR"));
}

TEST_F(NodeWaiting, ReleaseOutlastsANodeReadingTheHolder) {
    Checker().config.cfg.MultiLine = 1;
    Checker().config.cfg.Semaphores = 1;
    WaitSemaphore("C:\\UP\\MRVDO.DIR");
    // The other node has the file open to see who holds it; the release
    // must not leave it behind, or every node would wait for this one.
    const pid_t reader = HoldFor("C:\\UP\\MRVDO.DIR", 300);
    ASSERT_GT(reader, 0);
    ReleaseSemaphore("C:\\UP\\MRVDO.DIR");
    EXPECT_FALSE(host_exists("c/up/MRVDO.DIR"));
    waitpid(reader, nullptr, 0);
}

TEST_F(NodeWaiting, SemaphoresOffDoNothing) {
    Checker().config.cfg.MultiLine = 1;
    // Semaphores stays 0 here, so WaitSemaphore creates no file.
    WaitSemaphore("C:\\UP\\MRVDO.DIR");
    EXPECT_FALSE(host_exists("c/up/MRVDO.DIR"));
}

}  // namespace
}  // namespace mrv
