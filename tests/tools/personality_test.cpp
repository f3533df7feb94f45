// The DOS tool personalities, driven with the command lines the checker
// builds from the built-in packer rows, on archives the real tools make.
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include "config/packer_table.h"
#include "exec/program_exec.h"
#include "tests/support/tied_fork.h"
#include "tests/support/drives_with_tools.h"

namespace mrv {
namespace {

// Drives each personality with the commands built from ToolPackers() rows. c/src holds upload-like
// files, c/up the archives, and c/work, the current DOS directory, receives unpacked files and is
// the source for packing.
class Personalities : public test::DrivesWithTools {
protected:
    void SetUp() override {
        DrivesWithTools::SetUp();
        make_host_dir("c/work");
        make_host_dir("c/up");
        // What an upload holds: a file, a file without extension, a subdirectory.
        write_host("c/src/README.TXT", "read me\n");
        write_host("c/src/NOEXT", "no extension\n");
        write_host("c/src/SUB/DEEP.TXT", std::string(3000, 'd'));
        table_ = ToolPackers();
        ASSERT_TRUE(fs().change_dir("C:\\WORK"));
    }

    // Indexes the table by row number without a range check; the tests use rows 1 to 9.
    const PackerEntry& row(int n) const { return table_.rows[static_cast<std::size_t>(n)]; }

    // Starts a tool and gives its DOS exit code; what it said is kept in last_.
    int run(const std::string& program, const std::string& arguments) {
        // last_ keeps the whole ExecResult, so a test can check the lines said or start_error
        // after the call.
        last_ = PlainExec(program, arguments);
        return last_.dos_exit_code();
    }

