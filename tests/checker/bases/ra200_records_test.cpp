// The records of a RemoteAccess 2.00 file database against bytes made from
// the layouts (tests/support/ra200_board.h), the layout judgement after a
// crash, the listing read in blocks, and the description texts.
#include <gtest/gtest.h>

#include "checker/bases/ra200_file_base.h"
#include "checker/bases/ra200_records.h"
#include "checker/drivers/do_ra200.h"
#include "tests/support/checker_fixture.h"
#include "tests/support/ra200_board.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

namespace ra = test::ra200;

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Ra200Records, IndexRecordFromItsLayout) {
    const std::string golden = ra::IdxRecord({"FOO.ZIP", 0x5A210000, 29});
    const auto record = FdbIdxRecord::Decode(Bytes(golden));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Name.str(), "FOO.ZIP");
    EXPECT_EQ(record->UploadDate, 0x5A210000u);
    EXPECT_EQ(record->LongDescPtr, 29);
    const auto again = record->Encode();
    EXPECT_EQ(std::string(again.begin(), again.end()), golden);
    EXPECT_FALSE(FdbIdxRecord::Decode(Bytes(golden.substr(1))));
    // A fresh record has no description.
    EXPECT_EQ(ra::ReadIdx(std::string(reinterpret_cast<const char*>(FdbIdxRecord{}.Encode().data()), 41), 0).desc, -1);
}

TEST(Ra200Records, HeaderRecordFromItsLayout) {
    std::string golden = ra::HdrRecord({"FOO.ZIP", 1234, 0xCAFEBABE, "Sysop", 1, 2, 3, 0x21, 0});
    golden[100] = '\x55';  // keywords and other fields are kept as they are
    const auto record = FdbHdrRecord::Decode(Bytes(golden));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Name.str(), "FOO.ZIP");
    EXPECT_EQ(record->Size, 1234u);
    EXPECT_EQ(record->Crc32, 0xCAFEBABEu);
    EXPECT_EQ(record->Uploader.str(), "Sysop");
    EXPECT_EQ(record->FileDate, 2u);
    EXPECT_EQ(record->Attrib, 0x21);
    EXPECT_EQ(record->LongDescPtr, 0);
    const auto again = record->Encode();
    EXPECT_EQ(std::string(again.begin(), again.end()), golden);
    EXPECT_FALSE(FdbHdrRecord::Decode(Bytes(golden.substr(1))));
}

