// Descriptions inside archives, through the real morvante program and the
// real packers: an upload's own FILE_ID.DIZ (or DESC.SDI) into FILES.BBS,
// byte for byte in CP437; the file base's description into the archive as
// FILE_ID.DIZ with the tag line; single pictures and modules in archives
// described; the Eft door's first line.
#include <cstdio>

#include "config/cfg_record.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

const std::string kTag = "This DIZ was inserted by Morvante :)";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Descriptions : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        write_host("c/src/README.TXT", "the program's own text\r\n");
        cfg_ = defaults();  // ZIP is the target; FILE_ID.DIZ and DESC.SDI are read
    }
    // Packs the named files of c/src into c/up/<upload> with the real tool
    // of its extension.
    void pack(const std::string& upload, const std::vector<std::string>& files) {
        std::string tool;
        std::vector<std::string> args;
        if (upload.ends_with(".ARJ")) {
            tool = "/usr/bin/arj";
            args = {"a", "-y"};
        } else if (upload.ends_with(".LZH")) {
            tool = "/usr/bin/jlha";
            args = {"aq"};
        } else {
            tool = "/usr/bin/zip";
            args = {"-q"};
        }
        args.push_back(host("c/up/" + upload));
        args.insert(args.end(), files.begin(), files.end());
        make(tool, args);
    }
    test::ProgramRun run(const std::vector<std::string>& args) {
        write_config(cfg_);
        std::remove(host("c/mrv/MORVANTE.DEB").c_str());
        std::remove(host("c/mrv/MORVANTE.LOG").c_str());
        return run_morvante(args, board_env());
    }
    // A member of a ZIP archive, byte for byte ("" when it is not there).
    std::string member(const std::string& rel, const std::string& name) {
        if (!Has(members(rel), name + "\n")) return "";
        return test::RunProgram("/usr/bin/unzip", {"-p", host(rel), name}, {}).output;
    }
    std::string members(const std::string& rel) {
        return test::RunProgram("/usr/bin/unzip", {"-Z1", host(rel)}, {}).output;
    }
    void clean(const std::string& rel_dir) {
        test::RunProgram("/bin/sh", {"-c", "rm -rf \"$0\"/*", host(rel_dir)}, {});
    }
    std::string log() { return read_host("c/mrv/MORVANTE.LOG"); }
    std::string debug() { return read_host("c/mrv/MORVANTE.DEB"); }

    CfgRecord cfg_;
};

// The list's entry for the converted upload: the first line behind the name
// (in the description column), the others as continuation lines.
std::string Entry(const std::string& name, const std::vector<std::string>& lines) {
    std::string out = name + std::string(13 - name.size(), ' ') + lines.at(0) + "\r\n";
    for (std::size_t i = 1; i < lines.size(); ++i) out += " +" + lines[i] + "\r\n";
    return out;
}

