/*
 * Tests the packer table: the built-in rows, their byte image as stored in MORVANTE.PKI, and the
 * signature used for matching. It also covers lookup by extension, reading partial and full packer
 * files, and INSTALLPACK's search for tools on a DOS-style path. Rows run from 1 to 20 and row 0
 * is inactive. A file's 420-byte records fill rows from 1 onward, while rows the file does not
 * reach keep what they held. The fixture tests capture messages so that printed errors and bells
 * can be compared.
 */
#include "config/packer_table.h"

#include <sys/stat.h>

#include "tests/config/recording_messages.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// Returns all nine stored PackId bytes, length byte included, as text.
std::string PackId(const PackerEntry& e) {
    auto raw = e.PackId.raw();
    return std::string(raw.begin(), raw.end());
}

TEST(PackerTable, DefaultRowsAsTabled) {
    const PackerTable t = BuildDefaultPackers();
    // Row 1 holds ARJ and row 2 ZIP, the same indexes that FindPacker returns below.
    const PackerEntry& arj = t.rows[1];
    EXPECT_EQ(arj.Extension.view(), "ARJ");
    EXPECT_EQ(arj.PackProgram.view(), "ARJ.EXE");
    EXPECT_EQ(arj.UnpackDirParams.view(), "X -yi");
    EXPECT_EQ(arj.PackParams.view(), "A -eyi -js");
    EXPECT_EQ(arj.CommentFilePrefix.view(), "-Z");
    EXPECT_EQ(arj.ListChar, '!');
    EXPECT_EQ(PackId(arj), std::string("\x08\x60\xEA\x00\x00\x1E\x00\x01\x00", 9));
    EXPECT_EQ(arj.EnvLevelParams.view(), "-he");
    EXPECT_EQ(arj.LevelDiskFull, 5);
    EXPECT_EQ(arj.LevelMemLow, 8);
    EXPECT_EQ(arj.LevelSecured, 4);

    const PackerEntry& zip = t.rows[2];
    EXPECT_EQ(zip.UnpackProgram.view(), "PKUNZIP.EXE");
    EXPECT_EQ(zip.UnpackParams.view(), "");
    EXPECT_EQ(zip.CommentFilePrefix.view(), "<");
    EXPECT_EQ(zip.SfxMode, 1);
    EXPECT_EQ(zip.LevelDiskFull, 50);
    EXPECT_EQ(t.rows[3].LevelNotFound, 1);
    EXPECT_EQ(t.rows[6].LevelDiskFull, 100);
    EXPECT_EQ(PackId(t.rows[7]), std::string("\x08HLSQZ\x00\x00\x03", 9));
    // ARC: eight wildcards; an unused row too.
    EXPECT_EQ(PackId(t.rows[5]), std::string("\x08\0\0\0\0\0\0\0\0", 9));
    EXPECT_EQ(PackId(t.rows[20]), std::string("\x08\0\0\0\0\0\0\0\0", 9));
    // Rows without an extension are inactive. Row 0 is one of them, and its PackId has a stored
    // length of 0.
    EXPECT_FALSE(t.rows[10].active());
    EXPECT_FALSE(t.rows[0].active());
    EXPECT_EQ(t.rows[0].PackId.stored_length(), 0);

    // The row as it sits in MORVANTE.PKI.
    const auto bytes = arj.Encode();
    // Offset 173 is the extension's length byte, 3 for ARJ, and the text follows it. The bytes 5,
    // 8 and 4 at 389, 391 and 393 are LevelDiskFull, LevelMemLow and LevelSecured from above.
    EXPECT_EQ(bytes[173], 3);
    EXPECT_EQ(std::string(bytes.begin() + 174, bytes.begin() + 177), "ARJ");
    EXPECT_EQ(bytes[366], '!');
    EXPECT_EQ(bytes[376], 2);
    EXPECT_EQ(bytes[389], 5);
    EXPECT_EQ(bytes[391], 8);
    EXPECT_EQ(bytes[393], 4);
}

