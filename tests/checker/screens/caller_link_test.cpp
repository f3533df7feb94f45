// What the caller receives, read on the far end of a socket pair.
#include "checker/screens/caller_link.h"

#include <cstdlib>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "checker/screens/checker_screen.h"

namespace mrv {
namespace {

// Each test runs against a Unix socket pair: the checker writes to fds_[1] as COM port 2, and the
// test plays the caller on fds_[0].
class CallerLink : public ::testing::Test {
protected:
    void SetUp() override {
        // SOCK_CLOEXEC keeps both ends out of any child process, so closing them here really ends
        // the connection.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_), 0);
        // The link finds its line through MRV_COM2 in the form "fd:<number>", which is why
        // com_port is 2 below.
        setenv("MRV_COM2", ("fd:" + std::to_string(fds_[1])).c_str(), 1);
        setup_ = ScreenSetup{};
        setup_.com_port = 2;
        // With ansi_mode 0 the caller is treated as plain text unless a test raises it.
        setup_.ansi_mode = 0;
        TellScreens(setup_);
        ResetCallerLink();
        // Set after the reset so that a terminal which never answers a position query costs only
        // 50 ms per query.
        Caller().query_wait_ms = 50;
    }
    void TearDown() override {
        // The link and the setup are reset before the descriptors close, so no later test starts
        // with port 2 or the variable; an fd of -1 was already closed by the test.
        ResetCallerLink();
        TellScreens(ScreenSetup{});
        unsetenv("MRV_COM2");
        for (int fd : fds_) {
            if (fd >= 0) close(fd);
        }
    }
    // Everything the caller has received so far.
    std::string received() {
        // Drains fds_[0] until 100 ms pass with nothing to read, or read reports end of file or an
        // error, so each call returns only what arrived since the previous call.
        std::string got;
        char buf[4096];
        struct pollfd p {fds_[0], POLLIN, 0};
        while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = read(fds_[0], buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    int fds_[2] = {-1, -1};  // the caller's end, the checker's end
    ScreenSetup setup_;
};

// The low nibble gives the foreground and the high nibble the background, each with its three
// colour bits in reverse order; bit 3 adds 1 and bit 7 adds 5. Thus 0x1E gives 1, 33 and 44, and
// 0x70 gives 30 on 47.
TEST_F(CallerLink, ColourSequences) {
    EXPECT_EQ(AnsiColour(0x1E), "\x1B[0;1;33;44m");
    EXPECT_EQ(AnsiColour(0x8F), "\x1B[0;1;5;37;40m");
    EXPECT_EQ(AnsiColour(0x07), "\x1B[0;37;40m");
    EXPECT_EQ(AnsiColour(0x70), "\x1B[0;30;47m");
}

TEST_F(CallerLink, DetectionWithAnsiModeAsked) {
    // A terminal that answers the cursor position request, and one that
    // stays silent.
    std::thread terminal([this] {
        char buf[64];
        struct pollfd p {fds_[0], POLLIN, 0};
        if (poll(&p, 1, 5000) > 0 && read(fds_[0], buf, sizeof buf) > 0) (void)!write(fds_[0], "\x1B[24;80R", 8);
    });
    // ansi_mode 2 asks the link to find out by querying the terminal.
    setup_.ansi_mode = 2;
    TellScreens(setup_);
    DetectCaller();
    terminal.join();
    EXPECT_TRUE(Caller().FossilOn);
    EXPECT_TRUE(Caller().RemoteWanted);
    EXPECT_TRUE(Caller().CallerAnsi);
    EXPECT_FALSE(Caller().RemoteOn);  // nothing before the action screen

    // The same socket now has no one answering, so detection runs through its queries and the
    // caller stays plain text.
    ResetCallerLink();
    Caller().query_wait_ms = 50;
    DetectCaller();
    EXPECT_TRUE(Caller().RemoteWanted);
    EXPECT_FALSE(Caller().CallerAnsi);
    // Four queries went out, each ESC [6n and four backspaces.
    std::string queries;
    for (int i = 0; i < 4; ++i) queries += "\x1B[6n\b\b\b\b";
    // Searched for rather than compared, so other bytes written around the queries do not matter.
    EXPECT_NE(received().find(queries), std::string::npos);
}

TEST_F(CallerLink, NoLineNoCarrierPortZeroAndBaseModeSendNothing) {
    // Each case gives the link a reason to stay off line: no port, a base run, a port with no
    // MRV_COM variable set, or a caller that has hung up.
    struct Case {
        const char* name;
        int port;
        bool base_run;
        bool caller_closed;
    } cases[] = {
        {"port 0", 0, false, false},
        {"base mode", 2, true, false},
        {"no line on port 3", 3, false, false},
        {"no carrier", 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCallerLink();
        setup_.com_port = static_cast<std::uint8_t>(c.port);
        setup_.base_run = c.base_run;
        TellScreens(setup_);
        // The shutdown is not undone within the loop, so the "no carrier" case must stay last;
        // received() is skipped for it because the caller's end is shut down.
        if (c.caller_closed) shutdown(fds_[0], SHUT_RDWR);
        DetectCaller();
        // Each of these calls would write to a connected caller.
        AKTIONSCREEN2COM();
        Screen().SetAction(action::kUnpack);
        Screen().SetMessie("Entpacke");
        RemoteSummary(ShownArchive{});
        EXPECT_FALSE(Caller().RemoteWanted);
        EXPECT_FALSE(Caller().RemoteOn);
        EXPECT_TRUE(HangUp());  // nothing to hang up
        if (!c.caller_closed) {
            EXPECT_EQ(received(), "");
        }
    }
}

TEST_F(CallerLink, PlainTextCallerSeesOneLinePerArchive) {
    DetectCaller();
    AKTIONSCREEN2COM();
    const std::string box = received();
    // The box opens with CR LF and a 79-character top edge: a corner, 77 fill characters and a
    // corner.
    EXPECT_EQ(box.substr(0, 2 + 79), "\r\n\xD5" + std::string(77, '\xCD') + "\xB8");
    EXPECT_NE(box.find("\xB3\xDB\xDB"), std::string::npos);

    Screen().ShowDiskLabel("FOO", ".ZIP", ShownArchive{});
    Screen().SetAction(action::kUnpack);
    Screen().ShowDiskLabel("FOO", ".ZIP", ShownArchive{});  // the same archive: no new prefix
    Screen().SetAction(action::kVirusSearch);
    // The plain-text caller gets the archive prefix, then each 21-character action name, with 21
    // backspaces to write the next name over the last.
    EXPECT_EQ(received(), "[FOO.ZIP] -=> " " Entpacke Archiv     " + std::string(21, '\b') + " Viren Suche         ");
    Screen().ShowDiskLabel("BAR", ".ARJ", ShownArchive{.bad = true, .done = 1});
    // A new archive backs up over the old prefix (14 characters) and the action name (21), then
    // writes a tally of the counts and the new prefix.
    EXPECT_EQ(received(), std::string(14 + 21, '\b') + "<Done:1 Bad:1>  [BAR.ARJ] -=> ");
    Screen().SetAction(action::kVirusSearch);
    RemoteSummary(ShownArchive{.infected = true, .done = 2});
    const std::string summary = received();
    // Setting the action again writes its name; the summary then sends 30 + 21 backspaces to undo
    // the 16-character tally, the 14-character prefix and that name.
    EXPECT_EQ(summary.substr(0, 21 + 30 + 21), " Viren Suche         " + std::string(30 + 21, '\b'));
    EXPECT_NE(summary.find("\xB2\xB2\xB1\xB1\xB0\xB0 [2] files done   Bad : [1]    Virus : [1] \xB0\xB0\xB1\xB1\xB2\xB2"),
              std::string::npos);
    // Three CR LF pairs end the summary.
    EXPECT_EQ(summary.substr(summary.size() - 6), "\r\n\r\n\r\n");
}

TEST_F(CallerLink, AnsiCallerGetsPositionsAndColours) {
    setup_.ansi_mode = 1;
    setup_.colours.attr[ColourTable::ActionActive] = 0x4E;  // the caller's colours are the setup's
    TellScreens(setup_);
    DetectCaller();
    AKTIONSCREEN2COM();
    const std::string screen = received();
    // rfind at position 0 checks that the screen starts with the reset colour, clear screen and
    // cursor home sequences.
    EXPECT_EQ(screen.rfind("\x1B[0;37;40m\x1B[2J\x1B[1;1H", 0), 0u);
    EXPECT_NE(screen.find("\x1B[23;1H"), std::string::npos);  // the status row

    // Column 80 of row 25 and columns 0 and 81 are refused, so none of the three moves sends
    // anything.
    RemoteGotoXY(80, 25);
    RemoteGotoXY(0, 1);
    RemoteGotoXY(81, 1);
    EXPECT_EQ(received(), "");

    const ColourTable& colours = setup_.colours;
    Screen().SetAction(action::kUnpack);
    Screen().SetAction(action::kUnpack);  // the same box twice stays running
    const std::string boxes = received();
    // The running box is drawn at row 6, column 16, in the ActionActive colour of the setup.
    EXPECT_NE(boxes.find("\x1B[6;16H" + AnsiColour(colours[ColourTable::ActionActive]) + " Entpacke Archiv     "),
              std::string::npos);
    // The second SetAction draws the box again, so its text appears twice and comes last.
    EXPECT_NE(boxes.rfind(" Entpacke Archiv     "), boxes.find(" Entpacke Archiv     "));
    EXPECT_EQ(boxes.substr(boxes.size() - 21), " Entpacke Archiv     ");

    Screen().SetMessie(std::string(60, 'x'));
    // Sixty characters are cut to 55 and drawn at row 9, column 24, in the ActionMessage colour.
    EXPECT_EQ(received(), "\x1B[9;24H" + AnsiColour(colours[ColourTable::ActionMessage]) + std::string(55, 'x'));
    RemoteSummary(ShownArchive{});
    // An ANSI caller's summary is only the reset colour, clear screen and cursor home.
    EXPECT_EQ(received(), "\x1B[0;37;40m\x1B[2J\x1B[1;1H");
}

TEST_F(CallerLink, ALostCallerIsNotWrittenToAgain) {
    DetectCaller();
    AKTIONSCREEN2COM();
    (void)received();
    // Closing the caller's end makes the next write fail.
    close(fds_[0]);
    // -1 keeps TearDown from closing it again.
    fds_[0] = -1;
    Screen().SetAction(action::kUnpack);
    // The failed write in SetAction takes the caller off line and leaves a non-empty reason.
    EXPECT_FALSE(CallerOnLine());
    EXPECT_NE(Caller().line->gone_reason(), "");
    EXPECT_TRUE(HangUp());  // the line is down already
}

}  // namespace
}  // namespace mrv