    // The archive path follows the row's test parameters, separated by one space.
    int test_archive(int n, const std::string& a) { return run(row(n).UnpackProgram.str(), row(n).TestParams.str() + " " + a); }
    int unpack(int n, const std::string& a, bool dirs) {
        // dirs picks the row's directory-keeping parameters. Both unpack and pack then name every
        // member with *.* after the archive.
        const std::string params = dirs ? row(n).UnpackDirParams.str() : row(n).UnpackParams.str();
        return run(row(n).UnpackProgram.str(), params + " " + a + " *.*");
    }
    int pack(int n, const std::string& a, bool dirs) {
        const std::string params = dirs ? row(n).PackDirParams.str() : row(n).PackParams.str();
        return run(row(n).PackProgram.str(), params + " " + a + " *.*");
    }
    std::vector<std::string> members(const std::string& rel) {
        // The first output line is skipped, and each later line is taken as one member name.
        const auto r = test::RunProgram("/usr/bin/lsar", {host(rel)}, {});
        std::vector<std::string> names;
        // With no newline at all, find gives npos and npos + 1 wraps to 0, so the whole output is
        // then read as members.
        std::size_t start = r.output.find('\n') + 1;
        while (start < r.output.size()) {
            const auto end = r.output.find('\n', start);
            std::string line = r.output.substr(start, end - start);
            // Upper-casing makes names compare equal whatever case the tool stored, e.g.
            // sub/deep.txt becomes SUB/DEEP.TXT.
            for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Lines ending in '/' are directory entries and are left out, so only files are
            // compared.
            if (!line.empty() && line.back() != '/') names.push_back(line);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // Sorting lets a test compare the whole list against a vector, as the ARC delete check
        // does.
        std::sort(names.begin(), names.end());
        return names;
    }
    void copy_src_to_work() {
        // write_host creates c/work/SUB for the nested file.
        for (const char* f : {"README.TXT", "NOEXT", "SUB/DEEP.TXT"}) write_host(std::string("c/work/") + f, read_host(std::string("c/src/") + f));
    }
    // Member names a tool could take for its options; the last one made zip
    // run a shell command when it reached zip's command line.
    static std::vector<std::string> OptionLikeNames(bool short_names) {
        if (short_names) return {"-T", "-@", "-", "--A=B"};  // ARC keeps 12 characters
        return {"-T", "-@", "-", "--opt=x", "--unzip-command=touch PWNED;unzip -tqq"};
    }
    // Either case counts, since some formats bring names back lower-cased.
    bool work_has(const std::string& rel) { return host_exists("c/work/" + rel) || host_exists("c/work/" + Lower(rel)); }
    static std::string Lower(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    void clear_work() {
        // Removing and recreating the directory also drops any subdirectories an unpack made.
        std::filesystem::remove_all(host("c/work"));
        make_host_dir("c/work");
    }

    PackerTable table_;
    ExecResult last_;
};

// Each of rows 1 to 9 must name both a pack and an unpack program.
TEST_F(Personalities, InstallPackFindsThemAll) {
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(row(n).Extension.str());
        EXPECT_FALSE(row(n).PackProgram.empty());
        EXPECT_FALSE(row(n).UnpackProgram.empty());
    }
    EXPECT_NE(row(2).UnpackProgram.view().find("\\PKUNZIP"), std::string_view::npos) << row(2).UnpackProgram.str();
}

// One archive format under test: its packer row, its extension, the real tool's command before the
// archive and file names, and whether it keeps directories.
struct Format {
    int row;
    const char* ext;
    std::vector<std::string> make;  // the real tool's command, in c/src
    bool dirs;                      // the format keeps directories
};

// Each TEST_P runs once for every Format listed in INSTANTIATE_TEST_SUITE_P below.
class EachFormat : public Personalities, public ::testing::WithParamInterface<Format> {};

TEST_P(EachFormat, MembersNamedLikeOptionsStayNames) {
    // An archive made by the real tool, unpacked, joined by files named like
    // options, packed anew, tested, and unpacked again: every name arrives.
    const Format f = GetParam();
    // ARC gets the short option-like names.
    const bool arc = std::string(f.ext) == "ARC";
    std::vector<std::string> cmd = f.make;
    // The real tool's command gets the host archive path, then the files to pack.
    cmd.push_back(host(std::string("c/up/T.") + f.ext));
    cmd.insert(cmd.end(), {"README.TXT", "NOEXT"});
    make(cmd);
    const std::string dos = std::string("C:\\UP\\T.") + f.ext;
    ASSERT_EQ(unpack(f.row, dos, true), 0);
    // The option-like files go into work beside the unpacked ones, and the whole directory is then
    // packed into AGAIN.
    for (const auto& n : OptionLikeNames(arc)) write_host("c/work/" + n, "content of " + n);
    const std::string again = std::string("C:\\UP\\AGAIN.") + f.ext;
    EXPECT_EQ(pack(f.row, again, true), 0) << testing::PrintToString(last_.output);
    // PWNED would appear in work if the --unzip-command name were acted on as a zip option.
    // Packing and the later unpack must both leave it absent.
    EXPECT_FALSE(host_exists("c/work/PWNED"));
    EXPECT_EQ(test_archive(f.row, again), 0);
    clear_work();
    ASSERT_EQ(unpack(f.row, again, true), 0);
    for (const auto& n : OptionLikeNames(arc)) {
        SCOPED_TRACE(n);
        const std::string found = host_exists("c/work/" + n) ? n : Lower(n);  // LHarc names come back in lower case
        EXPECT_EQ(read_host("c/work/" + found), "content of " + n);
    }
    EXPECT_TRUE(work_has("README.TXT"));
    EXPECT_FALSE(host_exists("c/work/PWNED"));

    // Deleting them again by the checker's list (DOS names, CR LF lines).
    if (row(f.row).ListChar != 0) {
        // One DOS name per line with CR LF. --A=B is listed even for formats whose names lack it,
        // so a listed name that is not in the archive must not fail the deletion.
        write_host("c/mrv/MRVHK001.UNW", "-T\r\n--A=B\r\n-\r\n");
        // The row's list character is put directly before the list file's path in the delete
        // command.
        const std::string list_char(1, static_cast<char>(row(f.row).ListChar));
        EXPECT_EQ(run(row(f.row).PackProgram.str(), row(f.row).DeleteParams.str() + " " + again + " " + list_char +
                                                             "C:\\MRV\\MRVHK001.UNW"),
                  0);
    } else {
        // Without a list character, each name gets its own delete command.
        for (const char* n : {"-T", "--A=B", "-"}) {
            EXPECT_EQ(run(row(f.row).PackProgram.str(), row(f.row).DeleteParams.str() + " " + again + " " + n), 0);
        }
    }
    // -T and - must be gone, while -@, which was never named for deletion, must stay.
    const auto left = members(std::string("c/up/AGAIN.") + f.ext);
    EXPECT_EQ(std::find(left.begin(), left.end(), "-T"), left.end());
    EXPECT_EQ(std::find(left.begin(), left.end(), "-"), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), "-@"), left.end()) << testing::PrintToString(left);
}

TEST_P(EachFormat, TestUnpackPackAndCorruption) {
    const Format f = GetParam();
    const std::string archive = host(std::string("c/up/T.") + f.ext);
    std::vector<std::string> cmd = f.make;
    cmd.push_back(archive);
    cmd.insert(cmd.end(), {"README.TXT", "NOEXT", "SUB"});
    if (std::string(f.ext) == "ARC") cmd.pop_back();  // ARC keeps no directories
    make(cmd);
    const std::string dos = std::string("C:\\UP\\T.") + f.ext;

    EXPECT_EQ(test_archive(f.row, dos), 0);
    EXPECT_EQ(last_.start_error(), 0);

    // The flat unpack comes first.
    EXPECT_EQ(unpack(f.row, dos, false), 0);
    EXPECT_TRUE(work_has("README.TXT"));
    EXPECT_TRUE(work_has("NOEXT"));
    if (f.dirs) {
        EXPECT_TRUE(work_has("DEEP.TXT"));  // flat: the file without its directory
        // A SUB directory in either case fails the flat unpack.
        EXPECT_FALSE(host_exists("c/work/SUB") || host_exists("c/work/sub"));
        clear_work();
        // The same archive is unpacked again after clearing, so SUB/DEEP.TXT can only come from
        // this run.
        EXPECT_EQ(unpack(f.row, dos, true), 0);
        EXPECT_TRUE(work_has("SUB/DEEP.TXT"));
    }

    // Packing the work directory anew, flat and with directories.
    clear_work();
    // Packing starts from a work directory that holds exactly the three source files.
    copy_src_to_work();
    const std::string packed = std::string("C:\\UP\\NEW.") + f.ext;
    EXPECT_EQ(pack(f.row, packed, false), 0);
    const auto flat = members(std::string("c/up/NEW.") + f.ext);
    EXPECT_NE(std::find(flat.begin(), flat.end(), "NOEXT"), flat.end());
    EXPECT_NE(std::find(flat.begin(), flat.end(), "README.TXT"), flat.end());
    if (f.dirs) {
        const std::string tree = std::string("C:\\UP\\TREE.") + f.ext;
        EXPECT_EQ(pack(f.row, tree, true), 0);
        const auto all = members(std::string("c/up/TREE.") + f.ext);
        // The tree archive must hold the nested path, upper-cased by members().
        EXPECT_NE(std::find(all.begin(), all.end(), "SUB/DEEP.TXT"), all.end()) << all.size();
    }

    // A damaged archive: half of it.
    const std::string whole = read_host(std::string("c/up/T.") + f.ext);
    // Truncated to half: a 1000-byte archive, for example, keeps bytes 0 to 499 and loses the
    // rest.
    write_host(std::string("c/up/BAD.") + f.ext, whole.substr(0, whole.size() / 2));
    const std::string bad = std::string("C:\\UP\\BAD.") + f.ext;
    const int tested = test_archive(f.row, bad);
    EXPECT_NE(tested, 0);
    // The damaged archive must also fail with a code other than the row's LevelSecured value.
    EXPECT_NE(tested, row(f.row).LevelSecured);
    clear_work();
    // Unpacking it into the emptied work directory must fail too.
    EXPECT_NE(unpack(f.row, bad, true), 0);
}

// Rows 4 and 6 to 9 have no Format here. The name generator gives each test a suffix such as /ARJ.
INSTANTIATE_TEST_SUITE_P(
    Rows, EachFormat,
    ::testing::Values(Format{1, "ARJ", {"/usr/bin/arj", "a", "-r", "-y"}, true},
                      Format{2, "ZIP", {"/usr/bin/zip", "-q", "-r"}, true},
                      Format{3, "LZH", {"/usr/bin/jlha", "a"}, true},
                      Format{5, "ARC", {"/usr/bin/arc", "a"}, false}),
    [](const ::testing::TestParamInfo<Format>& p) { return std::string(p.param.ext); });

TEST_F(Personalities, DeleteByListAndComments) {
    make({"/usr/bin/zip", "-q", "-r", host("c/up/D.ZIP"), "README.TXT", "NOEXT", "SUB"});
    make({"/usr/bin/arj", "a", "-r", "-y", host("c/up/D.ARJ"), "README.TXT", "NOEXT", "SUB"});
    make({"/usr/bin/jlha", "a", host("c/up/D.LZH"), "README.TXT", "NOEXT"});
    make({"/usr/bin/arc", "a", host("c/up/D.ARC"), "README.TXT", "NOEXT"});
    // The list names only README.TXT, so NOEXT must remain in each archive.
    write_host("c/mrv/MRVHK001.UNW", "README.TXT\r\n");
    const std::string list = "C:\\MRV\\MRVHK001.UNW";
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        const std::string a = "C:\\UP\\D." + row(n).Extension.str();
        // ListChar is turned into a one-character string and prefixed to the list path.
        const std::string list_char(1, static_cast<char>(row(n).ListChar));
        // On failure, the message shows the pack program and the last line it said, if any.
        EXPECT_EQ(run(row(n).PackProgram.str(), row(n).DeleteParams.str() + " " + a + " " + list_char + list), 0)
            << row(n).PackProgram.str() << " " << (last_.output.empty() ? "" : last_.output.back());
        const auto left = members("c/up/D." + row(n).Extension.str());
        EXPECT_EQ(std::find(left.begin(), left.end(), "README.TXT"), left.end());
        EXPECT_NE(std::find(left.begin(), left.end(), "NOEXT"), left.end());
    }
    // ARC has no list character: one file at a time.
    EXPECT_EQ(run(row(5).PackProgram.str(), row(5).DeleteParams.str() + " C:\\UP\\D.ARC README.TXT"), 0);
    // The whole sorted member list must be NOEXT alone.
    EXPECT_EQ(members("c/up/D.ARC"), std::vector<std::string>{"NOEXT"});

