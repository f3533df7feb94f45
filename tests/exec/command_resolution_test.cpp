/*
 * Tests program lookup, command-processor lookup, redirection parsing, path checking and the
 * choice of a swap directory, all against temporary drives that map C: and D: to host directories.
 * The fixture places executable and non-executable files on both drives, sets PATH to D:\BIN's
 * host directory followed by /usr/bin, and calls ForgetComspec at both ends of each test. TearDown
 * puts PATH back and clears COMSPEC, TMP and TEMP, so no test's environment reaches the next. Most
 * tests walk a table of cases, and SCOPED_TRACE names the input of any row that fails.
 */
#include "exec/command_resolution.h"

#include <sys/stat.h>

#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

class Resolution : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        const char* path = getenv("PATH");
        // An unset PATH is saved as an empty string, so TearDown sets PATH to empty rather than
        // removing it.
        saved_path_ = path ? path : "";
        executable("c/tools/SCAN.COM");
        executable("c/tools/SCAN.EXE");
        executable("d/bin/SCAN.EXE");
        executable("d/bin/arj");
        write_host("d/bin/DATA.EXE");  // not executable
        write_host("d/bin/RUN.BAT", "@echo off\r\n");
        // PATH holds a host path, yet the table expects DOS names such as D:\BIN\ARJ back, so
        // lookups along PATH report the matching DOS name.
        setenv("PATH", (host("d/bin") + ":/usr/bin").c_str(), 1);
        ForgetComspec();
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        unsetenv("COMSPEC");
        unsetenv("TMP");
        unsetenv("TEMP");
        ForgetComspec();
        TempDrives::TearDown();
    }
    void executable(const std::string& rel) {
        write_host(rel, "#!/bin/sh\nexit 0\n");
        // Mode 0755 is what makes a file count as a program; DATA.EXE lacks it and resolves to 0.
        chmod(host(rel).c_str(), 0755);
    }
    std::string saved_path_;
};

TEST_F(Resolution, ProgramTable) {
    // The current directory is searched first: SCAN resolves to C:\TOOLS\SCAN.COM even though
    // D:\BIN\SCAN.EXE lies on PATH.
    ASSERT_TRUE(fs().change_dir("C:\\TOOLS"));
    struct Case {
        const char* name;
        int kind;
        const char* resolved;
    };
    const Case cases[] = {
        {"SCAN", 1, "C:\\TOOLS\\SCAN.COM"},  // .COM before .EXE
        {"scan.exe", 1, "C:\\TOOLS\\SCAN.EXE"},
        {"D:\\BIN\\SCAN", 1, "D:\\BIN\\SCAN.EXE"},
        {"ARJ.EXE", 1, "D:\\BIN\\ARJ"},        // along PATH, the Linux tool
        {"ARJ", 1, "D:\\BIN\\ARJ"},
        {"RUN", 2, "D:\\BIN\\RUN.BAT"},
        {"C:\\NOWHERE\\SCAN", -2, ""},         // the directory does not exist
        {"C:\\TOOLS\\ARJ", 0, ""},             // a directory was named: no PATH search
        {"DATA.EXE", 0, ""},                   // there, but not executable on this host
        {"NOPE.EXE", 0, ""},
        {"*.EXE", -3, ""},
        {"D:\\BIN", 0, ""},                    // a directory is no program
        {"", 3, ""},                           // the command processor alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ResolveProgram rewrites its argument in place to the full DOS name, so it gets a copy of
        // the row's name.
        std::string name = c.name;
        EXPECT_EQ(ResolveProgram(name), c.kind);
        // For kind 3 and for kinds of 0 or below, the name is not compared.
        if (c.kind > 0 && c.kind != 3) {
            EXPECT_EQ(name, c.resolved);
        }
    }
}