TEST(PackerTable, TheBuiltInArjRowHoldsTheDosSignatureAndMatchesOnTheHeaderId) {
    PackerTable t = BuildDefaultPackers();
    const std::array<std::uint8_t, 8> header_id{0x60, 0xEA, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(PackId(t.rows[1]), std::string("\x08\x60\xEA\x00\x00\x1E\x00\x01\x00", 9));
    // For the built-in stored signature, MatchSignature gives header_id rather than the stored
    // bytes after the length byte.
    EXPECT_EQ(MatchSignature(t.rows[1]), header_id);
    std::array<std::uint8_t, 9> dos{8, 0x60, 0xEA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};  // as older builds saved it
    t.rows[1].PackId.set_raw(dos);
    EXPECT_EQ(MatchSignature(t.rows[1]), header_id);
    dos = {8, 0x60, 0xEA, 0x00, 0x00, 0x1E, 0x00, 0x01, 0x00};
    t.rows[1].PackId.set_raw(dos);
    // set_raw stores the bytes as given; only the signature used for matching is replaced.
    EXPECT_EQ(PackId(t.rows[1]), std::string("\x08\x60\xEA\x00\x00\x1E\x00\x01\x00", 9));  // stored as it was
    dos[5] = 0x22;  // any other signature is taken as it is
    t.rows[1].PackId.set_raw(dos);
    // With one byte changed, MatchSignature returns the stored bytes minus the length byte.
    EXPECT_EQ(MatchSignature(t.rows[1]), (std::array<std::uint8_t, 8>{0x60, 0xEA, 0, 0, 0x22, 0, 1, 0}));
}

TEST(PackerTable, FindPacker) {
    const PackerTable t = BuildDefaultPackers();
    // FindPacker returns the row index, with 0 meaning no match. A leading dot is skipped, so
    // ".ARJ" finds row 1.
    EXPECT_EQ(FindPacker(t, "ZIP"), 2);
    EXPECT_EQ(FindPacker(t, ".ARJ"), 1);
    EXPECT_EQ(FindPacker(t, "zip"), 0);  // exact: callers upper-case first
    EXPECT_EQ(FindPacker(t, ""), 0);
    EXPECT_EQ(FindPacker(t, "."), 0);    // never an unused row
    EXPECT_EQ(FindPacker(t, "RAR"), 0);
}

class PackerFile : public test::DrivesAndMessages {
protected:
    // A row with only an extension and a program, so that rows read from a file stand out from the
    // defaults.
    static PackerEntry Row(std::string_view ext) {
        PackerEntry e;
        e.Extension = ext;
        e.PackProgram = "RAR.EXE";
        return e;
    }
    // Encodes n such rows, X0, X1 and so on, back to back, the way a packer file holds them.
    static std::string Records(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            const auto b = Row("X" + std::to_string(i)).Encode();
            out.append(b.begin(), b.end());
        }
        return out;
    }
};

TEST_F(PackerFile, PartialAndFullFiles) {
    PackerTable t;
    // Three records replace rows 1 to 3 only.
    write_host("c/MORVANTE.PKI", Records(3));
    EXPECT_TRUE(ReadPackers(t, "C:\\", fs()));
    EXPECT_EQ(t.rows[1].Extension.view(), "X0");
    EXPECT_EQ(t.rows[3].Extension.view(), "X2");
    EXPECT_EQ(t.rows[4].Extension.view(), "PAK");  // defaults stay
    EXPECT_EQ(t.rows[9].Extension.view(), "ICE");

    write_host("c/MORVANTE.PKI", Records(20) + "!");  // a stray byte is ignored
    EXPECT_TRUE(ReadPackers(t, "C:\\", fs()));
    EXPECT_EQ(t.rows[9].Extension.view(), "X8");
    EXPECT_EQ(t.rows[20].Extension.view(), "X19");
    EXPECT_TRUE(sink_.printed.empty());

    write_host("c/MORVANTE.PKI", Records(22));  // beyond the twentieth: ignored
    EXPECT_TRUE(ReadPackers(t, "C:\\", fs()));
    // Records 21 and 22 have no row, so row 20 still holds the twentieth record, X19.
    EXPECT_EQ(t.rows[20].Extension.view(), "X19");
}

