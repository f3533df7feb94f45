// The line to the caller over real pseudo terminals and socket pairs.
#include "platform/caller_line.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/fatal_signals.h"

namespace mrv {
namespace {

// Collects bytes until read returns 0 at end of file or -1 on error; it blocks while the other end
// stays open and silent.
std::string ReadAll(int fd) {
    std::string got;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

// fds[1] goes to CallerLine as fd:N, fds[0] plays the caller. Tests that close an end set it to -1
// so the destructor does not close it twice.
struct SocketPair {
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0); }
    ~SocketPair() {
        for (int fd : fds) {
            if (fd >= 0) close(fd);
        }
    }
    std::string setting() const { return "fd:" + std::to_string(fds[1]); }
    int fds[2] = {-1, -1};  // the caller's end, the BBS's end
};

// The slave's path from ttyname lets CallerLine open the pty as a device; the master is the
// caller's side. Ends closed early are set to -1.
struct Pty {
    Pty() {
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        path = ttyname(slave);
    }
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    int master = -1, slave = -1;
    std::string path;
};

// Each setting yields null and an error holding the text: no path, a missing, negative,
// junk-trailed or int-overflowing descriptor, an unopened number, a missing path and a device that
// is no terminal.
TEST(CallerLine, SettingsThatNameNoLine) {
    struct Case {
        std::string setting;
        std::string error;
    } cases[] = {
        {"COM1", "is no device path, fd:N, door32:PATH or stdio"},
        {"fd:", "names no descriptor"},
        {"fd:-1", "names no descriptor"},
        {"fd:3x", "names no descriptor"},
        {"fd:99999999999", "names no descriptor"},
        {"fd:4000", "descriptor 4000 is not open"},
        {"/nonexistent/ttyS0", "No such file or directory"},
        {"/dev/null", "not a serial device or terminal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::string error;
        EXPECT_EQ(CallerLine::Open(c.setting, &error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A descriptor that is a plain file carries no caller.
    const int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::string error;
    EXPECT_EQ(CallerLine::Open("fd:" + std::to_string(file), &error), nullptr);
    EXPECT_NE(error.find("neither a socket nor a terminal"), std::string::npos) << error;
    close(file);
}

TEST(CallerLine, SocketCarriesBytesAndLosesCarrierWhenTheCallerCloses) {
    SocketPair pair;
    std::string error;
    auto line = CallerLine::Open(pair.setting(), &error);
    ASSERT_NE(line, nullptr) << error;
    EXPECT_EQ(line->kind(), CallerLineKind::Socket);
    EXPECT_TRUE(line->carrier());
    // With no charset set, the seven bytes, CP437 0xB2 and escape sequence included, arrive
    // unchanged; 1000 is the write limit in milliseconds.
    EXPECT_TRUE(line->write("\xB2\x1B[0m\r\n", 1000));
    char buf[16] = {};
    EXPECT_EQ(read(pair.fds[0], buf, sizeof buf), 7);
    EXPECT_EQ(std::string(buf, 7), "\xB2\x1B[0m\r\n");

    ASSERT_EQ(write(pair.fds[0], "\x1B[", 2), 2);
    EXPECT_TRUE(line->wait_for_data(1000));
    EXPECT_EQ(line->read_byte(), std::uint8_t{0x1B});
    // read_byte took the first of two bytes; purge_input drops the rest, so a zero wait finds
    // nothing.
    line->purge_input();
    EXPECT_FALSE(line->wait_for_data(0));

    close(pair.fds[0]);
    pair.fds[0] = -1;
    EXPECT_FALSE(line->carrier());
    EXPECT_FALSE(line->up());
    // A write to a closed socket neither kills the program (SIGPIPE) nor waits.
    EXPECT_FALSE(line->write("more", 1000));
    EXPECT_FALSE(line->gone_reason().empty());
}

// A DOOR32.SYS drop file in a temp directory of its own.
struct DropFile {
    // mkdtemp fills in the XXXXXX; the destructor removes the file before the directory, since
    // rmdir needs an empty directory.
    explicit DropFile(const std::string& text) {
        char dir_template[] = "/tmp/mrv-door32-XXXXXX";
        dir = mkdtemp(dir_template);
        path = dir + "/DOOR32.SYS";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    ~DropFile() {
        unlink(path.c_str());
        rmdir(dir.c_str());
    }
    std::string setting() const { return "door32:" + path; }
    std::string dir, path;
};

TEST(CallerLine, Door32DropFileNamesTheCallersSocket) {
    SocketPair pair;
    const std::string handle = std::to_string(pair.fds[1]);
    const std::string rest = "\r\n38400\r\nMystic 1.12\r\n1\r\nJo \"Sysop\" Doe\r\nJo\r\n255\r\n60\r\n1\r\n1\r\n";
    // Comm type 2 with CR LF lines, then comm type 1 with bare LF and spaces around the handle:
    // both open the socket the handle names.
    for (const std::string& text : {"2\r\n" + handle + rest, "1\n " + handle + " \n"}) {
        SCOPED_TRACE(text);
        DropFile drop(text);
        std::string error;
        auto line = CallerLine::Open(drop.setting(), &error);
        ASSERT_NE(line, nullptr) << error;
        EXPECT_EQ(line->kind(), CallerLineKind::Socket);
        EXPECT_TRUE(line->write("\xB2\r\n", 1000));
        char buf[8] = {};
        EXPECT_EQ(read(pair.fds[0], buf, sizeof buf), 3);
    }

    // A too-large handle counts as no handle at all; only one in range that is not open gets the
    // not-open error.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"0\r\n0\r\n", "a local session (comm type 0) has no caller's line"},
        {"telnet\r\n5\r\n", "no DOOR32.SYS comm type"},
        {"", "no DOOR32.SYS comm type"},
        {"2\r\n", "no comm or socket handle on its second line"},
        {"2\r\n-1\r\n", "no comm or socket handle on its second line"},
        {"2\r\n99999999\r\n", "no comm or socket handle on its second line"},
        {"2\r\n4000\r\n", "descriptor 4000 is not open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DropFile drop(c.text);
        std::string error;
        EXPECT_EQ(CallerLine::Open(drop.setting(), &error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(CallerLine::Open("door32:/nonexistent/DOOR32.SYS", &error), nullptr);
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(CallerLine, AUtf8CallerGetsTheCp437TextAsUtf8AndTheSequencesAsTheyAre) {
    SocketPair pair;
    std::string error;
    // The charset is read when the line opens, so it is set before Open.
    setenv("MRV_CALLER_CHARSET", "utf-8", 1);
    auto line = CallerLine::Open(pair.setting(), &error);
    ASSERT_NE(line, nullptr) << error;
    // Split after \x81 because a hex escape takes every hex digit following, and f and e are hex.
    // C9, CD and 81 become U+2554, U+2550 and U+00FC, three, three and two bytes; the escape
    // sequence passes as it is: 16 bytes in, 21 out.
    EXPECT_TRUE(line->write("\xC9\xCD\x1B[1;33mPr\x81" "fe\r\n", 1000));
    const std::string want = "\u2554\u2550\x1B[1;33mPr\u00FC" "fe\r\n";
    char buf[64] = {};
    EXPECT_EQ(read(pair.fds[0], buf, sizeof buf), static_cast<ssize_t>(want.size()));
    EXPECT_EQ(std::string(buf, want.size()), want);

    setenv("MRV_CALLER_CHARSET", "latin1", 1);
    EXPECT_EQ(CallerLine::Open(pair.setting(), &error), nullptr);
    EXPECT_NE(error.find("MRV_CALLER_CHARSET=\"latin1\" is neither cp437 nor utf-8"), std::string::npos) << error;
    // Removed so later tests open with the default charset.
    unsetenv("MRV_CALLER_CHARSET");
}

TEST(CallerLine, ACallerWhoStopsReadingCostsTheWriteLimitOnce) {
    SocketPair pair;
    const int small = 1024;
    // Small buffers let a 1 MiB write fill them while nobody reads fds[0], so the 200 ms limit
    // runs out.
    setsockopt(pair.fds[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(pair.fds[0], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string error;
    auto line = CallerLine::Open(pair.setting(), &error);
    ASSERT_NE(line, nullptr) << error;
    EXPECT_FALSE(line->write(std::string(1 << 20, 'x'), 200));
    EXPECT_EQ(line->gone_reason(), "the caller took nothing for 200 ms");
    EXPECT_FALSE(line->write("x", 200));  // gone: not waited for again
}

TEST(CallerLine, HangingUpASocketGivesTheCallerEndOfFile) {
    SocketPair pair;
    std::string error;
    auto line = CallerLine::Open(pair.setting(), &error);
    ASSERT_NE(line, nullptr) << error;
    // After a socket hang-up the caller's end reads end of file at once, where ReadAll would
    // otherwise block.
    EXPECT_EQ(line->hang_up(), HangUpOutcome::Dropped);
    EXPECT_FALSE(line->up());
    EXPECT_EQ(ReadAll(pair.fds[0]), "");  // end of file at once
}

TEST(CallerLine, PseudoTerminalIsRawWhileOpenAndGivenBackWithoutHangUpOnClose) {
    Pty pty;
    struct termios before {};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    // HUPCL is set first to see that closing the line clears it and leaves every other flag as
    // found.
    before.c_cflag |= HUPCL;
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &before), 0);
    {
        std::string error;
        auto line = CallerLine::Open(pty.path, &error);
        ASSERT_NE(line, nullptr) << error;
        EXPECT_EQ(line->kind(), CallerLineKind::Pty);
        EXPECT_FALSE(line->hangup_is_carrier_loss());  // not our controlling terminal
        struct termios raw {};
        ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
        // While open the terminal is raw: no line editing, echo, signal keys or output processing.
        EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_FALSE(raw.c_oflag & OPOST);
        // Bytes pass as they are: no CR added, CP437 untouched.
        EXPECT_TRUE(line->write("\xDB\n", 1000));
        char buf[8] = {};
        EXPECT_EQ(read(pty.master, buf, sizeof buf), 2);
        EXPECT_EQ(std::string(buf, 2), "\xDB\n");
        // The answer to the cursor query is read without a line end.
        ASSERT_EQ(write(pty.master, "\x1B[1;1R", 6), 6);
        EXPECT_TRUE(line->wait_for_data(1000));
        EXPECT_EQ(line->read_byte(), std::uint8_t{0x1B});
        // A pty has no line to drop.
        EXPECT_EQ(line->hang_up(), HangUpOutcome::CannotHangUp);
    }
    struct termios after {};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    // After close only HUPCL differs, now off, so a later close of the slave does not hang up.
    EXPECT_EQ(after.c_cflag, before.c_cflag & ~static_cast<tcflag_t>(HUPCL));

    // An inherited terminal stays open in the BBS: everything comes back.
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &before), 0);
    {
        std::string error;
        // Opened through fd:, the line gives back every flag, HUPCL included.
        auto line = CallerLine::Open("fd:" + std::to_string(pty.slave), &error);
        ASSERT_NE(line, nullptr) << error;
        EXPECT_EQ(line->kind(), CallerLineKind::Pty);
        // The BBS's descriptor keeps its flags: the line reopened it.
        EXPECT_FALSE(fcntl(pty.slave, F_GETFL) & O_NONBLOCK);
    }
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST(CallerLine, PseudoTerminalWhoseCallerHangsUp) {
    Pty pty;
    std::string error;
    auto line = CallerLine::Open(pty.path, &error);
    ASSERT_NE(line, nullptr) << error;
    EXPECT_TRUE(line->carrier());
    // The test's ends are closed; the line keeps its own descriptor from opening the path, yet
    // write, up and wait_for_data all see the caller gone.
    close(pty.master);
    pty.master = -1;
    close(pty.slave);
    pty.slave = -1;
    EXPECT_FALSE(line->write(std::string(100, 'x'), 1000));
    EXPECT_FALSE(line->up());
    EXPECT_FALSE(line->wait_for_data(100));
}

TEST(CallerLine, SighupIsCarrierLossOnlyWhereTheLineSaysSo) {
    InstallCancelSignals();
    ClearCancelRequest();
    SetHangupIsCarrierLoss(false);
    // raise runs the handler in this thread before returning, so the flags can be checked right
    // after; with the setting off SIGHUP counts as a cancel.
    raise(SIGHUP);
    EXPECT_TRUE(CancelRequested());
    EXPECT_FALSE(HangupReceived());
    ClearCancelRequest();
    SetHangupIsCarrierLoss(true);
    raise(SIGHUP);
    EXPECT_FALSE(CancelRequested());
    EXPECT_TRUE(HangupReceived());
    raise(SIGTERM);  // still a cancel
    EXPECT_TRUE(CancelRequested());
    ClearCancelRequest();
    SetHangupIsCarrierLoss(false);
    // Default handling is restored so the installed handlers do not reach other tests in this
    // binary.
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace mrv
