// Uploads as real file areas hold them, through the real morvante program:
// members that only look like archives, ZIP extra fields, passwords in
// inner archives, the log of a nested upload, lists that indent their
// continuation lines with blanks, names and methods no tool here handles.
// Archives come from the real packers where they can make them; the ZIP
// headers no packer here writes (an authenticity stamp, a Unix link field,
// an unknown method) are put together byte by byte.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "config/cfg_record.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::uint32_t Crc32(std::string_view data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char ch : data) {
        crc ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One member of a ZIP made by hand: its data stored as it is, under the
// method number given, with the extra field given in both headers.
struct HandMember {
    std::string name;
    std::string data;
    std::string extra;
    std::uint16_t method = 0;
};

std::string HandZip(const std::vector<HandMember>& members) {
    std::string out, central;
    for (const auto& m : members) {
        const std::uint32_t at = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc32(m.data), size = static_cast<std::uint32_t>(m.data.size());
        out += "PK\x03\x04";
        Le(out, 10, 2), Le(out, 0, 2), Le(out, m.method, 2), Le(out, 0x2100, 4);  // version, flags, method, time/date
        Le(out, crc, 4), Le(out, size, 4), Le(out, size, 4);
        Le(out, m.name.size(), 2), Le(out, m.extra.size(), 2);
        out += m.name + m.extra + m.data;
        central += "PK\x01\x02";
        Le(central, 10, 2), Le(central, 10, 2), Le(central, 0, 2), Le(central, m.method, 2), Le(central, 0x2100, 4);
        Le(central, crc, 4), Le(central, size, 4), Le(central, size, 4);
        Le(central, m.name.size(), 2), Le(central, m.extra.size(), 2), Le(central, 0, 2);
        Le(central, 0, 2), Le(central, 0, 2), Le(central, 0x20, 4), Le(central, at, 4);  // disk, internal, external (DOS archive bit), offset
        central += m.name + m.extra;
    }
    const std::uint32_t dir_at = static_cast<std::uint32_t>(out.size());
    out += central;
    out += "PK\x05\x06";
    Le(out, 0, 2), Le(out, 0, 2), Le(out, members.size(), 2), Le(out, members.size(), 2);
    Le(out, central.size(), 4), Le(out, dir_at, 4), Le(out, 0, 2);
    return out;
}

// An ARJ archive of one stored member, made by hand: arj itself refuses
// to pack a name longer than its 512-byte paths, but tests and unpacks one.
std::string ArjHeader(const std::string& fixed, const std::string& name) {
    const std::string basic = fixed + name + '\0' + '\0';  // the name, an empty comment
    std::string out = "\x60\xEA";
    Le(out, basic.size(), 2);
    out += basic;
    Le(out, Crc32(basic), 4);
    Le(out, 0, 2);  // no extended header
    return out;
}

std::string HandArj(const std::string& name, const std::string& data) {
    constexpr std::uint32_t kDate = 0x21000000;
    std::string main{30, 11, 1, 0, 0x10, 0, 2, 0};  // header size, versions, DOS, flags, main header
    Le(main, kDate, 4), Le(main, kDate, 4), Le(main, 0, 4), Le(main, 0, 4), Le(main, 0, 2), Le(main, 0, 2), Le(main, 0, 2);
    std::string file{30, 11, 1, 0, 0x10, 0, 0, 0};  // ... method 0 (stored), a binary file
    Le(file, kDate, 4), Le(file, data.size(), 4), Le(file, data.size(), 4), Le(file, Crc32(data), 4);
    Le(file, 0, 2), Le(file, 0x20, 2), Le(file, 0, 2);
    return ArjHeader(main, "LONG.ARJ") + ArjHeader(file, name) + data + std::string("\x60\xEA\0\0", 4);
}
// The longest name an ARJ header holds: 2,600 bytes less the fixed part
// and the two closing zeros.
constexpr std::size_t kLongestArjName = 2568;

std::string ExtraBlock(std::uint16_t id, const std::string& data) {
    std::string out;
    Le(out, id, 2), Le(out, data.size(), 2);
    return out + data;
}