TEST_F(PackerFile, TornRecordFails) {
    PackerTable t;
    // One whole 420-byte record is followed by 419 bytes, which leaves the second record one byte
    // short.
    write_host("c/MORVANTE.PKI", Records(1) + std::string(419, 'x'));
    EXPECT_FALSE(ReadPackers(t, "C:\\", fs()));
    // A torn record fails the read with one printed line and one bell.
    EXPECT_EQ(sink_.printed, std::vector<std::string>{"! Error while reading MORVANTE.PKI. Delete it!"});
    EXPECT_EQ(sink_.bells, 1);
    EXPECT_EQ(t.rows[2].Extension.view(), "ZIP");  // never half a record
}

TEST_F(PackerFile, MissingFileKeepsDefaultsAndFileRoundTrips) {
    PackerTable t;
    // With no MORVANTE.PKI in C:\, the call succeeds and a freshly built table keeps its built-in
    // rows.
    EXPECT_TRUE(ReadPackers(t, "C:\\", fs()));
    EXPECT_EQ(t.rows[2].Extension.view(), "ZIP");
    const std::string file = EncodePackerFile(t);
    // The encoded file is 20 records of 420 bytes, and reading it back gives equal rows.
    EXPECT_EQ(file.size(), 20u * 420u);
    write_host("c/MORVANTE.PKI", file);
    PackerTable again;
    EXPECT_TRUE(ReadPackers(again, "C:\\", fs()));
    EXPECT_EQ(again.rows, t.rows);
}

TEST_F(PackerFile, InstallPackFindsLinuxToolsByLowerCaseName) {
    // A directory on the search path with the Linux tools "arj" and "lha",
    // and a DOS-named program that is not executable.
    write_host("d/bin/arj", "#!/bin/sh\n");
    write_host("d/bin/lha", "#!/bin/sh\n");
    write_host("d/bin/PKZIP.EXE", "MZ");
    // Only files with execute permission count as installed tools.
    chmod(host("d/bin/arj").c_str(), 0755);
    chmod(host("d/bin/lha").c_str(), 0755);
    PackerTable t = BuildDefaultPackers();
    // INSTALLPACK tries the semicolon-separated DOS path in order, skips the missing D:\NONE and
    // finds the lower-case host file "arj" under D:\BIN. It stores that path in DOS upper case and
    // returns the updated row 1 for conversion.
    const PackerEntry cvt = INSTALLPACK(t, 1, "D:\\NONE;D:\\BIN", fs());
    EXPECT_EQ(t.rows[1].PackProgram.view(), "D:\\BIN\\ARJ");
    EXPECT_EQ(t.rows[1].UnpackProgram.view(), "D:\\BIN\\ARJ");
    EXPECT_EQ(t.rows[3].PackProgram.view(), "D:\\BIN\\LHA");
    EXPECT_EQ(t.rows[2].PackProgram.view(), "");   // not executable, no "pkzip"
    EXPECT_EQ(t.rows[6].UnpackProgram.view(), "");  // missing
    EXPECT_EQ(t.rows[10].PackProgram.view(), "");   // empty stays empty
    EXPECT_EQ(cvt.Extension.view(), "ARJ");
    EXPECT_EQ(cvt.PackProgram.view(), "D:\\BIN\\ARJ");
    EXPECT_FALSE(INSTALLPACK(t, 200, "", fs()).active());  // a damaged index: no conversion
}

}  // namespace
}  // namespace mrv
