/*
 * Tests the fixed-size configuration record and the loader built on it. The record tests compare
 * the default image with a table of field offsets. They also check that Decode carries reserved
 * bytes and out-of-range values through, so that Encode reproduces a file byte for byte. The
 * fixture tests drive READCONFIG through name resolution, size checks, missing files and the area
 * file, then check WriteConfig. Messages go to a recording sink, so each test can compare the
 * alerts that were raised.
 */
#include "config/cfg_record.h"

#include <cstring>

#include "config/read_config.h"
#include "tests/config/recording_messages.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// Slices width bytes at offset out of an encoded image and returns them as text, so that
// mismatches print readably.
std::string Bytes(const std::array<std::uint8_t, CfgRecord::kSize>& image, std::size_t offset, std::size_t width) {
    return std::string(image.begin() + static_cast<std::ptrdiff_t>(offset),
                       image.begin() + static_cast<std::ptrdiff_t>(offset + width));
}

// A ShortStr field as it sits in the record: length byte, text, zero fill.
std::string Field(std::string_view text, std::size_t capacity) {
    // The length byte holds the text's size, and resize then pads with zeros to the capacity plus
    // that byte. So Field("C:", 2) is three bytes: 2, 'C' and ':'.
    std::string f(1, static_cast<char>(text.size()));
    f += text;
    f.resize(capacity + 1, '\0');
    return f;
}