TEST_F(Resolution, ComspecWithParameters) {
    executable("c/COMMAND.COM");
    setenv("COMSPEC", "C:\\COMMAND.COM /E:512", 1);
    EXPECT_EQ(ResolveComspec().program, "C:\\COMMAND.COM");
    // Everything after the program goes into params with one trailing blank: "/E:512" comes back
    // as "/E:512 ".
    EXPECT_EQ(ResolveComspec().params, "/E:512 ");
    ForgetComspec();
    unsetenv("COMSPEC");
    // Without COMSPEC the built-in processor stands in at once: no
    // COMMAND.COM is searched for (a file of that name here is not taken).
    EXPECT_EQ(ResolveComspec().program, "COMMAND.COM");
    EXPECT_EQ(ResolveComspec().params, "");
}

TEST(Redirection, ParseTable) {
    struct Case {
        const char* args;
        bool ok;
        const char* rest;
        const char* in;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"X.ZIP > C:\\M\\REDIR$$$.TMP", true, "X.ZIP ", "", "C:\\M\\REDIR$$$.TMP", ""},
        {"A <IN >OUT", true, "A ", "IN", "OUT", ""},
        {"A >>LOG", true, "A ", "", ">LOG", ""},
        {"A >&ERR", true, "A ", "", "", "ERR"},
        {"A >&>ERR <IN", true, "A ", "IN", "", ">ERR"},
        {"A >", false, "", "", "", ""},
        {"A >X >Y", false, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string args = c.args;
        Redirection r;
        // Parsing starts at the first '<' or '>'. On success args keeps the text before it, blank
        // included, so "A <IN >OUT" leaves "A ". A '>>' target keeps one '>' in front, as in
        // ">LOG".
        ASSERT_EQ(ParseRedirection(args, args.find_first_of("<>"), r), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(args, c.rest);
        EXPECT_EQ(r.in.value_or(""), c.in);
        EXPECT_EQ(r.out.value_or(""), c.out);
        EXPECT_EQ(r.err.value_or(""), c.err);
    }
}

TEST_F(Resolution, CheckPathResults) {
    make_host_dir("c/mrv");
    write_host("c/mrv/file.txt");
    struct Case {
        std::string path;
        int result;  // flags, or the error
    };
    using namespace path_check;
    const Case cases[] = {
        {"1:\\X", kBadDriveLetter},
        {"Q:\\X", kDriveInvalid},
        {"C:\\NODIR\\X", kDirNotFound},
        {"C:\\MRV\\..X", kBadDots},
        {"C:\\" + std::string(70, 'A') + "\\X", kDirTooLong},
        {"C:\\MRV\\FILE.TXT", kDrive | kDirectory | kName | kExtension | kExists | (0x20 << 8)},
        {"C:\\MRV\\*.TXT", kDrive | kDirectory | kName | kExtension | kWildcards},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CheckPath(c.path, true).result, c.result);
    }
    // With false, ".." from C:\MRV climbs to the root, so dir becomes "\".
    const PathCheck up = CheckPath("C:\\MRV\\..", false);
    EXPECT_EQ(up.dir, "\\");
    const PathCheck dir = CheckPath("C:\\MRV", false);
    // The second argument decides whether an existing directory gets a trailing backslash: false
    // gives "C:\MRV\", true leaves "C:\MRV".
    EXPECT_EQ(dir.full(), "C:\\MRV\\");
    EXPECT_EQ(CheckPath("C:\\MRV", true).full(), "C:\\MRV");
}

TEST_F(Resolution, SwapDirSkipsReadOnly) {
    make_host_dir("c/ro");
    make_host_dir("c/tmp");
    // Mode 0555 makes C:\RO unwritable, so TMP is passed over and TEMP wins, reported under its
    // DOS name C:\TMP\.
    chmod(host("c/ro").c_str(), 0555);
    setenv("TMP", "C:\\RO", 1);
    setenv("TEMP", host("c/tmp").c_str(), 1);  // a host path: its DOS name
    std::string dir;
    ASSERT_TRUE(FindSwapDir(dir, ".\\"));
    EXPECT_EQ(dir, "C:\\TMP\\");
    unsetenv("TMP");
    unsetenv("TEMP");
    ASSERT_TRUE(FindSwapDir(dir, "C:\\NONE\\"));
    EXPECT_EQ(dir, "C:\\");
}

}  // namespace
}  // namespace mrv
