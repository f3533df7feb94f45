/*
 * Tests how the command line becomes run state: option parsing, the node suffix, the choice of run
 * mode and the turning of host paths into DOS paths. The Parsed helper runs ParseOptions and then
 * SetRunMode on a fresh RunState, because the mode is decided from the options already parsed. A
 * config file name goes to a separate ConfigState, and QuickDelete is a global that the tests set
 * back by hand.
 */
#include "checker/drivers/command_line.h"

#include "common/files/wild_delete.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// The suffix is three lowercase hex digits of the node number's low 12 bits: 10 gives "00a", and
// 4096 wraps to "000".
TEST(CommandLine, NodeSuffix) {
    EXPECT_EQ(NodeSuffixFor(1), "001");
    EXPECT_EQ(NodeSuffixFor(10), "00a");
    EXPECT_EQ(NodeSuffixFor(255), "0ff");
    EXPECT_EQ(NodeSuffixFor(4096), "000");
}

// The config is filled into a local and copied out only when asked for, so callers that ignore it
// pass nothing.
RunState Parsed(std::vector<std::string> params, ConfigState* config_out = nullptr) {
    RunState run;
    run.params = std::move(params);
    ConfigState config;
    ParseOptions(run, config);
    SetRunMode(run);
    if (config_out) *config_out = config;
    return run;
}

// /P: takes only ports 0 to 8 and needs a colon as third character. A non-numeric /N: leaves node
// 0. "/." maps ZIP to 2 and ARJ to 1 in either case. /T: maps "+" to 2, "-" to 1 and anything else
// to 0.
TEST(CommandLine, Options) {
    EXPECT_EQ(Parsed({"FOO.ZIP", "/P:8"}).port_override, 8);
    EXPECT_EQ(Parsed({"FOO.ZIP", "/P:0"}).port_override, 0);
    EXPECT_FALSE(Parsed({"FOO.ZIP", "/P:9"}).port_override);
    EXPECT_FALSE(Parsed({"FOO.ZIP", "/PX8"}).port_override);  // third character not a colon
    EXPECT_EQ(Parsed({"FOO.ZIP", "/n:10"}).NodeNr, 10);
    EXPECT_EQ(Parsed({"FOO.ZIP", "/N:ten"}).NodeNr, 0);
    EXPECT_EQ(Parsed({"FOO.ZIP", "/.zip"}).cvt_override, 2);
    EXPECT_EQ(Parsed({"FOO.ZIP", "/.ARJ"}).cvt_override, 1);
    EXPECT_FALSE(Parsed({"FOO.ZIP", "/.RAR"}).cvt_override);
    EXPECT_EQ(Parsed({"FOO.ZIP", "/T:+"}).TouchOverride, 2);
    EXPECT_EQ(Parsed({"FOO.ZIP", "/T:-"}).TouchOverride, 1);
    EXPECT_EQ(Parsed({"FOO.ZIP", "/T:x"}).TouchOverride, 0);
    EXPECT_TRUE(Parsed({"FOO.ZIP", "/SUB"}).WithSubdirs);
    ConfigState config;
    Parsed({"FOO.ZIP", "/C:node2"}, &config);
    EXPECT_EQ(config.CfgFileName, "node2");
    // QuickDelete is global state outside RunState, so it is cleared before and after to keep
    // other tests from seeing true.
    QuickDelete = false;
    Parsed({"/q&d"});
    EXPECT_TRUE(QuickDelete);
    QuickDelete = false;
}

// /U swallows every later parameter, each followed by a blank, so "/N:3" ends up in the name and
// the node stays 0.
TEST(CommandLine, UploaderTakesTheRestAsTyped) {
    const RunState run = Parsed({"FOO.ZIP", "/U", "Hans", "Meier", "/N:3"});
    EXPECT_EQ(run.UploaderName, "Hans Meier /N:3 ");
    EXPECT_EQ(run.NodeNr, 0);
}

// A file name alone is OneFile and a trailing backslash counts as a wildcard; /BASE wins both over
// a file name and over /B.
TEST(CommandLine, RunModes) {
    const std::pair<std::vector<std::string>, std::uint8_t> cases[] = {
        {{"C:\\UP\\FOO.ZIP"}, OneFile},
        {{"/a", "C:\\UP\\FOO.ZIP"}, OneFileA},
        {{"/B"}, OneFileB},
        {{"C:\\UP\\*.ZIP"}, WildCard},
        {{"C:\\UP\\"}, WildCard},
        {{"C:\\UP\\FOO.ZIP", "/BASE"}, Base},
        {{"/BASE"}, Base},
        {{"/B", "/BASE"}, Base},
    };
    for (const auto& [params, mode] : cases) {
        SCOPED_TRACE(params.front());
        EXPECT_EQ(Parsed(params).RunMode, mode);
    }
}

using HostParameters = test::TempDrives;

// Host paths are mapped to upper-case DOS paths on their drive, a /C: prefix keeps its option
// while its path is converted, and options and DOS-form arguments pass unchanged.
TEST_F(HostParameters, HostPathsBecomeDosPathsAndNeverOptions) {
    write_host("c/bbs/base/foo.zip");
    write_host("c/up/My Upload.zip");
    ASSERT_TRUE(fs().change_dir("C:\\UP"));
    const std::pair<std::string, std::string> cases[] = {
        {host("c/bbs/base/foo.zip"), "C:\\BBS\\BASE\\FOO.ZIP"},
        {host("c/bbs/base/*.zip"), "C:\\BBS\\BASE\\*.ZIP"},
        {host("c/bbs/base/"), "C:\\BBS\\BASE\\"},
        {"/C:" + host("c/bbs/base/x.cfg"), "/C:C:\\BBS\\BASE\\X.CFG"},
        {"/BASE", "/BASE"},
        {"/N:3", "/N:3"},
        {"C:\\UP\\FOO.ZIP", "C:\\UP\\FOO.ZIP"},
        {"*.ZIP", "*.ZIP"},
    };
    for (const auto& [arg, expected] : cases) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(DosParameters({arg}).front(), expected);
    }
    // A relative host path needs the host's current directory, which the
    // program turns into the current DOS directory at start.
    EXPECT_EQ(DosParameters({"/U", host("c/bbs/base/foo.zip")})[1], host("c/bbs/base/foo.zip"));
    // Converting before parsing gives the host path a drive letter in place of its leading slash,
    // so ParseOptions cannot take it for the /BASE option.
    const RunState run = Parsed(DosParameters({host("c/bbs/base/foo.zip")}));
    EXPECT_EQ(run.RunMode, OneFile);  // "/bbs/base/..." is not "/BASE"
}

}  // namespace
}  // namespace mrv