// PKWARE's authenticity stamp as PKZIP -AV writes it: an opaque block.
const std::string kAvStamp = ExtraBlock(0x0007, std::string("\x1f\x8b\x00\x41\x56\x20\x69\x6e\x66\x6f", 10));
// ASi's Unix field with the mode of a symbolic link (0120777).
std::string UnixLinkField() {
    std::string data;
    Le(data, 0, 4), Le(data, 0120777, 2), Le(data, 0, 4), Le(data, 0, 2), Le(data, 0, 2);
    return ExtraBlock(0x756e, data + "/etc/passwd");
}

class RealUploads : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        write_host("c/src/README.TXT", "the program's own text\r\n");
        cfg_ = defaults();  // ZIP is the target; FILE_ID.DIZ is read
        cfg_.TmpDrive = "D:";
    }
    void zip(const std::string& rel, const std::vector<std::string>& members) {
        std::vector<std::string> args{"-q", host(rel)};
        args.insert(args.end(), members.begin(), members.end());
        make("/usr/bin/zip", args);
    }
    test::ProgramRun run(const std::vector<std::string>& args) {
        write_config(cfg_);
        std::remove(host("c/mrv/MORVANTE.LOG").c_str());
        return run_morvante(args, board_env());
    }
    std::string log() { return read_if_there("c/mrv/MORVANTE.LOG"); }
    // An archive's log line up to its result, indented by its level.
    static std::string line_of(const std::string& name, std::size_t indent = 0) {
        std::string head = "  " + std::string(indent, ' ') + "\x10 " + name;
        if (head.size() < 58) head.append(58 - head.size(), '.');
        return head;
    }
    void clean_up_dir() {
        for (const auto& e : std::filesystem::directory_iterator(host("c/up"))) std::filesystem::remove_all(e.path());
    }

    CfgRecord cfg_;
};

// Members that only their bytes make look like archives: VENDINFO.DIZ, the
// shareware vendors' file, carries a ZIP-like block behind its text. One
// whose directory does not read and one whose data does not unpack are data
// files; the same bytes under an archive's name are a broken archive.
TEST_F(RealUploads, AMemberThatOnlyLooksLikeAnArchiveIsADataFile) {
    const std::string text = "Vendor information for this program.\r\nDistribute freely.\r\n\x1a";
    std::string bad_crc = HandZip({{"VENDOR.DAT", "registered vendors", ""}});
    bad_crc[30 + 10] ^= 0x55;  // a byte of the member's data: its CRC no longer holds
    std::string bad_dir = HandZip({{"VENDOR.DAT", "registered vendors", ""}});
    bad_dir[bad_dir.size() - 22 + 16] = 0x7F;  // the directory's offset points into the text
    const struct {
        const char* member;
        std::string bytes;
        int exit_code;
    } cases[] = {
        {"VENDINFO.DIZ", text + bad_crc, 0},
        {"VENDINFO.DIZ", text + bad_dir, 0},
        {"VENDOR.ZIP", text + bad_crc, 1},  // meant as an archive: broken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.bytes.size()));
        clean_up_dir();
        std::filesystem::remove_all(host("c/src/in"));
        make_host_dir("c/src/in");
        write_host("c/src/in/" + std::string(c.member), c.bytes);
        write_host("c/src/in/README.TXT", "hello\r\n");
        make("/usr/bin/zip", {"-q", host("c/up/UP.ZIP"), c.member, "README.TXT"}, "c/src/in");
        cfg_.CvtPackIndex = 1;  // to ARJ: the contents must come through whole
        const auto r = run({"UP.ZIP"});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output << log();
        if (c.exit_code == 0) {
            EXPECT_TRUE(Has(log(), line_of("UP.ZIP") + "No problems detected\r\n")) << log();
            EXPECT_FALSE(Has(log(), "Archive is bad")) << log();
            EXPECT_FALSE(Has(log(), "VENDINFO")) << log();  // a data file has no line of its own
            const auto listed = test::RunProgram("/usr/bin/arj", {"l", host("c/up/UP.ARJ")}, {});
            EXPECT_TRUE(Has(listed.output, "VENDINFO.DIZ")) << listed.output;
        } else {
            EXPECT_TRUE(Has(log(), line_of("UP.ZIP\\VENDOR.ZIP", 2) + "......Archive is bad\r\n")) << log();
            EXPECT_TRUE(host_exists("c/up/UP.BAD")) << log();
        }
    }
}