    // Banner comments: ZIP through the command processor, ARJ with its prefix.
    write_host("c/mrv/BANNER.TXT", "Checked by MORVANTE\n");
    // COMMAND.COM /C runs the ZIP comment command with its standard input read from BANNER.TXT.
    EXPECT_EQ(run("COMMAND.COM", " /C " + row(2).PackProgram.str() + " " + row(2).CommentParams.str() +
                                           " C:\\UP\\D.ZIP <C:\\MRV\\BANNER.TXT"),
              0);
    // unzip -z prints the archive comment, which must contain the banner text.
    EXPECT_NE(test::RunProgram("/usr/bin/unzip", {"-z", host("c/up/D.ZIP")}, {}).output.find("Checked by MORVANTE"),
              std::string::npos);
    // ARJ takes the comment file as an argument, with the row's CommentFilePrefix in front of its
    // path.
    EXPECT_EQ(run(row(1).PackProgram.str(), row(1).CommentParams.str() + " C:\\UP\\D.ARJ " +
                                                      row(1).CommentFilePrefix.str() + "C:\\MRV\\BANNER.TXT"),
              0);
    // The banner must appear in arj's listing of the archive.
    EXPECT_NE(test::RunProgram("/usr/bin/arj", {"l", host("c/up/D.ARJ")}, {}).output.find("Checked by MORVANTE"),
              std::string::npos);
}