TEST(CfgRecord, DefaultImageMatchesLayoutTable) {
    const auto image = CfgRecord::Defaults().Encode();
    struct Case {
        const char* field;
        std::size_t offset;
        std::string bytes;
    };
    // Where rows meet, the offsets add up: TmpDrive's 3 bytes at 35 end where SpareText begins at
    // 38, and its 256 bytes end at 294. The last row, HackFlags at 3845 with 40 bytes, closes the
    // record at 3885 bytes. A row named A..B covers all fields from A to B as one run of bytes.
    const Case cases[] = {
        {"reserved", 0, std::string(35, '\0')},
        {"TmpDrive", 35, Field("C:", 2)},
        {"SpareText", 38, Field("\\MV-UAC.$$$", 255)},
        {"VirusScan", 294, "\x01"},
        {"ScannerPath", 295, Field("", 79)},
        {"ScannerParams", 375, Field("/NOMEM", 255)},
        {"StampBanner", 631, std::string(1, '\0')},
        {"LogFile", 793, Field("", 79)},
        {"EftDoor..RemoveUnwanted", 1033, std::string("\x00\x00\x02\x01\x01\x00", 6)},
        {"CvtPackIndex..VerifyArchive", 1119, std::string("\x02\x99\x01\x01\x02\x00\x00\x01\x01\x00\x00", 11)},
        {"MinGifWidth..MinModPatterns", 1130, std::string(14, '\0')},
        {"ZoomWindows..LongDescChar", 1144, "\x01\x01+"},
        {"FilesBbsName", 1147, Field("FILES.BBS", 12)},
        {"DlCounterStart/End", 1160, "[]"},
        {"DizTag", 1162, Field("This DIZ was inserted by Morvante :)", 45)},
        {"SwapBeforeScan..HiBitFilter", 1208, std::string(4, '\0')},
        {"HiBitKeep", 1212, Field("\x84\x8E\x94\x99\x81\x99\xE1", 20)},
        {"PFilesBbsName", 1233, Field("PFILES.BBS", 12)},
        {"ScannerSubdirs..TouchFiles", 1246, std::string("\x00\x00\x00\x01\x00", 5)},
        {"DummyDescription", 1331, Field("Keine Beschreibung verf\x81gbar", 45)},
        {"BootOnVirus, LogoutOnVirus", 1377, std::string(2, '\0')},
        {"VirusLevel1, VirusLevel2", 1459, std::string("\x01\x00", 2)},
        {"reserved", 1461, std::string(2384, '\0')},
        {"HackFlags", 3845, std::string(40, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(Bytes(image, c.offset, c.bytes.size()), c.bytes);
    }
}

TEST(CfgRecord, RoundTripKeepsReservedBytesAndOddValues) {
    std::array<std::uint8_t, CfgRecord::kSize> image = CfgRecord::Defaults().Encode();
    // Odd values are written into reserved bytes and elsewhere, so that a field Decode might drop
    // or normalise would show up in the comparison with Encode.
    image[0] = 0xAA;
    image[34] = 0xBB;
    image[1125] = 0xCC;
    image[1461] = 0xDD;
    image[3844] = 0xEE;
    image[294] = 7;      // a boolean stored as 7 stays 7
    image[295] = 200;    // a length byte beyond the field's 79
    image[1130] = 0x34;  // MinGifWidth, little-endian
    image[1131] = 0x12;
    auto record = CfgRecord::Decode(image);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->MinGifWidth, 0x1234);
    // The 200 is cut to 79 characters on decode, yet Encode still returns the original image, so
    // the raw length byte is kept.
    EXPECT_EQ(record->ScannerPath.size(), 79u);
    EXPECT_EQ(record->Encode(), image);
    // A buffer one byte shorter than kSize is refused.
    EXPECT_FALSE(CfgRecord::Decode(std::span(image).first(CfgRecord::kSize - 1)));
}

// Drive C holds an empty MRV home directory. The default config name must stay unchanged whenever
// a load fails.
class ReadConfig : public test::DrivesAndMessages {
protected:
    void SetUp() override {
        DrivesAndMessages::SetUp();
        make_host_dir("c/mrv");
        state_.HomeDir = "C:\\MRV\\";
        state_.CfgFileName = "C:\\MRV\\MORVANTE.CFG";
    }
    // Writes the encoded record under a host path relative to the temporary drives.
    void write_record(std::string_view rel, const CfgRecord& r) {
        const auto bytes = r.Encode();
        write_host(rel, std::string(bytes.begin(), bytes.end()));
    }

    ConfigState state_;
};

TEST_F(ReadConfig, NameRules) {
    struct Case {
        const char* name;
        const char* path;
        const char* base;
    };
    // A bare name gets the home directory and is upper-cased, cut to eight characters and given
    // .CFG. A full path keeps its own directory and extension. base_name is always the path
    // without its extension.
    const Case cases[] = {
        {"node2", "C:\\MRV\\NODE2.CFG", "C:\\MRV\\NODE2"},
        {"averylongname", "C:\\MRV\\AVERYLON.CFG", "C:\\MRV\\AVERYLON"},
        {"D:\\CFG\\board.cnf", "D:\\CFG\\BOARD.CNF", "D:\\CFG\\BOARD"},
        {"C:\\MRV\\MORVANTE.CFG", "C:\\MRV\\MORVANTE.CFG", "C:\\MRV\\MORVANTE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ResolveConfigName(c.name, state_.HomeDir);
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.base_name, c.base);
    }
}

TEST_F(ReadConfig, LoadsRecordMakesCopiesAndReadsAreaFile) {
    CfgRecord r = CfgRecord::Defaults();
    r.ZoomWindows = 0;
    r.Noise = 0;
    r.SwapBeforeScan = 1;
    r.CvtPackIndex = 1;
    write_record("c/mrv/node2.cfg", r);
    // The count is two little-endian bytes, here 1, followed by one 4-byte record whose first byte
    // marks area 1 as checked.
    write_host("c/mrv/node2.are", std::string("\x01\x00\x01\x00\x00\x00", 6));
    // The lower-case host files node2.cfg and node2.are are found under the resolved upper-case
    // name, and the area file shares the config's base name.
    EXPECT_TRUE(READCONFIG(state_, "node2", true));
    EXPECT_EQ(state_.cfg, r);
    EXPECT_EQ(state_.CfgFileName, "C:\\MRV\\NODE2.CFG");
    // The flags ZoomOn, SoundOn and SwapOn follow from ZoomWindows, Noise and SwapBeforeScan in
    // the record just loaded.
    EXPECT_FALSE(state_.ZoomOn);
    EXPECT_FALSE(state_.SoundOn);
    EXPECT_TRUE(state_.SwapOn);
    EXPECT_TRUE(state_.areas.is_checked(1));
    EXPECT_FALSE(state_.areas.is_checked(2));
    EXPECT_TRUE(sink_.alerts.empty());
}

TEST_F(ReadConfig, WrongSizesAreRejected) {
    // The record is 3885 bytes, so one byte less, one byte more and two whole records are all
    // refused. After each refusal, the state keeps its previous name and default record.
    for (std::size_t size : {3884u, 3886u, 7770u}) {
        SCOPED_TRACE(size);
        write_host("c/mrv/bad.cfg", std::string(size, '\0'));
        sink_.alerts.clear();
        EXPECT_FALSE(READCONFIG(state_, "BAD", true));
        EXPECT_EQ(sink_.alerts, std::vector<std::string>{"Wrong Cfg-File-Format (or not this Version) !"});
        EXPECT_EQ(state_.CfgFileName, "C:\\MRV\\MORVANTE.CFG");  // unchanged
        EXPECT_EQ(state_.cfg, CfgRecord::Defaults());
    }
    // With the last argument false the load still fails, and the alert count stays at the one from
    // the last pass of the loop.
    EXPECT_FALSE(READCONFIG(state_, "BAD", false));
    EXPECT_EQ(sink_.alerts.size(), 1u);  // not interactive: no box
}

TEST_F(ReadConfig, MissingFiles) {
    // The default file simply absent: defaults, no message.
    EXPECT_TRUE(READCONFIG(state_, state_.CfgFileName, true));
    EXPECT_TRUE(sink_.alerts.empty());
    EXPECT_EQ(state_.cfg, CfgRecord::Defaults());
    // A named file that is missing.
    EXPECT_FALSE(READCONFIG(state_, "other", true));
    EXPECT_EQ(sink_.alerts, std::vector<std::string>{"Couldn't find CFG-File: C:\\MRV\\OTHER.CFG"});
    // No area file: every slot holds a record, none is checked.
    EXPECT_TRUE(state_.areas.slots[1023].has_value());
    EXPECT_FALSE(state_.areas.is_checked(1));
}

TEST_F(ReadConfig, WriteConfigReplacesTheFileWholeAndKeepsReserved) {
    std::array<std::uint8_t, CfgRecord::kSize> image = CfgRecord::Defaults().Encode();
    // This byte lies in the reserved run from 1461 and must survive the read, the change and the
    // write.
    image[2000] = 0x5A;
    write_host("c/mrv/morvante.cfg", std::string(image.begin(), image.end()));
    ASSERT_TRUE(READCONFIG(state_, "MORVANTE", true));
    state_.cfg.ComPort = 3;
    // The file is written whole, and no MORVANTE.$$$ may remain beside it afterwards.
    ASSERT_TRUE(WriteConfig(state_.cfg, state_.CfgFileName));
    const std::string written = read_host("c/mrv/morvante.cfg");  // the host spelling is kept
    ASSERT_EQ(written.size(), CfgRecord::kSize);
    EXPECT_EQ(static_cast<std::uint8_t>(written[2000]), 0x5A);
    // Offset::ComPort indexes the written bytes directly, so the new port value must sit at its
    // field's offset.
    EXPECT_EQ(written[CfgRecord::Offset::ComPort], 3);
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.$$$"));
}

}  // namespace
}  // namespace mrv