// The extra fields by their IDs: an authenticity stamp is no link; a Unix
// field with a link's mode is one.
TEST_F(RealUploads, ZipExtraFieldsAreReadByTheirIds) {
    const std::string stamped = HandZip({{"README.TXT", "stamped by PKZIP -AV\r\n", kAvStamp}});
    const std::string linked = HandZip({{"PASSWD", "", UnixLinkField()}});
    const struct {
        const char* what;
        std::string zip;
        bool inner;
        int exit_code;
    } cases[] = {
        {"stamp, upload", stamped, false, 0},
        {"stamp, inner", stamped, true, 0},
        {"link, upload", linked, false, 1},
        {"link, inner", linked, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clean_up_dir();
        if (c.inner) {
            write_host("c/src/AV.ZIP", c.zip);
            zip("c/up/UP.ZIP", {"README.TXT", "AV.ZIP"});
        } else {
            write_host("c/up/UP.ZIP", c.zip);
        }
        const auto r = run({"UP.ZIP"});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output << log();
        EXPECT_EQ(Has(log(), "is a link or special file"), c.exit_code == 1) << log();
        if (c.exit_code == 0) EXPECT_TRUE(Has(log(), line_of("UP.ZIP") + "No problems detected\r\n")) << log();
        if (c.inner && c.exit_code == 0) {
            EXPECT_TRUE(Has(log(), line_of("UP.ZIP\\AV.ZIP", 2) + "No problems detected\r\n")) << log();
        }
    }
}

// A password in an inner archive, plain or self-extracting, is what it is
// in the upload: no fault, the contents unscanned. The built-in ZIP row
// names no password code; the headers say it.
TEST_F(RealUploads, APasswordInAnInnerArchiveIsNoFaultPlainOrSelfExtracting) {
    make("/usr/bin/zip", {"-q", "-P", "secret", host("c/src/LOCKED.ZIP"), "README.TXT"});
    // A self-extractor: a DOS program image with the ZIP behind it, its
    // offsets made to count from the file's start as zip -A does.
    std::string stub = "MZ";
    Le(stub, 64, 2), Le(stub, 1, 2);  // one page of 64 bytes
    stub.resize(64, '\0');
    write_host("c/src/LOCKED.EXE", stub + read_host("c/src/LOCKED.ZIP"));
    make("/usr/bin/zip", {"-q", "-A", host("c/src/LOCKED.EXE")});
    for (const std::string inner : {"LOCKED.ZIP", "LOCKED.EXE"}) {
        SCOPED_TRACE(inner);
        clean_up_dir();
        zip("c/up/UP.ZIP", {"README.TXT", inner});
        const auto r = run({"UP.ZIP"});
        EXPECT_EQ(r.exit_code, 0) << r.output << log();
        EXPECT_TRUE(Has(log(), line_of("UP.ZIP\\" + inner, 2) + "......Pwd protected!\r\n")) << log();
        EXPECT_TRUE(Has(log(), line_of("UP.ZIP") + "No problems detected\r\n")) << log();
        EXPECT_FALSE(Has(log(), "Archive is bad")) << log();
    }
    // The upload itself under the same rule.
    clean_up_dir();
    std::filesystem::copy_file(host("c/src/LOCKED.ZIP"), host("c/up/LOCKED.ZIP"));
    EXPECT_EQ(run({"LOCKED.ZIP"}).exit_code, 0) << log();
    EXPECT_TRUE(Has(log(), line_of("LOCKED.ZIP") + "Password protected !\r\n")) << log();
}

// One verdict per upload, its last line: the inner archives' lines stand
// indented under the upload's, and the summary counts them apart.
TEST_F(RealUploads, ANestedUploadHasOneVerdictLineAfterItsInnerArchives) {
    write_host("c/src/BROKEN.ZIP", "PK\x03\x04 not an archive at all, only its name says so");
    zip("c/src/DEEP.ZIP", {"README.TXT"});
    zip("c/src/INNER.ZIP", {"README.TXT", "DEEP.ZIP"});
    const struct {
        const char* member;
        const char* inner_result;
        const char* verdict;
        int exit_code;
    } cases[] = {
        {"INNER.ZIP", "No problems detected", "No problems detected", 0},
        {"BROKEN.ZIP", "......Archive is bad", "......Archive is bad", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        clean_up_dir();
        zip("c/up/UP.ZIP", {"README.TXT", c.member});
        const auto r = run({"UP.ZIP"});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output << log();
        const std::string all = log();
        const auto head = all.find(line_of("UP.ZIP") + "Archives inside:\r\n");
        const auto inner = all.find(line_of("UP.ZIP\\" + std::string(c.member), 2) + c.inner_result + "\r\n");
        const auto verdict = all.find(line_of("UP.ZIP") + c.verdict + "\r\n");
        ASSERT_NE(head, std::string::npos) << all;
        ASSERT_NE(inner, std::string::npos) << all;
        ASSERT_NE(verdict, std::string::npos) << all;
        EXPECT_LT(head, inner);
        EXPECT_LT(inner, verdict);
        if (c.exit_code == 0) {
            EXPECT_TRUE(Has(all, line_of("UP.ZIP\\INNER.ZIP\\DEEP.ZIP", 4) + "No problems detected\r\n")) << all;
            EXPECT_TRUE(Has(all, "\xFE 1 Files found and processed.\r\n\xFE 2 archives inside them checked.\r\n")) << all;
        } else {
            EXPECT_FALSE(Has(all, "No problems detected")) << all;  // never a good word for a bad upload
        }
    }
}

// A list that indents its continuation lines with blanks (and carries date
// and size on the entry line): a description from the archive replaces the
// entry's lines once, in the list's own style; the neighbours stay byte for
// byte. A list with "+" lines keeps its marker and its column.
TEST_F(RealUploads, ContinuationLinesWithoutMarkerAreReplacedOnceInTheListsStyle) {
    const std::string before = "aaa.zip  12/15/2010 06:34 PM  13785 Bytes\r\n"
                               "                                 AAA does this\r\n"
                               "                                 and that.\r\n";
    const std::string after = "zzz.zip  12/16/2010 08:30 PM  35433 Bytes\r\n"
                              "                                 ZZZ, the last one\r\n"
                              "\r\n"
                              "   a comment below the entries\r\n";
    write_host("c/src/FILE_ID.DIZ", "UP 2.0 - the new text\r\nits second line\r\nand its third\r\n");
    const struct {
        const char* style;
        std::string old_lines;
        std::string new_lines;
    } cases[] = {
        {"blanks", "                                 the old text, once\r\n"
                   "                                 and its second line\r\n",
         "                                 its second line\r\n                                 and its third\r\n"},
        {"marker", "   +the old text, once\r\n   +and its second line\r\n", "   +its second line\r\n   +and its third\r\n"},
        {"none", "", " +its second line\r\n +and its third\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        clean_up_dir();
        write_host("c/up/FILES.BBS", before + "up.zip  12/16/2010 08:17 PM  7573 Bytes\r\n" + c.old_lines + after);
        zip("c/up/UP.ZIP", {"README.TXT", "FILE_ID.DIZ"});
        const auto r = run({"UP.ZIP"});
        EXPECT_EQ(r.exit_code, 0) << r.output << log();
        EXPECT_EQ(read_host("c/up/FILES.BBS"), before + "UP.ZIP       UP 2.0 - the new text\r\n" + c.new_lines + after);
    }
}

// What nothing here can show to be broken is not checked, with its cause:
// a member name longer than any file system takes (2,568 characters, the
// most an ARJ header holds; arj itself tests such an archive good), a
// compression method no installed tool knows.
TEST_F(RealUploads, ANameOrAMethodNoToolHereHandlesIsNotChecked) {
    write_host("c/up/LONG.ARJ", HandArj(std::string(kLongestArjName, 'z'), "deep down\r\n"));
    ASSERT_EQ(test::RunProgram("/usr/bin/arj", {"t", host("c/up/LONG.ARJ")}, {}).exit_code, 0);
    write_host("c/up/LZMA.ZIP", HandZip({{"README.TXT", "not really LZMA", "", 14}}));
    const struct {
        const char* upload;
        const char* cause;
    } cases[] = {
        {"LONG.ARJ", "Not checked: member name too long for the file system"},
        {"LZMA.ZIP", "Not checked: member \"README.TXT\" is packed with method 14, which no installed tool unpacks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upload);
        const std::string before = read_host("c/up/" + std::string(c.upload));
        const auto r = run({c.upload});
        EXPECT_EQ(r.exit_code, 3) << r.output << log();
        EXPECT_TRUE(Has(log(), line_of(c.upload) + c.cause)) << log();
        EXPECT_FALSE(Has(log(), "Archive is bad")) << log();
        EXPECT_EQ(read_host("c/up/" + std::string(c.upload)), before);
    }
}

}  // namespace
}  // namespace mrv