TEST_F(Personalities, NothingEscapesTheWorkDirectory) {
    // Members with "..", an absolute name, and a symbolic link.
    const auto crafted = test::RunProgram(
        "/usr/bin/python3",
        {"-c", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr('../../escaped.txt','x')\n"
               "z.writestr('/abs.txt','y')\nz.close()",
         host("c/up/SLIP.ZIP")},
        {});
    ASSERT_EQ(crafted.exit_code, 0) << crafted.output;
    // The link in c/src points outside every drive, and zip -y below stores it as a link rather
    // than the target's content.
    ASSERT_EQ(symlink("/etc/passwd", host("c/src/LINK").c_str()), 0);
    make({"/usr/bin/zip", "-q", "-y", host("c/up/LINK.ZIP"), "LINK", "README.TXT"});
    for (const char* a : {"C:\\UP\\SLIP.ZIP", "C:\\UP\\LINK.ZIP"}) {
        SCOPED_TRACE(a);
        clear_work();
        // Each archive must be refused with a nonzero code.
        EXPECT_NE(unpack(2, a, true), 0);
        // host_exists does not follow links, so even a dangling LINK would be seen.
        EXPECT_FALSE(host_exists("c/work/LINK"));
        EXPECT_FALSE(host_exists("escaped.txt"));
        EXPECT_FALSE(host_exists("c/escaped.txt"));
    }
    // clear_work runs at the start of each pass, so this checks the LINK.ZIP pass alone:
    // README.TXT beside the link was not unpacked either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host("c/work")), std::filesystem::directory_iterator()),
              0);
}

