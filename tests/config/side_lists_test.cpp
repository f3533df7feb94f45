/*
 * Tests the side files read around the configuration: the CRC list, the dummy description list,
 * the area file and the colour file. It also tests finding the board directory and the scanner
 * through environment variables. Parsers and encoders are checked on their own first, then each
 * reader runs on temporary drives with messages recorded. A missing list gives an empty result. A
 * colour file of the wrong size leaves the defaults, and an area file too short for its count
 * leaves no area checked.
 */
#include "config/side_lists.h"

#include "config/area_table.h"
#include "config/board_files.h"
#include "config/program_home.h"
#include "config/packer_table.h"
#include "tests/config/recording_messages.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

TEST(CrcList, ParsingRules) {
    struct Case {
        const char* line;
        bool valid;
        const char* crc;
        std::int32_t size;
    };
    // A valid line starts with a number, followed by an optional CRC word that is cut to eight
    // characters. When a size runs straight into its CRC, as with eight digits, no valid number
    // remains and the line is refused, like text or a comment.
    const Case cases[] = {
        {"1234    0BADF00D   \"ADVERT.TXT\"", true, "0BADF00D", 1234},
        {"7       DEADBEEF   \"X\"", true, "DEADBEEF", 7},
        {"12345678DEADBEEF   \"BIG.EXE\"", false, "", 0},  // eight digits leave no blank
        {"abc     DEADBEEF", false, "", 0},
        {"", false, "", 0},
        {"; comment", false, "", 0},
        {"5 12345678901 rest", true, "12345678", 5},  // the CRC text is cut to 8
        {"42", true, "", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto e = ParseCrcLine(c.line);
        ASSERT_EQ(e.has_value(), c.valid);
        if (!e) continue;
        EXPECT_EQ(e->crc.view(), c.crc);
        EXPECT_EQ(e->size, c.size);
    }
    // The size is padded to eight columns, and the CRC is written as eight zero-filled upper-case
    // hex digits. The name follows in quotes after three blanks.
    EXPECT_EQ(FormatCrcLine(1234, 0xBADF00D, "ADVERT.TXT"), "1234    0BADF00D   \"ADVERT.TXT\"");
    EXPECT_TRUE(ParseCrcLine(FormatCrcLine(99, 0xABCDEF01, "A")));
    // Sizes of eight and more digits keep a blank before the CRC, so that
    // the reader takes them, up to the largest size it holds.
    EXPECT_EQ(FormatCrcLine(1234567, 1, "S"), "1234567 00000001   \"S\"");
    EXPECT_EQ(FormatCrcLine(10000000, 0xDEADBEEF, "BIG"), "10000000 DEADBEEF   \"BIG\"");
    // Each of these wide sizes must come back equal after formatting and parsing, with the CRC
    // unchanged.
    for (std::uint32_t size : {10000000u, 99999999u, kMaxCrcFileSize}) {
        const auto e = ParseCrcLine(FormatCrcLine(size, 0x0BADF00D, "X"));
        ASSERT_TRUE(e);
        EXPECT_EQ(static_cast<std::uint32_t>(e->size), size);
        EXPECT_EQ(e->crc.view(), "0BADF00D");
    }
}

TEST(AreaFile, EncodesTheCountAndEveryRecordUpToIt) {
    AreaTable table;
    table.slots[0] = AreaTable::Record{1, 0, 0, 2};
    table.slots[2] = AreaTable::Record{1, 0, 0, 0};
    const std::string bytes = EncodeAreaFile(table, 4);
    // The count 4 comes first as two little-endian bytes, then 4 bytes for each area up to it.
    // Empty slots are written as four zero bytes, so the result is 2 + 4 * 4 = 18 bytes.
    EXPECT_EQ(bytes, std::string("\x04\x00" "\x01\x00\x00\x02" "\x00\x00\x00\x00" "\x01\x00\x00\x00" "\x00\x00\x00\x00", 18));
    // Records past the 1024 slots come from beyond_last_slot, so a count of 1025 ends with these
    // four bytes after 2 + 1024 * 4 bytes.
    table.beyond_last_slot = std::string("\x01\x02\x03\x04", 4);
    const std::string all = EncodeAreaFile(table, 1025);
    ASSERT_EQ(all.size(), 2u + 1025 * 4);
    EXPECT_EQ(all.substr(2 + 1024 * 4), std::string("\x01\x02\x03\x04", 4));
}

using SideLists = test::DrivesAndMessages;

TEST_F(SideLists, CrcFileSkipsGarbageLines) {
    // The file has a valid line, garbage, a blank line, an eight-digit size run into its CRC, and
    // a valid last line without CR LF. Only the first and the last count.
    write_host("c/MORVANTE.CRC",
               "1234    0BADF00D   \"ADVERT.TXT\"\r\ngarbage\r\n\r\n12345678DEADBEEF   \"BIG\"\r\n9       00000001   \"Z\"");
    const auto list = ReadCrcFile("C:\\", "MORVANTE");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].crc.view(), "0BADF00D");
    EXPECT_EQ(list[1].size, 9);
    // Only MORVANTE.CRC on C: exists, so another base name or drive finds nothing.
    EXPECT_TRUE(ReadCrcFile("C:\\", "MRVCFG").empty());
    EXPECT_TRUE(ReadCrcFile("D:\\", "MORVANTE").empty());
}

