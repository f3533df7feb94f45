// Text from an upload, through the real morvante program and the real
// packers: a description never forges or removes a FILES.BBS line, the
// lines the checker does not change come back byte for byte whatever their
// length, control characters never reach the list, the log or the result
// lines.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "config/cfg_record.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class HostileText : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        write_host("c/src/README.TXT", "the program's own text\r\n");
        write_config(defaults());
    }
    // c/up/<upload> as a ZIP of README.TXT and, when diz is given, a
    // FILE_ID.DIZ of those bytes.
    void upload(const std::string& name, const std::optional<std::string>& diz = std::nullopt) {
        std::vector<std::string> args = {"-q", "-X", host("c/up/" + name), "README.TXT"};
        std::remove(host("c/src/FILE_ID.DIZ").c_str());
        if (diz) {
            write_host("c/src/FILE_ID.DIZ", *diz);
            args.push_back("FILE_ID.DIZ");
        }
        std::remove(host("c/up/" + name).c_str());
        make("/usr/bin/zip", args);
    }
    test::ProgramRun run(const std::vector<std::string>& args) { return run_morvante(args, board_env()); }
    std::string list() { return read_host("c/up/FILES.BBS"); }
    std::string log() { return read_host("c/mrv/MORVANTE.LOG"); }
};

TEST_F(HostileText, ADescriptionCannotForgeAnEntry) {
    // The first line fills the entry to 255 characters with its counter and
    // name column; what stood behind (a whole entry line) is cut off.
    const std::string fill = std::string(237, 'x');
    write_host("c/up/FILES.BBS", "FOO.ZIP      [12] Old foo\r\n +old second\r\nBAR.ZIP      Bar text\r\n +bar second\r\n");
    upload("FOO.ZIP", fill + "EVIL.ZIP  Fake\r\nsecond line\r\n");
    ASSERT_EQ(run({"FOO.ZIP"}).exit_code, 0);
    const std::string foo = "FOO.ZIP      [12] " + fill + "\r\n +second line\r\n";
    EXPECT_EQ(list(), foo + "BAR.ZIP      Bar text\r\n +bar second\r\n");

    // The next rewrite of the list (another upload's description) and the
    // check of the name the description carried leave every entry standing.
    upload("BAR.ZIP", "Bar new\r\n");
    ASSERT_EQ(run({"BAR.ZIP"}).exit_code, 0);
    upload("EVIL.ZIP");
    ASSERT_EQ(run({"EVIL.ZIP"}).exit_code, 0);
    EXPECT_EQ(list(), foo + "BAR.ZIP      Bar new\r\n");
    EXPECT_EQ(read_host("c/up/PFILES.BBS"), "EVIL.ZIP     Keine Beschreibung verf\x81gbar\r\n");
}

TEST_F(HostileText, LinesOfEveryLengthSurviveRewrites) {
    const std::string others = " " + std::string(253, 'a') + "\r\n" +   // 254 characters
                               " " + std::string(254, 'b') + "\r\n" +   // 255
                               " " + std::string(255, 'c') + "\r\n" +   // 256
                               " " + std::string(299, 'd') + "\r\n" +   // 300
                               // An entry of another program, 300 characters: its tail is no entry.
                               "OTHER.ZIP    " + std::string(242, 'e') + "EVIL.ZIP  tail" + std::string(31, 'f') + "\r\n" +
                               "UNIX.ZIP     a line of a Linux editor\n" + std::string(254, 'g') + "\r\n";
    // Behind an empty line: no continuation of the entry above it.
    const std::string tail = "\r\n " + std::string(254, 'h') + "\r\nLAST.ZIP     without line end";
    write_host("c/up/FILES.BBS", others + "FOO.ZIP      Old text\r\n +old second\r\n" + tail);
    // Description lines of 254, 255 and 300 characters: cut to fit the list.
    upload("FOO.ZIP", std::string(254, 'L') + "\r\n" + std::string(255, 'M') + "\r\n" + std::string(300, 'N') + "\r\n");
    const std::string entry = "FOO.ZIP      " + std::string(242, 'L') + "\r\n +" + std::string(253, 'M') + "\r\n +" +
                              std::string(253, 'N') + "\r\n";
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(run({"FOO.ZIP"}).exit_code, 0);
        EXPECT_EQ(list(), others + entry + tail);
        upload("FOO.ZIP", std::string(254, 'L') + "\r\n" + std::string(255, 'M') + "\r\n" + std::string(300, 'N') + "\r\n");
    }
    // An upload named by nothing but the long line's tail is not listed.
    upload("EVIL.ZIP");
    ASSERT_EQ(run({"EVIL.ZIP"}).exit_code, 0);
    EXPECT_EQ(list(), others + entry + tail);
    EXPECT_TRUE(Has(read_host("c/up/PFILES.BBS"), "EVIL.ZIP"));
}

TEST_F(HostileText, ControlCharactersNeverReachListLogOrResultLine) {
    write_host("c/up/FILES.BBS", "FOO.ZIP      Old text\r\n");
    upload("FOO.ZIP", std::string("Tool\x1B[2J\x07 v1\x0C end\x08x") + std::string("\0!", 2) + "\r\n\x1B[0m second\r\n");
    auto r = run({"FOO.ZIP", "/U", "Hans\r\n! Forged"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(list(), "FOO.ZIP      Tool [2J  v1  end x !\r\n + [0m second\r\n");
    EXPECT_TRUE(Has(log(), "\x10 Uploader: Hans??! Forged \r\n")) << log();
    EXPECT_FALSE(Has(log(), "\n! Forged"));

    // Host names with C1 controls, as UTF-8 and as bare bytes (CSI 9Bh).
    const struct {
        const char* name;
        std::string host_name;
        std::string shown;
    } cases[] = {
        {"UTF-8 C1", "c1\xC2\x9B" "31m\xC2\x85.zip", "c1?31m?.zip"},
        {"bare C1 bytes", "raw\x9B" "31m\x85.zip", "raw?31m?.zip"},
        {"C0 and DEL", "ctl\x1B[1m\x7F\r\n.zip", "ctl?[1m???.zip"},
        {"other UTF-8 stays", "gr\xC3\xBC\xC3\x9F" "e.zip", "gr\xC3\xBC\xC3\x9F" "e.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        upload("PLAIN.ZIP");
        ASSERT_EQ(std::rename(host("c/up/PLAIN.ZIP").c_str(), host("c/up/" + c.host_name).c_str()), 0);
        r = run({host("c/up/" + c.host_name)});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_TRUE(Has(r.output, host("c/up/") + c.shown + ": No problems detected")) << r.output;
        for (const char* control : {"\xC2\x9B", "\xC2\x85", "\x9B", "\x85", "\x1B", "\x7F"}) {
            EXPECT_FALSE(Has(r.output, control)) << int(static_cast<unsigned char>(control[0]));
        }
        for (const auto& entry : std::filesystem::directory_iterator(host("c/up"))) {
            if (entry.path().extension() == ".zip" || entry.path().extension() == ".ZIP") {
                std::filesystem::remove(entry.path());
            }
        }
    }
    for (const char c : log()) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || byte == '\r' || byte == '\n' || byte == 0x10) << int(byte);
    }
}

}  // namespace
}  // namespace mrv