TEST_F(Personalities, PasswordProtectedZipIsNotUnpacked) {
    // zip -P encrypts the member with the given password.
    make({"/usr/bin/zip", "-q", "-P", "secret", host("c/up/PWD.ZIP"), "README.TXT"});
    EXPECT_NE(test_archive(2, "C:\\UP\\PWD.ZIP"), 0);
    EXPECT_NE(unpack(2, "C:\\UP\\PWD.ZIP", true), 0);
    // Besides the nonzero codes, nothing from the encrypted archive may reach work.
    EXPECT_FALSE(work_has("README.TXT"));
}

TEST_F(Personalities, WhatNoInstalledToolDoesIsSaidSo) {
    // 126: no installed tool reads the format or does the job; never the
    // row's "bad archive" code.
    write_host("c/up/X.SQZ", "HLSQZ\x01\x00\x03 whatever");
    write_host("c/up/X.HPK", "HPAK whatever");
    write_host("c/up/X.ZOO", "not a zoo archive at all");
    EXPECT_EQ(test_archive(7, "C:\\UP\\X.SQZ"), 126);
    EXPECT_EQ(unpack(7, "C:\\UP\\X.SQZ", false), 126);
    EXPECT_EQ(test_archive(8, "C:\\UP\\X.HPK"), 126);
    // The last line said must name the program and the format it cannot read.
    ASSERT_FALSE(last_.output.empty());
    EXPECT_EQ(last_.output.back(), "HPACKA: no installed tool reads HPK archives");
    // Packing with rows 6, 4 and 9 gives 126 as well.
    EXPECT_EQ(pack(6, "C:\\UP\\NEW.ZOO", false), 126);
    EXPECT_EQ(pack(4, "C:\\UP\\NEW.PAK", false), 126);
    EXPECT_EQ(pack(9, "C:\\UP\\NEW.ICE", false), 126);
    // A damaged ZOO is bad, not "not checkable".
    EXPECT_EQ(test_archive(6, "C:\\UP\\X.ZOO"), 1);
    // An ICE upload is an LHarc archive: unpacked by lhasa.
    make({"/usr/bin/jlha", "a", host("c/up/OLD.ICE"), "README.TXT"});
    // The ICE row handles an archive made by jlha, for both test and unpack.
    EXPECT_EQ(test_archive(9, "C:\\UP\\OLD.ICE"), 0);
    EXPECT_EQ(unpack(9, "C:\\UP\\OLD.ICE", false), 0);
    EXPECT_TRUE(work_has("README.TXT"));
}