TEST_F(SideLists, DummyList) {
    // Lines are upper-cased, blank lines and ';' comments are skipped, and both CR LF and LF
    // endings are accepted.
    write_host("c/dummy.lst", "no description\r\n;comment\r\n\r\nUpload\n");
    EXPECT_EQ(ReadDummyDesc("C:\\DUMMY.LST", "MORVANTE"), (std::vector<std::string>{"NO DESCRIPTION", "UPLOAD"}));
    EXPECT_TRUE(ReadDummyDesc("", "MORVANTE").empty());
    EXPECT_TRUE(ReadDummyDesc("C:\\DUMMY.LST", "MRVCFG").empty());
    EXPECT_TRUE(ReadDummyDesc("C:\\NONE.LST", "MORVANTE").empty());
    // Three calls return empty lists, yet a single line is logged and a single bell rung in all.
    EXPECT_EQ(sink_.logged, std::vector<std::string>{"! Error while reading list of Dummy-Descriptions"});
    EXPECT_EQ(sink_.bells, 1);
}

// Builds an area file: the announced count with its low byte first, then records whose first byte
// is 1 and whose last byte is the given packer row.
std::string AreaFile(std::uint16_t announced, int records, std::uint8_t row = 0) {
    std::string f{static_cast<char>(announced & 0xFF), static_cast<char>(announced >> 8)};
    for (int i = 0; i < records; ++i) f += std::string{'\x01', '\0', '\0', static_cast<char>(row)};
    return f;
}

TEST_F(SideLists, AreaFiles) {
    const PackerTable packers = BuildDefaultPackers();
    AreaTable t;
    // Three records naming row 2, so areas 1 to 3 are checked and slot 3 holds nothing.
    write_host("c/CFG.ARE", AreaFile(3, 3, 2));
    ReadAreaFile(t, "C:\\CFG", packers, fs());
    EXPECT_TRUE(t.is_checked(3));
    EXPECT_FALSE(t.is_checked(4));
    EXPECT_FALSE(t.slots[3].has_value());
    EXPECT_EQ((*t.slots[0])[3], 2);  // ZIP row kept

    write_host("c/CFG.ARE", AreaFile(5, 2, 15) + "\x01\x00");  // announces more than it holds, torn tail
    ReadAreaFile(t, "C:\\CFG", packers, fs());
    // Only the two whole records are read, so area 2 is checked and slot 2 is empty, although 5
    // were announced.
    EXPECT_TRUE(t.is_checked(2));
    EXPECT_FALSE(t.slots[2].has_value());
    EXPECT_EQ((*t.slots[0])[3], 0);  // row 15 is empty

    // Of 1030 records, the first 1024 fill the slots and the other six are kept as 24 raw bytes,
    // while announced stays 1030.
    write_host("c/CFG.ARE", AreaFile(1030, 1030));
    ReadAreaFile(t, "C:\\CFG", packers, fs());
    EXPECT_TRUE(t.is_checked(1024));
    EXPECT_FALSE(t.is_checked(1025));
    EXPECT_EQ(t.announced, 1030);
    EXPECT_EQ(t.beyond_last_slot.size(), 6u * 4u);

    write_host("c/CFG.ARE", "\x01");  // not even a count
    ReadAreaFile(t, "C:\\CFG", packers, fs());
    // A file too short even for the count leaves area 1 unchecked, although the previous read had
    // checked it.
    EXPECT_FALSE(t.is_checked(1));
}

TEST_F(SideLists, ColourFile) {
    ColourTable colours;
    // A full-size colour file with 0x40 to 0x4F in its first 16 bytes. WindowTitle reads the first
    // of these bytes and CfgHelp the sixteenth.
    std::string record(ColourTable::kFileSize, '\0');
    for (int i = 0; i < 16; ++i) record[static_cast<std::size_t>(i)] = static_cast<char>(0x40 + i);
    write_host("c/MORVANTE.CLR", record);
    ReadColor(colours, "C:\\", fs());
    EXPECT_EQ(colours[ColourTable::WindowTitle], 0x40);
    EXPECT_EQ(colours[ColourTable::CfgHelp], 0x4F);

    ColourTable fresh;
    write_host("c/MORVANTE.CLR", record.substr(0, 16));  // the wrong size
    // Sixteen bytes is not the full size, so the file is ignored and fresh keeps its defaults, in
    // which WindowFrame is 0x18.
    ReadColor(fresh, "C:\\", fs());
    EXPECT_EQ(fresh, ColourTable{});
    EXPECT_EQ(fresh[ColourTable::WindowFrame], 0x18);
}

