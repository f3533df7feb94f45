// The personalities run inside the checker's process: the tool step starts
// the Linux tool alone, and says, exits and leaves behind exactly what the
// personality program does.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "config/packer_table.h"
#include "exec/program_exec.h"
#include "tests/support/drives_with_tools.h"
#include "tools/hosted_run.h"

namespace mrv {
namespace {

// Compares each tool personality run inside this process with the same command line run as a
// separate program. The fixture's files are empty work, elsewhere and up directories, plus a
// source tree in c/src that holds a nested 3000-byte file.
class HostedRun : public test::DrivesWithTools {
protected:
    void SetUp() override {
        DrivesWithTools::SetUp();
        make_host_dir("c/work");
        make_host_dir("c/elsewhere");
        make_host_dir("c/up");
        write_host("c/src/README.TXT", "read me\n");
        write_host("c/src/SUB/DEEP.TXT", std::string(3000, 'd'));
        table_ = ToolPackers();
        // The work directory is the current DOS directory for every command the tests run.
        ASSERT_TRUE(fs().change_dir("C:\\WORK"));
    }
    void TearDown() override {
        // MRV_TOOLS is cleared even when a test stops midway, so later tests never inherit the
        // elsewhere setting.
        unsetenv("MRV_TOOLS");
        DrivesWithTools::TearDown();
    }

    // What one run shows from outside; the two ways of running are compared field by field.
    struct Outcome {
        std::uint16_t code = 0;
        std::vector<std::string> said;
        std::vector<std::string> left;  // what the work directory holds after
        std::string out_file;           // C:\OUT.TXT, the redirected output
    };
    // Runs a command line from an empty work directory, in this process or
    // (with the personalities' directory named elsewhere) as the program.
    Outcome run(const std::string& program, const std::string& arguments, bool in_process) {
        // The work directory and OUT.TXT are reset before each run, so the two runs of one case
        // never see each other's results.
        std::filesystem::remove_all(host("c/work"));
        make_host_dir("c/work");
        std::filesystem::remove(host("c/OUT.TXT"));
        if (in_process) unsetenv("MRV_TOOLS");
        else setenv("MRV_TOOLS", host("c/elsewhere").c_str(), 1);
        const ExecResult r = PlainExec(program, arguments);
        // MRV_TOOLS is cleared again at once, so the setting never reaches the rest of the test.
        unsetenv("MRV_TOOLS");
        // out_file is empty when no OUT.TXT was written.
        Outcome o{r.dos_exit_code(), r.output, {}, host_exists("c/OUT.TXT") ? read_host("c/OUT.TXT") : ""};
        // The recursive walk lists directories as well as files, by path relative to work (e.g.
        // SUB and SUB/DEEP.TXT). Sorting makes the lists comparable whatever order the directory
        // gives.
        for (const auto& e : std::filesystem::recursive_directory_iterator(host("c/work"))) {
            o.left.push_back(std::filesystem::relative(e.path(), host("c/work")).string());
        }
        std::sort(o.left.begin(), o.left.end());
        return o;
    }
    // Rows are indexed by the number the tests use, with no range check.
    const PackerEntry& row(int n) const { return table_.rows[static_cast<std::size_t>(n)]; }