TEST_F(Personalities, SqueezedArcIsReadByNomarch) {
    // arc squeezes text; arc itself and unar then fail on the member.
    std::string text;
    // Lines "0\n" to "2999\n" make 13890 bytes (20 + 270 + 3600 + 10000) with only eleven distinct
    // characters.
    for (int i = 0; i < 3000; ++i) text += std::to_string(i) + "\n";
    write_host("c/src/BIG.TXT", text);
    make({"/usr/bin/arc", "a", host("c/up/SQ.ARC"), "BIG.TXT"});
    EXPECT_EQ(test_archive(5, "C:\\UP\\SQ.ARC"), 0);
    EXPECT_EQ(unpack(5, "C:\\UP\\SQ.ARC", false), 0);
    // The unpacked text must come back byte for byte.
    EXPECT_EQ(read_host("c/work/BIG.TXT"), text);
    // PAK reads ARC archives: the PAK row, with a member named like an option.
    write_host("c/src/-T", "option-like");
    // An arc archive with a .PAK name goes through the PAK row.
    make({"/usr/bin/arc", "a", host("c/up/SQ.PAK"), "BIG.TXT", "-T"});
    clear_work();
    EXPECT_EQ(test_archive(4, "C:\\UP\\SQ.PAK"), 0);
    EXPECT_EQ(unpack(4, "C:\\UP\\SQ.PAK", false), 0);
    EXPECT_EQ(read_host("c/work/BIG.TXT"), text);
    // The -T member must arrive as a file with its content, not be taken as an option.
    EXPECT_EQ(read_host("c/work/-T"), "option-like");
}