class BoardLocation : public SideLists {
protected:
    // Removes the variables these tests set, so later tests find no board directory through them.
    void TearDown() override {
        unsetenv("RA");
        unsetenv("SBBS");
        SideLists::TearDown();
    }
};

TEST_F(BoardLocation, VariableGivesBbsDir) {
    ConfigState state;
    state.cfg.BaseMode = base_mode::Sbbs116;
    // SBBS with or without a trailing backslash gives the same BbsDir, C:\SBBS\.
    setenv("SBBS", "C:\\SBBS", 1);
    EXPECT_TRUE(FindBbsDir(state, fs()));
    EXPECT_EQ(state.BbsDir, "C:\\SBBS\\");
    setenv("SBBS", "C:\\SBBS\\", 1);
    EXPECT_TRUE(FindBbsDir(state, fs()));
    EXPECT_EQ(state.BbsDir, "C:\\SBBS\\");
    make_host_dir("d/sbbs");
    // A host path in the variable is mapped back to its DOS drive and upper-cased.
    setenv("SBBS", host("d/sbbs").c_str(), 1);  // a host path
    EXPECT_TRUE(FindBbsDir(state, fs()));
    EXPECT_EQ(state.BbsDir, "D:\\SBBS\\");
    unsetenv("SBBS");
    // Without the variable, FindBbsDir fails with one alert and one log line.
    EXPECT_FALSE(FindBbsDir(state, fs()));
    EXPECT_EQ(sink_.alerts, std::vector<std::string>{"Fand die ENV Variable SBBS nicht !"});
    EXPECT_EQ(sink_.logged, std::vector<std::string>{"! Couldn't find ENV Variable SBBS !"});
}

TEST_F(BoardLocation, ConfigRaGivesFileBaseDirectory) {
    ConfigState state;
    state.cfg.BaseMode = base_mode::Ra200;
    setenv("RA", "C:\\RA", 1);
    make_host_dir("c/ra");
    // Without CONFIG.RA in the RA directory, the call still succeeds but raises an alert and
    // leaves FdbDir empty.
    EXPECT_TRUE(FindBbsDir(state, fs()));
    EXPECT_EQ(state.FdbDir, "");
    EXPECT_EQ(sink_.alerts.back(), "Fand CONFIG.RA nicht !");

    // A CONFIG.RA of 6330 bytes is refused as the wrong version, while the 6331 bytes below are
    // accepted.
    write_host("c/ra/CONFIG.RA", std::string(6330, '\0'));
    EXPECT_TRUE(FindBbsDir(state, fs()));
    EXPECT_EQ(sink_.alerts.back(), "Falsche CONFIG.RA Version !");

    std::string config(6331, '\0');
    const std::string fdb = "C:\\RA\\FDB";
    // FileBasePath's length byte sits at 3089 and its text starts at 3090. The directory found
    // gains a trailing backslash.
    config[3089] = static_cast<char>(fdb.size());
    config.replace(3090, fdb.size(), fdb);
    write_host("c/ra/CONFIG.RA", config);
    EXPECT_TRUE(FindBbsDir(state, fs()));
    EXPECT_EQ(state.FdbDir, "C:\\RA\\FDB\\");
    // BbsVariableFor maps each base mode to the name of its environment variable.
    EXPECT_EQ(BbsVariableFor(base_mode::Ra111), "RA");
    EXPECT_EQ(BbsVariableFor(base_mode::Wme100), "WME");
}

TEST_F(BoardLocation, FindScannerCompletesEmptyPathOnly) {
    write_host("d/av/scan", "#!/bin/sh\n");
    chmod(host("d/av/scan").c_str(), 0755);
    write_host("d/tools/scan", "#!/bin/sh\n");
    chmod(host("d/tools/scan").c_str(), 0755);
    const char* old_path = getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    setenv("PATH", host("d/av").c_str(), 1);
    setenv("MRV_TOOLS", host("d/tools").c_str(), 1);  // the personalities come first
    ConfigState state;
    FindScanner(state, fs());
    EXPECT_EQ(state.cfg.ScannerPath.view(), "SCAN.EXE");  // our own: by name, wherever it is installed
    // The stored bare name resolves to the copy under MRV_TOOLS.
    EXPECT_EQ(InstalledProgramPath(fs(), state.cfg.ScannerPath.view()), "D:\\TOOLS\\SCAN");
    // With MRV_TOOLS pointing at a missing directory, the cleared path is filled from PATH as a
    // full DOS path.
    setenv("MRV_TOOLS", host("d/none").c_str(), 1);
    state.cfg.ScannerPath = "";
    FindScanner(state, fs());
    EXPECT_EQ(state.cfg.ScannerPath.view(), "D:\\AV\\SCAN");
    unsetenv("MRV_TOOLS");
    // A path that is already set is left as it is.
    state.cfg.ScannerPath = "C:\\TBAV\\TBSCAN.EXE";
    FindScanner(state, fs());
    EXPECT_EQ(state.cfg.ScannerPath.view(), "C:\\TBAV\\TBSCAN.EXE");
    // PATH is put back, as an empty value if it was unset before.
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace mrv