TEST(Ra200Records, LayoutAfterACrash) {
    struct Case {
        const char* what;
        std::uint64_t idx, hdr;
        std::size_t entries;
        bool understood;
    };
    const Case cases[] = {
        {"empty", 0, 0, 0, true},
        {"two entries", 82, 388, 2, true},
        {"a header cut short behind them", 82, 388 + 97, 2, true},
        {"a whole header behind them", 82, 388 + 194, 2, true},
        {"an index cut short behind a whole header", 82 + 20, 388 + 194, 2, true},
        {"an index cut short without its header", 82 + 20, 388, 2, false},
        {"two headers too many", 82, 388 + 388, 2, false},
        {"a header missing", 82, 194, 2, false},
        {"an index cut short, a header cut short", 82 + 20, 388 + 97, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FdbLayout layout = JudgeFdbLayout(c.idx, c.hdr);
        EXPECT_EQ(layout.entries, c.entries);
        EXPECT_EQ(layout.damage.empty(), c.understood);
    }
}

// The listing of an area read block by block from files on a drive.
class Ra200Listing : public test::WithChecker<test::TempDrives> {
protected:
    const FdbPaths paths_ = FdbPathsOf("C:\\FDB\\", 1);

    // Every third record is marked deleted or missing, every fifth has no
    // name: neither is listed.
    static std::uint8_t Attrib(std::size_t k) {
        if (k % 3 == 1) return FdbHdrRecord::kDeleted | 0x02;
        if (k % 3 == 2) return 0x02;
        return k % 2 ? FdbHdrRecord::kMissing : 0x40;
    }
    static bool Listed(std::size_t k) { return k % 5 != 4 && (Attrib(k) & kFdbNotToCheck) == 0; }

    void write_area(std::size_t entries, std::size_t torn_header_bytes = 0) {
        std::string idx, hdr;
        for (std::size_t k = 0; k < entries; ++k) {
            const std::string name = "F" + std::to_string(k) + ".ZIP";
            idx += ra::IdxRecord({name});
            hdr += ra::HdrRecord({.name = k % 5 == 4 ? "" : name, .attrib = Attrib(k), .desc = static_cast<std::int32_t>(k)});
        }
        write_host("c/FDB/IDX/FDB1.IDX", idx);
        write_host("c/FDB/HDR/FDB1.HDR", hdr + std::string(torn_header_bytes, 'x'));
        write_host("c/FDB/TXT/FDB1.TXT", "");
    }
    FdbListing read(std::size_t first) {
        FdbOpenError failed;
        auto files = OpenFdbFiles(paths_, FdbAccess::Read, failed);
        EXPECT_TRUE(files.has_value()) << failed.path;
        return files ? ReadFdbListing(*files, first) : FdbListing{};
    }
    // The walk from the first block on: each listed record once, in order,
    // checked against the record it came from; the records past the last.
    std::size_t walk() {
        std::size_t k = 0;
        for (FdbListing listing = read(0);; listing = read(listing.next)) {
            EXPECT_EQ(listing.damage, "");
            for (const FdbEntry& entry : listing.entries) {
                while (!Listed(k)) ++k;
                EXPECT_EQ(entry.record, k);
                EXPECT_EQ(entry.name, "F" + std::to_string(k) + ".ZIP");
                EXPECT_EQ(entry.attrib, Attrib(k));
                EXPECT_EQ(entry.desc, static_cast<std::int32_t>(k));
                ++k;
            }
            if (!listing.more) {
                while (k < listing.next && !Listed(k)) ++k;
                return k;
            }
            EXPECT_LE(k, listing.next);
        }
    }
};

TEST_F(Ra200Listing, EveryRecordOnceAcrossTheBlocks) {
    for (const std::size_t entries : {std::size_t{0}, std::size_t{1}, kFdbListingBlock - 1, kFdbListingBlock,
                                      kFdbListingBlock + 1, 2 * kFdbListingBlock + 5}) {
        SCOPED_TRACE(entries);
        write_area(entries);
        EXPECT_EQ(walk(), entries);
    }
    // A header whose index record a crash left unwritten is not listed.
    write_area(kFdbListingBlock + 1, 100);
    EXPECT_EQ(walk(), kFdbListingBlock + 1);
}

TEST_F(Ra200Listing, AnAreaCutShortBetweenBlocksEndsThere) {
    write_area(2 * kFdbListingBlock);
    const FdbListing first = read(0);
    ASSERT_TRUE(first.more);
    // Another program packs the database before the second block is read.
    write_area(kFdbListingBlock + 3);
    FdbListing second = read(first.next);
    std::vector<std::size_t> listed, want;
    for (const FdbEntry& entry : second.entries) listed.push_back(entry.record);
    for (std::size_t k = kFdbListingBlock; k < kFdbListingBlock + 3; ++k) {
        if (Listed(k)) want.push_back(k);
    }
    EXPECT_EQ(listed, want);
    EXPECT_FALSE(want.empty());
    EXPECT_FALSE(second.more);
    write_area(kFdbListingBlock - 3);
    second = read(first.next);
    EXPECT_TRUE(second.entries.empty());
    EXPECT_FALSE(second.more);
    EXPECT_EQ(second.damage, "");
    // A header file shorter than its index is damage, in any block.
    write_area(2 * kFdbListingBlock);
    write_host("c/FDB/HDR/FDB1.HDR", std::string(kFdbListingBlock * FdbHdrRecord::kSize + 5, 'x'));
    second = read(first.next);
    EXPECT_NE(second.damage, "");
    EXPECT_TRUE(second.entries.empty());
}

TEST(Ra200Records, DescriptionTexts) {
    EXPECT_EQ(EncodeDescription({"Zeile eins", "zwei"}, 0), std::string("Zeile eins\r\nzwei\r\n") + '\0');
    // Filled to 12: a line that long or longer gets one blank.
    EXPECT_EQ(EncodeDescription({"kurz", "genau zwoelf", "viel zu lang hier"}, 12),
              std::string("kurz        genau zwoelf viel zu lang hier ") + '\0');

    struct Case {
        const char* what;
        std::string txt;
        std::int64_t offset;
        std::uint8_t fill;
        std::optional<std::vector<std::string>> lines;
    };
    const std::string two = std::string("a\r\n") + '\0' + "Tool 1.0\r\nfor all  \r\n" + '\0';
    const Case cases[] = {
        {"the first text at 0", two, 0, 0, std::vector<std::string>{"a"}},
        {"the second text", two, 4, 0, std::vector<std::string>{"Tool 1.0", "for all"}},
        {"-1: none", two, -1, 0, std::nullopt},
        {"beyond the text", two, static_cast<std::int64_t>(two.size()), 0, std::nullopt},
        {"filled lines", "kurz        zweite Zeile" + std::string(1, '\0'), 0, 12,
         std::vector<std::string>{"kurz", "zweite Zeile"}},
        {"no NUL at the end", "open end", 0, 0, std::vector<std::string>{"open end"}},
        {"25 lines: 20 taken", [] { std::string s; for (int i = 0; i < 25; ++i) s += "x\r\n"; return s; }(), 0, 0,
         std::vector<std::string>(20, "x")},
        {"a line cut at the width", std::string(100, 'y'), 0, 0, std::vector<std::string>{std::string(70, 'y')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeDescription(Bytes(c.txt), c.offset, c.fill, 20, 70), c.lines);
    }
}

// The board's archivers select packer rows by extension, a leading dot and
// case aside; an archiver no row has selects none.
TEST(Ra200Records, ArchiverMap) {
    const std::string bytes = ra::ConfigRa("C:\\FDB", {"ZIP", ".arj", "", "XYZ"});
    const auto config_ra = ConfigRaRecord::Decode(Bytes(bytes));
    ASSERT_TRUE(config_ra);
    const PackerTable packers = BuildDefaultPackers();
    const auto map = ArchiverMap(*config_ra, packers);
    EXPECT_EQ(map[0], FindPacker(packers, "ZIP"));
    EXPECT_EQ(map[1], FindPacker(packers, "ARJ"));
    EXPECT_NE(map[0], 0);
    EXPECT_NE(map[1], 0);
    EXPECT_EQ(map[2], 0);
    EXPECT_EQ(map[3], 0);
    EXPECT_EQ(map[9], 0);
}

}  // namespace
}  // namespace mrv