TEST_F(Descriptions, AnUploadsOwnDescriptionReachesFilesBbsAsCp437) {
    std::vector<std::string> twenty_five, twenty;
    std::string many;
    for (int i = 1; i <= 25; ++i) {
        many += "Line " + std::to_string(i) + "\r\n";
        twenty_five.push_back("Line " + std::to_string(i));
    }
    twenty.assign(twenty_five.begin(), twenty_five.begin() + 20);
    // 10 MB without a line end: NULs, end-of-file marks and CP437 text.
    std::string junk;
    while (junk.size() < 10u * 1024 * 1024) junk += std::string("ab\0\x1A\xDB", 5);
    std::string junk_line;
    for (std::size_t i = 0; i < 255; ++i) {
        const char c = junk[i];
        if (c != '\x1A') junk_line += c == '\0' ? ' ' : c;
    }
    const struct {
        const char* name;
        std::string upload;    // FOO.<ext>
        std::string diz_name;  // its host name in the archive
        std::string diz;
        bool filter;
        std::vector<std::string> lines;  // in FILES.BBS afterwards
    } cases[] = {
        {"three lines", "FOO.ARJ", "FILE_ID.DIZ", "Tool 1.0\r\nA useful tool\r\nfor everyone\r\n", false,
         {"Tool 1.0", "A useful tool", "for everyone"}},
        {"25 lines: the first 20", "FOO.ARJ", "FILE_ID.DIZ", many, false, twenty},
        {"the filter: boxes out, umlauts in", "FOO.ARJ", "FILE_ID.DIZ",
         "  \xC9\xCD\xCD\xBB Title  \r\n\xC4\xC4\xC4\xC4 \xC4\xC4\r\nF\x81r Gro\xE1 und Klein\r\nend\x1A", true,
         {"Title", "F\x81r Gro\xE1 und Klein", "end"}},
        {"no filter: blanks and boxes stay", "FOO.ARJ", "FILE_ID.DIZ", "  Spaced \xC9\xCD\xBB\r\n", false, {"  Spaced \xC9\xCD\xBB"}},
        {"lower case from a Linux packer", "FOO.ZIP", "file_id.diz", "Zip tool\nfrom Linux\n", false,
         {"Zip tool", "from Linux"}},
        {"UTF-8 written on a modern system", "FOO.ZIP", "File_Id.Diz",
         "Gr\xC3\xBC\xC3\x9F\x65 aus \xC3\x84gypten \xE2\x82\xAC\r\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n", false,
         {"Gr\x81\xE1\x65 aus \x8Egypten ?", "\xC9\xCD\xBB"}},
        {"DESC.SDI from LHA", "FOO.LZH", "Desc.Sdi", "An old description\r\n", false, {"An old description"}},
        {"10 MB without line ends", "FOO.ZIP", "FILE_ID.DIZ", junk, false, {junk_line}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean("c/up");
        clean("c/src");
        write_host("c/src/README.TXT", "the program's own text\r\n");
        write_host("c/src/" + c.diz_name, c.diz);
        pack(c.upload, {"README.TXT", c.diz_name});
        write_host("c/up/FILES.BBS", c.upload + "  Old text\r\n +old second line\r\nNEXT.ZIP  Another upload\r\n");
        cfg_.HiBitFilter = c.filter;
        const auto r = run({c.upload, "/DEB"});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(read_host("c/up/FILES.BBS"), Entry("FOO.ZIP", c.lines) + "NEXT.ZIP  Another upload\r\n");
        EXPECT_FALSE(host_exists("c/mrv/MRVDIZ.000"));
        // The archive keeps its own description: none is written into it.
        EXPECT_FALSE(Has(debug(), "CHKFILE : INSERT DIZ"));
    }
}

TEST_F(Descriptions, TheFileBaseDescriptionGoesIntoTheArchiveWithTheTag) {
    write_host("c/mrv/DUMMY.LST", "; descriptions that say nothing\r\nFREEWARE-CD\r\n");
    cfg_.DummyList = "C:\\MRV\\DUMMY.LST";
    std::string nineteen_list, nineteen_diz, twenty_list, twenty_diz;
    for (int i = 1; i <= 20; ++i) {
        const std::string l = "Line " + std::to_string(i);
        const std::string in_list = i == 1 ? "  " + l + "\r\n" : " +" + l + "\r\n";
        if (i < 20) {
            nineteen_list += in_list;
            nineteen_diz += l + "\r\n";
        }
        twenty_list += in_list;
        twenty_diz += l + "\r\n";
    }
    const struct {
        const char* name;
        std::string upload;
        std::string description;  // in FILES.BBS, behind the name
        std::string diz;          // FILE_ID.DIZ of the archive afterwards ("" none)
        bool by_packer;           // added by the packer, not packed with the rest
    } cases[] = {
        {"ARJ converted: through the work directory", "FOO.ARJ",
         "  A tool for all\r\n +second line\r\n +from the Freeware-CD collection\r\n",
         "A tool for all\r\nsecond line\r\n" + kTag + "\r\n", false},
        {"ZIP stays ZIP: added by the packer", "FOO.ZIP", "  Zip tool\r\n", "Zip tool\r\n" + kTag + "\r\n", true},
        {"19 lines: the tag is line 20", "FOO.ZIP", nineteen_list, nineteen_diz + kTag + "\r\n", true},
        {"20 lines: no tag", "FOO.ARJ", twenty_list, twenty_diz, false},
        {"the tag there already", "FOO.ZIP", "  Tool - " + kTag + "\r\n", "Tool - " + kTag + "\r\n", true},
        {"a dummy description: none", "FOO.ZIP", "  Keine Beschreibung verf\x81gbar\r\n", "", false},
        {"a listed dummy in lower case: none", "FOO.ARJ", "  only on the freeware-cd\r\n", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean("c/up");
        pack(c.upload, {"README.TXT"});
        write_host("c/up/FILES.BBS", c.upload + c.description);
        const auto r = run({c.upload, "/DEB"});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(member("c/up/FOO.ZIP", "FILE_ID.DIZ"), c.diz);
        if (!c.diz.empty()) {
            EXPECT_TRUE(Has("\n" + members("c/up/FOO.ZIP"), "\nFILE_ID.DIZ\n"));  // under its name alone
        }
        EXPECT_EQ(Has(debug(), "CHKFILE : INSERT DIZ"), c.by_packer);
        // The list keeps its description; nothing is left in the home directory.
        EXPECT_TRUE(Has(read_host("c/up/FILES.BBS"), "FOO.ZIP"));
        for (const char* gone : {"c/mrv/MRVODIZ.000", "c/mrv/FILE_ID.DIZ", "c/mrv/MRVDO.DIZ"}) {
            EXPECT_FALSE(host_exists(gone)) << gone;
        }
    }

    // An archive with its own FILE_ID.DIZ keeps it, and the list takes it.
    clean("c/up");
    write_host("c/src/FILE_ID.DIZ", "Its own words\r\n");
    pack("FOO.ZIP", {"README.TXT", "FILE_ID.DIZ"});
    write_host("c/up/FILES.BBS", "FOO.ZIP  The list's words\r\n");
    ASSERT_EQ(run({"FOO.ZIP"}).exit_code, 0);
    EXPECT_EQ(member("c/up/FOO.ZIP", "FILE_ID.DIZ"), "Its own words\r\n");
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "FOO.ZIP      Its own words\r\n");
}

// The description prepared for the archive is removed also when the
// archive never takes it: an upload with a virus, one that is not checked.
TEST_F(Descriptions, APreparedDescriptionGoesWhenTheArchiveDoesNotTakeIt) {
    write_host("c/src/EICAR.COM", "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*");
    write_host("c/src/SETUP.EXE", "MZ a harmless program");  // makes the scan run
    const struct {
        const char* name;
        std::vector<std::string> members;
        const char* scanner;  // empty: the installed one
        const char* logged;
    } cases[] = {
        {"a virus", {"README.TXT", "EICAR.COM"}, "", "Found Virus"},
        {"not checked", {"README.TXT", "SETUP.EXE"}, "C:\\NOPE\\SCAN.EXE", "Not checked"},
    };
    const std::string scanner = cfg_.ScannerPath.str();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean("c/up");
        pack("FOO.ZIP", c.members);
        write_host("c/up/FILES.BBS", "FOO.ZIP  A tool for all\r\n");
        cfg_.ScannerPath = *c.scanner ? std::string(c.scanner) : scanner;
        const auto r = run({"FOO.ZIP", "/DEB"});
        EXPECT_NE(r.exit_code, 0) << r.output;
        EXPECT_TRUE(Has(log(), c.logged)) << log();
        EXPECT_FALSE(host_exists("c/mrv/MRVODIZ.000"));
    }
}

