#include "platform/tied_spawn.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/tied_fork.h"

namespace mrv {
namespace {

// True once the process is gone: no longer there, or a zombie that only
// waits to be reaped by whoever inherited it.
bool Ended(pid_t pid) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        const auto state_at = line.rfind(')');
        if (state_at != std::string::npos && state_at + 2 < line.size() && line[state_at + 2] == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A middle process starts a long-running grandchild the given way, tells
// its process id and waits; the test then kills the middle process with
// SIGKILL, which no handler sees.
pid_t GrandchildOfAKilledParent(pid_t (*start_grandchild)()) {
    int report[2];
    if (pipe(report) != 0) return -1;
    const pid_t middle = test::ForkTied();
    if (middle == 0) {
        close(report[0]);
        const pid_t grandchild = start_grandchild();
        (void)!write(report[1], &grandchild, sizeof grandchild);
        for (;;) pause();
    }
    close(report[1]);
    pid_t grandchild = -1;
    if (read(report[0], &grandchild, sizeof grandchild) != sizeof grandchild) grandchild = -1;
    close(report[0]);
    kill(middle, SIGKILL);
    waitpid(middle, nullptr, 0);
    return grandchild;
}

TEST(TiedChildren, DieWithTheirParentEvenBySigkill) {
    const struct {
        const char* name;
        pid_t (*start)();
    } cases[] = {
        {"a program started by SpawnTied",
         [] {
             SpawnSetup setup;
             setup.program = "/bin/sleep";
             setup.argv = {"sleep", "60"};
             setup.own_process_group = true;
             return SpawnTied(setup).pid;
         }},
        {"a test's helper process",
         [] {
             const pid_t pid = test::ForkTied();
             if (pid == 0) {
                 for (;;) pause();
             }
             return pid;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t grandchild = GrandchildOfAKilledParent(c.start);
        ASSERT_GT(grandchild, 0);
        EXPECT_TRUE(Ended(grandchild));
    }
}

TEST(TiedChildren, AProgramThatCannotStartReportsWhy) {
    SpawnSetup setup;
    setup.program = "/nonexistent/program";
    setup.argv = {"program"};
    const SpawnOutcome missing = SpawnTied(setup);
    EXPECT_EQ(missing.pid, -1);
    EXPECT_EQ(missing.error, ENOENT);
    setup.program = "/bin/true";
    setup.cwd = "/nonexistent";
    EXPECT_EQ(SpawnTied(setup).error, ENOENT);
}

}  // namespace
}  // namespace mrv