TEST_F(Personalities, MultipleVolumeArjIsReadWholeOrNotAtAll) {
    std::string random(300000, '\0');
    std::uint32_t x = 7;
    // Each byte is the top byte of a linear congruential sequence started at 7. Every run builds
    // the same data, and it barely compresses, so 300000 bytes split at 100k make several volumes.
    for (char& c : random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    write_host("c/src/R.BIN", random);
    make({"/usr/bin/arj", "a", "-v100k", "-y", host("c/up/MV.ARJ"), "R.BIN", "README.TXT"});
    // MV.A02 existing shows the archive spans at least three volumes: MV.ARJ, MV.A01 and MV.A02.
    ASSERT_TRUE(host_exists("c/up/MV.A02"));
    EXPECT_EQ(test_archive(1, "C:\\UP\\MV.ARJ"), 0);
    EXPECT_EQ(unpack(1, "C:\\UP\\MV.ARJ", true), 0);
    // The whole 300000-byte member must be joined from the volumes.
    EXPECT_EQ(read_host("c/work/R.BIN"), random);
    // A volume missing: no truncated member, and "cannot be read whole" (126).
    clear_work();
    // Moving the third volume to c/src leaves the volume set incomplete while MV.ARJ stays in
    // place.
    std::filesystem::rename(host("c/up/MV.A02"), host("c/src/MV.A02"));
    EXPECT_EQ(test_archive(1, "C:\\UP\\MV.ARJ"), 126);
    EXPECT_EQ(unpack(1, "C:\\UP\\MV.ARJ", true), 126);
    // No partial R.BIN may be left in work.
    EXPECT_FALSE(work_has("R.BIN"));
}

TEST_F(Personalities, AMissingLinuxToolIsNamedWithItsPackage) {
    make({"/usr/bin/zip", "-q", host("c/up/Z.ZIP"), "README.TXT"});
    const std::string path = std::getenv("PATH");
    // c/src holds only data files, so neither unzip nor arj can be found on this PATH.
    setenv("PATH", host("c/src").c_str(), 1);  // no unzip, no arj there
    const int zip = test_archive(2, "C:\\UP\\Z.ZIP");
    const std::vector<std::string> zip_said = last_.output;
    const int arj = test_archive(1, "C:\\UP\\Z.ZIP");
    const std::vector<std::string> arj_said = last_.output;
    // PATH is restored before any assertion could end the test.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(zip, 127);
    ASSERT_FALSE(zip_said.empty());
    EXPECT_EQ(zip_said.back(), "PKUNZIP: unzip not found; install the Debian package unzip");
    EXPECT_EQ(arj, 127);
    ASSERT_FALSE(arj_said.empty());
    EXPECT_EQ(arj_said.back(), "ARJ: arj not found; install the Debian package arj");
}

// Runs SCAN through clamscan with a one-signature database named by MRV_CLAMAV_DB, with one clean
// file already in work.
class Scan : public Personalities {
protected:
    void SetUp() override {
        Personalities::SetUp();
        // A signature database of our own: the EICAR test file's MD5.
        write_host("c/db/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n");
        setenv("MRV_CLAMAV_DB", host("c/db/test.hdb").c_str(), 1);
        write_host("c/work/CLEAN.TXT", "nothing here");
        // The scanner is addressed by its DOS path in the tools directory.
        scanner_ = tools_dir() + "\\SCAN";
    }
    void TearDown() override {
        // Cleared here so the database setting never reaches later tests.
        unsetenv("MRV_CLAMAV_DB");
        Personalities::TearDown();
    }
    void plant_virus(const std::string& rel) {
        // The standard anti-virus test string, which the hash entry written in SetUp matches.
        write_host(rel, "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*");
    }
    std::string scanner_;
};

TEST_F(Scan, DirectoryAndSingleFileForms) {
    // SCANFILE: parameters, then the directory.
    EXPECT_EQ(run(scanner_, "/NOMEM C:\\WORK"), 0);
    plant_virus("c/work/SUB/EICAR.COM");
    EXPECT_EQ(run(scanner_, "/NOMEM C:\\WORK"), 1);        // a directory with everything below it
    EXPECT_EQ(run(scanner_, "/NOMEM /SUB C:\\WORK"), 1);
    EXPECT_EQ(run(scanner_, "/NOMEM C:\\WORK\\SUB\\*.*"), 1);  // the nested form
    // CHK_EXE_COM: the file, then the parameters.
    plant_virus("c/up/EICAR.EXE");
    write_host("c/up/GOOD.EXE", "MZ harmless");
    // The single-file form puts /NOMEM after the file name.
    EXPECT_EQ(run(scanner_, " C:\\UP\\EICAR.EXE /NOMEM"), 1);
    EXPECT_EQ(run(scanner_, " C:\\UP\\GOOD.EXE /NOMEM"), 0);
    // No database at all: a scanner error, not "clean" and not "memory low".
    setenv("MRV_CLAMAV_DB", host("c/db/none.hdb").c_str(), 1);
    const int failed = run(scanner_, "/NOMEM C:\\WORK");
    EXPECT_EQ(failed, 3);
    // Nothing there to scan is no "clean" either.
    EXPECT_EQ(run(scanner_, "/NOMEM C:\\NOWHERE"), 3);
}

TEST_F(Scan, ALimitReachedIsAnErrorNeverClean) {
    // EICAR eighteen ZIPs deep: below clamscan's recursion limit.
    plant_virus("c/src/EICAR.COM");
    std::string inner = "EICAR.COM";
    for (int depth = 1; depth <= 18; ++depth) {
        const std::string outer = "N" + std::to_string(depth) + ".ZIP";
        // zip -m moves the inner file into the outer archive. After the loop, c/src holds N18.ZIP
        // with EICAR.COM nested 18 layers down.
        make({"/usr/bin/zip", "-q", "-m", outer, inner});
        inner = outer;
    }
    write_host("c/work/DEEP.ZIP", read_host("c/src/" + inner));
    // The nesting alone gives 3, never 0.
    EXPECT_EQ(run(scanner_, "/NOMEM C:\\WORK"), 3);
    // With a real virus beside it, the virus is the answer.
    plant_virus("c/work/EICAR.COM");
    // A match elsewhere outranks the limit error: the result is 1, not 3.
    EXPECT_EQ(run(scanner_, "/NOMEM C:\\WORK"), 1);
}

}  // namespace
}  // namespace mrv