TEST_F(Descriptions, AnArchiveHoldingOnlyAPictureOrAModule) {
    cfg_.MinGifWidth = 640;
    cfg_.BaseFlags |= base_flag::GifDesc;
    const struct {
        const char* name;
        std::string file;
        std::string bytes;
        bool gif_desc;
        int exit_code;
        const char* ends_as;
        std::string list;  // FILES.BBS afterwards
    } cases[] = {
        {"a small picture is refused", "PICTURE.GIF", test::GifFile("GIF89a", 320, 200, 0xF7), true, 1, "c/up/FOO.BAD",
         "FOO.ZIP  Old text\r\n"},
        {"GifDesc off: not looked at", "PICTURE.GIF", test::GifFile("GIF89a", 320, 200, 0xF7), false, 0, "c/up/FOO.ZIP",
         "FOO.ZIP  Old text\r\n"},
        {"a large picture is described", "PICTURE.GIF", test::GifFile("GIF87a", 800, 600, 0xF7), true, 0,
         "c/up/FOO.ZIP", "FOO.ZIP      (800x600x256)\r\n"},
        {"a module is described", "SONG.MOD", test::ModFile("Space Debris", 42, "M.K.", 185000), true, 0,
         "c/up/FOO.ZIP", "FOO.ZIP      Space Debris         S:31 P:42  180k\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clean("c/up");
        clean("c/src");
        write_host("c/src/" + c.file, c.bytes);
        pack("FOO.ZIP", {c.file});
        write_host("c/up/FILES.BBS", "FOO.ZIP  Old text\r\n");
        cfg_.BaseFlags = static_cast<std::uint8_t>(c.gif_desc ? (cfg_.BaseFlags | base_flag::GifDesc)
                                                               : (cfg_.BaseFlags & ~base_flag::GifDesc));
        const auto r = run({"FOO.ZIP"});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_TRUE(host_exists(c.ends_as));
        EXPECT_EQ(read_host("c/up/FILES.BBS"), c.list);
        EXPECT_EQ(Has(log(), "......Low Resolution!\r\n"), c.exit_code == 1) << log();
        // A generated description goes into the archive as its FILE_ID.DIZ.
        if (c.exit_code == 0 && c.list != "FOO.ZIP  Old text\r\n") {
            EXPECT_EQ(member("c/up/FOO.ZIP", "FILE_ID.DIZ"), c.list.substr(13) + kTag + "\r\n");
        }
    }
}

TEST_F(Descriptions, AnEftRunTakesTheFirstLineOnly) {
    cfg_.EftDoor = 1;
    cfg_.HiBitFilter = 1;
    write_host("c/src/FILE_ID.DIZ", "\xC9\xCD\xCD\xCD\xBB\r\n\r\nThe real tool\r\nmore text\r\n");
    pack("FOO.ARJ", {"README.TXT", "FILE_ID.DIZ"});
    write_host("c/up/FILES.BBS", "FOO.ARJ  Old text\r\n");
    write_host("c/up/EXITINFO.EFT", "C:\\UP\\FOO.ARJ\r\nSysop\r\nThe caller's words\r\n");
    const auto r = run({"FOO.ARJ"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(host_exists("c/up/FOO.ZIP"));
    EXPECT_EQ(read_host("c/up/EXITINFO.EFT"), "C:\\UP\\FOO.ZIP\r\nSysop\r\nThe real tool The caller's words\r\n");
    EXPECT_FALSE(host_exists("c/mrv/MRVDIZ.000"));
}

// For the Xfd door the description block goes to FILEDOOR.XS3: the new name,
// then exactly 20 lines.
TEST_F(Descriptions, AnXfdRunAppendsTheBlockToTheDoorsFile) {
    cfg_.XfdDoor = 1;
    write_host("c/src/FILE_ID.DIZ", "The real tool\r\nmore text\r\n");
    pack("FOO.ARJ", {"README.TXT", "FILE_ID.DIZ"});
    write_host("c/up/FILEDOOR.XS3", "OLD.ZIP\r\n");
    ASSERT_EQ(run({"FOO.ARJ"}).exit_code, 0);
    std::string block = "FOO.ZIP\r\nThe real tool\r\nmore text\r\n";
    for (int i = 0; i < 18; ++i) block += "\r\n";
    EXPECT_TRUE(Has(read_host("c/up/FILEDOOR.XS3"), block));
    EXPECT_FALSE(host_exists("c/mrv/MRVDIZ.000"));
}

}  // namespace
}  // namespace mrv