    PackerTable table_;
};

TEST_F(HostedRun, OnlyOurOwnProgramIsRunHere) {
    const std::string tools = TOOLS_DIR;
    // Only files in the tools directory named after a personality count as our own.
    EXPECT_NE(tools::OwnPersonality(tools + "/arj", tools), nullptr);
    EXPECT_NE(tools::OwnPersonality(tools + "/pkunzip", tools), nullptr);
    EXPECT_EQ(tools::OwnPersonality(tools + "/mrvtool", tools), nullptr);  // no personality by that name
    EXPECT_EQ(tools::OwnPersonality("/usr/bin/arj", tools), nullptr);     // the Linux tool of that name
    // A copy of the program elsewhere is some other program to us.
    std::filesystem::copy_file(tools + "/mrvtool", host("c/elsewhere/arj"));
    EXPECT_EQ(tools::OwnPersonality(host("c/elsewhere/arj"), tools), nullptr);
}

TEST_F(HostedRun, HostileMembersAreRefusedBeforeAnythingIsUnpacked) {
    // "../" climbing out, and an absolute name.
    for (const char* member : {"../../escaped.txt", "/abs.txt"}) {
        SCOPED_TRACE(member);
        // OK.TXT is written before the crafted member. An empty work directory afterwards
        // therefore shows the names were checked before any member was written.
        const auto crafted = test::RunProgram(
            "/usr/bin/python3",
            {"-c", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr('OK.TXT','fine')\n"
                   "z.writestr(sys.argv[2],'x')\nz.close()",
             host("c/up/SLIP.ZIP"), member},
            {});
        ASSERT_EQ(crafted.exit_code, 0) << crafted.output;
        const Outcome here = run(row(2).UnpackProgram.str(), row(2).UnpackDirParams.str() + " C:\\UP\\SLIP.ZIP *.*", true);
        EXPECT_EQ(here.code, 3);
        ASSERT_FALSE(here.said.empty());
        EXPECT_NE(here.said.back().find("; the archive is refused"), std::string::npos) << here.said.back();
        EXPECT_TRUE(here.left.empty()) << testing::PrintToString(here.left);
        // From c/work, ../../escaped.txt would land at the temp root, host("escaped.txt").
        // c/escaped.txt covers a climb that stops one level short.
        EXPECT_FALSE(host_exists("escaped.txt"));
        EXPECT_FALSE(host_exists("c/escaped.txt"));
    }
}

TEST_F(HostedRun, SaysExitsAndLeavesWhatTheProgramDoes) {
    make({"/usr/bin/arj", "a", "-r", "-y", host("c/up/T.ARJ"), "README.TXT", "SUB"});
    make({"/usr/bin/zip", "-q", "-r", host("c/up/T.ZIP"), "README.TXT", "SUB"});
    write_host("c/up/BAD.ZIP", "PK\x03\x04 not really a zip at all");
    write_host("c/mrv/BANNER.TXT", "Checked by MORVANTE\n");
    // The SCAN cases read this one-line database through MRV_CLAMAV_DB, which is unset again at
    // the end of the test.
    write_host("c/db/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n");
    setenv("MRV_CLAMAV_DB", host("c/db/test.hdb").c_str(), 1);
    const std::string scan = tools_dir() + "\\SCAN";
    struct Case {
        const char* what;
        std::string program, arguments;
    };
    // The cases cover success, failure, a missing archive, a format with no installed tool,
    // COMMAND.COM redirection in both directions, and SCAN with and without something to scan.
    const Case cases[] = {
        {"ARJ test", row(1).UnpackProgram.str(), row(1).TestParams.str() + " C:\\UP\\T.ARJ"},
        {"ARJ unpack", row(1).UnpackProgram.str(), row(1).UnpackDirParams.str() + " C:\\UP\\T.ARJ *.*"},
        {"ZIP unpack flat", row(2).UnpackProgram.str(), row(2).UnpackParams.str() + " C:\\UP\\T.ZIP *.*"},
        {"a damaged ZIP", row(2).UnpackProgram.str(), row(2).TestParams.str() + " C:\\UP\\BAD.ZIP"},
        {"a missing archive", row(3).UnpackProgram.str(), row(3).TestParams.str() + " C:\\UP\\NONE.LZH"},
        {"ZIP pack of nothing", row(2).PackProgram.str(), row(2).PackDirParams.str() + " C:\\UP\\NEW.ZIP *.*"},
        {"ZIP comment from a redirected input", "COMMAND.COM",
         " /C " + row(2).PackProgram.str() + " -Z C:\\UP\\T.ZIP <C:\\MRV\\BANNER.TXT"},
        {"ZIP refusal into a redirected output", "COMMAND.COM",
         " /C " + row(2).UnpackProgram.str() + " -d C:\\UP\\BAD.ZIP *.* >C:\\OUT.TXT"},
        {"no installed tool", row(7).UnpackProgram.str(), row(7).TestParams.str() + " C:\\UP\\T.SQZ"},
        {"scan with clamscan", scan, "/NOMEM C:\\UP"},
        {"scan of nothing", scan, "/NOMEM C:\\NOWHERE"},
    };
    // Each case runs first as a separate program, then in this process. The exit code, the lines
    // said, what is left in work and the redirected output must all agree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome program = run(c.program, c.arguments, false);
        const Outcome here = run(c.program, c.arguments, true);
        EXPECT_EQ(here.code, program.code);
        EXPECT_EQ(here.said, program.said);
        EXPECT_EQ(here.left, program.left);
        EXPECT_EQ(here.out_file, program.out_file);
    }
    unsetenv("MRV_CLAMAV_DB");
}

TEST_F(HostedRun, TheLinuxToolIsTheOnlyProcessOfTheStep) {
    // The real tool behind a probe that notes its parent; for ARJ the
    // personalities' directory comes first on the PATH, and its "arj" (the
    // personality itself) must not be taken for Debian's.
    make({"/usr/bin/zip", "-q", host("c/up/T.ZIP"), "README.TXT"});
    make({"/usr/bin/arj", "a", "-y", host("c/up/T.ARJ"), "README.TXT"});
    struct Case {
        const char* tool;
        int row;
        const char* archive;
        std::string path_before;
    };
    const Case cases[] = {
        {"unzip", 2, "C:\\UP\\T.ZIP", host("c/bin")},
        {"arj", 1, "C:\\UP\\T.ARJ", std::string(TOOLS_DIR) + ":" + host("c/bin")},
    };
    // The PATH at entry, put back after each case.
    const std::string path = std::getenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // The wrapper writes its parent's pid to c/parent and then execs the real tool. The pid it
        // records is that of whatever process started the tool.
        write_host(std::string("c/bin/") + c.tool,
                   "#!/bin/sh\necho $PPID > " + host("c/parent") + "\nexec /usr/bin/" + c.tool + " \"$@\"\n");
        // owner_all makes the wrapper executable for the test user, replacing its other permission
        // bits.
        std::filesystem::permissions(host(std::string("c/bin/") + c.tool), std::filesystem::perms::owner_all);
        // c/bin sits ahead of the normal PATH, so the wrapper is found before /usr/bin's tool.
        setenv("PATH", (c.path_before + ":" + path).c_str(), 1);
        const Outcome here = run(row(c.row).UnpackProgram.str(), row(c.row).UnpackParams.str() + " " + c.archive + " *.*", true);
        // PATH is restored before the checks, so the next case starts from the normal PATH.
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(here.code, 0) << testing::PrintToString(here.said);
        // UnpackParams is the flat form, and both archives hold only README.TXT.
        EXPECT_EQ(here.left, std::vector<std::string>{"README.TXT"});
        // The wrapper's parent being this test process means no shell or other process stood
        // between the step and the tool.
        EXPECT_EQ(read_host("c/parent"), std::to_string(getpid()) + "\n");
    }
}

}  // namespace
}  // namespace mrv