namespace mrv {
namespace {

// SCAN through a ClamAV daemon of the test's own: its socket in the temp
// directory, its database the EICAR MD5 only, and alerts on its limits.
class ScanWithDaemon : public Personalities {
protected:
    void SetUp() override {
        Personalities::SetUp();
        // TearDown still runs after GTEST_SKIP here. daemon_ is still -1 at that point, so nothing
        // is killed.
        if (access("/usr/sbin/clamd", X_OK) != 0) GTEST_SKIP() << "clamd is not installed (Debian package clamav-daemon)";
        write_host("c/db/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n");
        socket_ = host("c/clamd.sock");
        // Foreground keeps clamd as the forked child, so it can be killed and reaped.
        // AlertExceedsMax with MaxRecursion 5 turns archives nested deeper than that into an
        // alert.
        write_host("c/clamd.conf", "LocalSocket " + socket_ + "\nDatabaseDirectory " + host("c/db") +
                                       "\nForeground yes\nAlertExceedsMax yes\nMaxRecursion 5\nLogFile " +
                                       host("c/clamd.log") + "\n");
        // The daemon dies with the test binary even if TearDown never runs.
        daemon_ = test::ForkTied();
        if (daemon_ == 0) {
            execl("/usr/sbin/clamd", "clamd", "--config-file", host("c/clamd.conf").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Polls up to 300 times at 20 ms, about 6 seconds, for clamd to create its socket.
        for (int i = 0; i < 300 && !host_exists("c/clamd.sock"); ++i) usleep(20000);
        // If the socket never appears, the daemon's log is shown.
        ASSERT_TRUE(host_exists("c/clamd.sock")) << read_host("c/clamd.log");
        setenv("MRV_CLAMD", socket_.c_str(), 1);
        // Cleared, so MRV_CLAMD is the only scanner setting in the environment while the daemon is
        // up.
        unsetenv("MRV_CLAMAV_DB");
        scanner_ = tools_dir() + "\\SCAN";
    }
    void TearDown() override {
        unsetenv("MRV_CLAMD");
        // A positive daemon_ means a daemon still to stop. The test sets it to -1 after stopping
        // the daemon itself.
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            // Reaping the daemon leaves no zombie behind for the next test.
            waitpid(daemon_, nullptr, 0);
        }
        Personalities::TearDown();
    }
    pid_t daemon_ = -1;
    std::string socket_;
    std::string scanner_;
};

TEST_F(ScanWithDaemon, VirusCleanAndLimits) {
    write_host("c/work/CLEAN.TXT", "nothing here");
    EXPECT_EQ(run(scanner_, "/NOMEM C:\\WORK"), 0);
    write_host("c/src/EICAR.COM", "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*");
    write_host("c/work/SUB/EICAR.COM", read_host("c/src/EICAR.COM"));
    EXPECT_EQ(run(scanner_, "/NOMEM C:\\WORK"), 1);
    ASSERT_FALSE(last_.output.empty());
    // The first line said carries the signature name from the test database.
    EXPECT_NE(last_.output.front().find("Test.EICAR.MRV"), std::string::npos);
    EXPECT_EQ(run(scanner_, " C:\\WORK\\SUB\\EICAR.COM /NOMEM"), 1);
    // Deeper than the daemon may look: not clean, and no virus either.
    clear_work();
    std::string inner = "EICAR.COM";
    // Seven nested ZIPs put EICAR.COM deeper than the MaxRecursion of 5 in the daemon's config.
    for (int depth = 1; depth <= 7; ++depth) {
        const std::string outer = "N" + std::to_string(depth) + ".ZIP";
        make({"/usr/bin/zip", "-q", "-m", outer, inner});
        inner = outer;
    }
    write_host("c/work/DEEP.ZIP", read_host("c/src/" + inner));
    // Past the daemon's depth limit the result is 3, neither 0 nor 1.
    EXPECT_EQ(run(scanner_, "/NOMEM C:\\WORK"), 3);
    // A daemon that has gone: clamscan takes over, here without signatures.
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
    daemon_ = -1;
    // The fallback clamscan gets a database path that does not exist, so it can only fail with 3.
    setenv("MRV_CLAMAV_DB", host("c/db/none.hdb").c_str(), 1);
    EXPECT_EQ(run(scanner_, "/NOMEM C:\\WORK"), 3);
    // Cleared so the missing-database setting does not outlast the test.
    unsetenv("MRV_CLAMAV_DB");
}

}  // namespace
}  // namespace mrv
