// The record work of the Ezycom and WME base modes on bytes made here from
// the boards' layouts.
#include <gtest/gtest.h>

#include "checker/bases/ezy_records.h"
#include "checker/bases/ffidx_table.h"
#include "checker/bases/wme_records.h"
#include "tests/support/board_records.h"

namespace mrv {
namespace {

// These are byte-for-byte conversions between string and vector, so test text can carry NULs.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

TEST(EzyRecords, ListNames) {
    // Lists go 100 to a directory: 100 is still AREA1 and 101 starts AREA2, so 1000 lands in
    // AREA10. Numbers are padded to three digits, and 1000 keeps its four.
    EXPECT_EQ(EzyListName(7), "AREA1\\FILE007.BBS");
    EXPECT_EQ(EzyListName(100), "AREA1\\FILE100.BBS");
    EXPECT_EQ(EzyListName(101), "AREA2\\FILE101.BBS");
    EXPECT_EQ(EzyListName(1000), "AREA10\\FILE1000.BBS");
}

// The part before the first dot is cut to 8 characters, and the rest, dot included, to 4.
// FOO.TOOLONG gives FOO and .TOO, and .PROFILE has an empty name.
TEST(EzyRecords, FileNamesSplitAtTheirFirstDot) {
    struct Case {
        const char* stored;
        const char* name;
        const char* ext;
    };
    const Case cases[] = {
        {"FOO.ZIP", "FOO", ".ZIP"}, {"README", "README", ""},       {"LONGERNAME", "LONGERNA", ""},
        {"A.B.C", "A", ".B.C"},     {"FOO.TOOLONG", "FOO", ".TOO"}, {".PROFILE", "", ".PRO"},
    };
    for (const auto& c : cases) {
        const EzyFileName split = SplitEzyFileName(c.stored);
        EXPECT_EQ(split.name, c.name) << c.stored;
        EXPECT_EQ(split.ext, c.ext) << c.stored;
    }
}

TEST(EzyRecords, EveryPathRecordIsServed) {
    std::string bytes;
    // This makes 1030 records of 79 bytes, each with a path at offset 0.
    for (int i = 1; i <= 1030; ++i) bytes += test::PascalRecord(79, {{0, "C:\\P" + std::to_string(i) + "\\"}});
    // Byte 78 is the last byte of record 1, where its flag lies.
    bytes[78] = '\x01';             // path 1 unused
    // Byte 79 is record 2's length byte.
    bytes[79] = '\0';               // path 2 empty
    bytes += std::string(30, 'x');  // a torn last record
    const EzyPathTable table = ParseEzyPathTable(Bytes(bytes));
    // Paths are numbered from 1, so 0 is never served.
    EXPECT_FALSE(table.path(0));
    EXPECT_FALSE(table.path(1));
    EXPECT_FALSE(table.path(2));
    EXPECT_EQ(table.path(3), "C:\\P3\\");
    EXPECT_EQ(table.path(1030), "C:\\P1030\\");
    EXPECT_FALSE(table.path(1031));
    // 1031 is the number of the record after the last whole one, where the 30 stray bytes begin.
    EXPECT_EQ(table.torn_record, 1031u);

    const std::string long_path = test::PascalRecord(79, {{0, std::string(77, 'P')}});
    // A path of 77 characters comes back cut to 60.
    EXPECT_EQ(ParseEzyPathTable(Bytes(long_path)).path(1)->size(), 60u);
}

TEST(EzyRecords, IndexKeys) {
    // The name is blank-padded to 8 characters and the extension follows, 12 in all. With no
    // extension the key is just the 8.
    EXPECT_EQ(FfidxKey("FOO", ".ARJ"), "FOO     .ARJ");
    EXPECT_EQ(FfidxKey("README", ""), "README  ");

    // A blank- or NUL-filled key of 12 characters names the same file.
    std::string index = test::PascalRecord(16, {{0, "FOO     .ZIP"}});
    // Byte 15 is record 0's flag, so the first FOO.ZIP is skipped and the match is record 3.
    index[15] = '\x01';  // not valid
    index += test::PascalRecord(16, {{0, "FOO     .C  "}});
    index += test::PascalRecord(16, {{0, std::string("BAR     .C\0\0", 12)}});
    index += test::PascalRecord(16, {{0, "FOO     .ZIP"}});
    EXPECT_EQ(FindFfidxEntry(Bytes(index), "FOO     .ZIP"), 3u);
    // A shorter key matches a stored one padded with blanks (record 1) or with NULs (record 2).
    EXPECT_EQ(FindFfidxEntry(Bytes(index), "FOO     .C"), 1u);
    EXPECT_EQ(FindFfidxEntry(Bytes(index), "BAR     .C"), 2u);
    EXPECT_FALSE(FindFfidxEntry(Bytes(index), "FOO     .CC"));
    // 60 bytes hold three whole records and 12 bytes of the fourth, and that fourth record is the
    // only valid FOO.ZIP.
    EXPECT_FALSE(FindFfidxEntry(Bytes(index.substr(0, 60)), "FOO     .ZIP"));  // only whole records
}

// One pass over the index, fed in parts, answers every key asked for as the
// search from the first record does: the first valid record, fill
// characters ignored, deleted records and a torn tail passed over; and with
// that record's area.
TEST(EzyRecords, TheIndexTableAnswersAsTheSearchFromTheStart) {
    // The third argument marks the record deleted; the second is the area.
    std::string index = test::Ffidx("FOO     .ZIP", 9, 1);  // not valid
    index += test::Ffidx("FOO     .C  ", 2);
    index += test::Ffidx(std::string("BAR     .C\0\0", 12), 3);
    index += test::Ffidx("FOO     .ZIP", 4);
    index += test::Ffidx("FOO     .ZIP", 5);  // a later duplicate
    index += test::Ffidx("", 6);
    // These are 300 filler records, X0 to X299, so X300 is not there.
    for (int i = 0; i < 300; ++i) index += test::Ffidx("X" + std::to_string(i) + ".ARJ", static_cast<std::uint16_t>(i));
    // Nine bytes of a record form a torn tail that must not match.
    index += test::Ffidx("TORN    .ZIP", 7).substr(0, 9);
    const std::vector<std::string> keys = {"FOO     .ZIP", "FOO     .C", "BAR     .C  ", "FOO     .CC", "",
                                           "X299.ARJ", "X300.ARJ", "TORN    .ZIP"};
    FfidxTable table(keys);
    const auto bytes = Bytes(index);
    // The index is fed in two parts. The second argument is the record number the part begins at:
    // 4 after the first 64 bytes.
    table.scan(std::span(bytes).first(4 * 16), 0);
    table.scan(std::span(bytes).subspan(4 * 16), 4);
    // BAR was asked with trailing blanks, and the shorter form is known as well.
    EXPECT_TRUE(table.knows("BAR     .C"));
    EXPECT_FALSE(table.knows("X1.ARJ"));  // not asked for
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const auto want = FindFfidxEntry(bytes, key);
        const auto got = table.find(key);
        ASSERT_EQ(got.has_value(), want.has_value());
        if (!want) continue;
        EXPECT_EQ(got->record, *want);
        // The area is read as a little-endian 16-bit value at bytes 13 and 14 of the record.
        EXPECT_EQ(got->area, bytes[*want * 16 + 13] | bytes[*want * 16 + 14] << 8);
    }
}

// After a record is renamed in place, the table answers as a search of the
// changed index does, or no longer claims to know the key.
TEST(EzyRecords, ARenamedRecordKeepsTheTableTrue) {
    struct Case {
        std::size_t renamed;  // record of old_key given new_key
        const char* old_key;
        const char* new_key;
    };
    const Case cases[] = {
        {1, "FOO     .ARJ", "FOO     .ZIP"},  // new key already at a later record
        {4, "FOO     .ARJ", "FOO     .ZIP"},  // an earlier old key stays first
        {2, "BAR     .LZH", "BAR     .ZIP"},  // new key nowhere yet
        {2, "BAR     .LZH", "BAR     .LZH"},  // the same key again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.renamed) + " " + c.new_key);
        // Records 0 to 4 carry areas 1 to 5. FOO.ARJ sits at 0, 1 and 4, and FOO.ZIP at 3.
        std::string index = test::Ffidx("FOO     .ARJ", 1);
        index += test::Ffidx("FOO     .ARJ", 2);
        index += test::Ffidx("BAR     .LZH", 3);
        index += test::Ffidx("FOO     .ZIP", 4);
        index += test::Ffidx("FOO     .ARJ", 5);
        const std::vector<std::string> keys = {"FOO     .ARJ", "FOO     .ZIP", "BAR     .LZH", "BAR     .ZIP"};
        FfidxTable table(keys);
        table.scan(Bytes(index), 0);
        auto record = *FfidxRecord::Decode(Bytes(index.substr(c.renamed * 16, 16)));
        ASSERT_TRUE(FfidxKeyMatches(record.Key, c.old_key));
        record.Key = ShortStr<12>(c.new_key);
        const auto bytes = record.Encode();
        // The index itself is changed first, so FindFfidxEntry below searches the renamed bytes.
        index.replace(c.renamed * 16, 16, std::string(bytes.begin(), bytes.end()));
        // rekey gets the record number and area of the changed record, with its old and new key.
        table.rekey({c.renamed, record.Area}, c.old_key, c.new_key);
        for (const std::string& key : keys) {
            SCOPED_TRACE(key);
            // A key the table gave up on is not checked, but every answer it still claims must
            // match the search.
            if (!table.knows(key)) continue;
            const auto want = FindFfidxEntry(Bytes(index), key);
            const auto got = table.find(key);
            ASSERT_EQ(got.has_value(), want.has_value());
            if (want) EXPECT_EQ(got->record, *want);
            // The areas here are below 256, so the low byte is enough.
            if (want) EXPECT_EQ(got->area, static_cast<unsigned char>(index[*want * 16 + 13]));
        }
        // In each case the new key stays known.
        EXPECT_TRUE(table.knows(c.new_key));
    }
}

TEST(EzyRecords, ANewExtensionLeavesNoStaleCharacter) {
    struct Case {
        std::string stored;  // the key field: length byte and 12 bytes
        const char* ext;
        std::string written;
    };
    // The length byte follows the new key: 8 for the blank-padded name plus the extension. So .GZ
    // gives 11 with the freed byte set to NUL, no extension gives 8 with four NULs, and a short
    // stored name is padded to 8 first.
    const Case cases[] = {
        {std::string("\x0C" "FOO     .ARJ", 13), ".ZIP", std::string("\x0C" "FOO     .ZIP", 13)},
        {std::string("\x0C" "FOO     .ARJ", 13), ".GZ", std::string("\x0B" "FOO     .GZ\0", 13)},
        {std::string("\x0A" "FOO     .CJ", 13), ".ZIP", std::string("\x0C" "FOO     .ZIP", 13)},
        {std::string("\x0C" "FOO     .ARJ", 13), "", std::string("\x08" "FOO     \0\0\0\0", 13)},
        {std::string("\x03" "FOOxxxxxxxxx", 13), ".ZIP", std::string("\x0C" "FOO     .ZIP", 13)},
    };
    for (const auto& c : cases) {
        ShortStr<12> key;
        // set_raw takes the length byte and the 12 characters as stored.
        key.set_raw(std::span<const std::uint8_t, 13>(reinterpret_cast<const std::uint8_t*>(c.stored.data()), 13));
        SetFfidxExtension(key, c.ext);
        EXPECT_EQ(std::string(key.raw().begin(), key.raw().end()), c.written) << c.ext;
    }
}

// A 102-byte record holds the name as a C string at offset 0 and a description line at offset 22.
std::string Wme(std::string_view name, std::string_view line) {
    return test::CStringRecord(102, {{0, name}, {22, line}});
}

TEST(WmeRecords, EntriesAndTheirLines) {
    // Records 1 to 3 are foo.zip and its two continuations. Record 4 is bar.arj with a
    // 75-character line, followed by 22 more continuations, 26 records in all.
    std::string list = Wme("foo.zip", "FOO.ZIP") + Wme("", "   first real line") + Wme("", "second") +
                       Wme("..\\DIR\\bar.arj", std::string(75, 'D'));
    for (int i = 0; i < 22; ++i) list += Wme("", "more " + std::to_string(i));
    const auto bytes = Bytes(list);

    // Entries are addressed by their 1-based record number, and next is the record of the
    // following entry.
    const WmeEntry foo = ReadWmeEntry(bytes, 1);
    // The lower-case stored name comes back uppercased and split.
    EXPECT_EQ(foo.name, "FOO");
    EXPECT_EQ(foo.ext, ".ZIP");
    EXPECT_EQ(foo.desc[0], "first real line");  // line 1 only repeated the name
    EXPECT_EQ(foo.desc[1], "second");
    EXPECT_EQ(foo.desc[2], "");
    EXPECT_EQ(foo.next, 4);

    const WmeEntry bar = ReadWmeEntry(bytes, 4);
    EXPECT_EQ(bar.file_name, "..\\DIR\\bar.arj");
    EXPECT_EQ(bar.name + bar.ext, "BAR.ARJ");  // the directory part is dropped
    // The 75-character line is cut to 70.
    EXPECT_EQ(bar.desc[0], std::string(70, 'D'));
    // bar's own line is desc[0] and "more 0" is desc[1], so "more 17" is the nineteenth and last
    // line kept.
    EXPECT_EQ(bar.desc[18], "more 17");
    EXPECT_EQ(bar.desc[19], "");  // lines past the nineteenth are passed over
    EXPECT_EQ(bar.next, 27);      // one past the last record
    // Past the end, or at record 0, next is 0.
    EXPECT_EQ(ReadWmeEntry(bytes, 27).next, 0);
    EXPECT_EQ(ReadWmeEntry(bytes, 0).next, 0);
}

TEST(WmeRecords, Rewrites) {
    const std::string a = Wme("A.ARJ", "a1"), a2 = Wme("", "a2"), b = Wme("B.ZIP", "b1");
    struct Case {
        const char* what;
        std::string list;
        std::vector<std::string> lines;
        std::string want;
        std::int32_t next;
    };
    std::string a_new = a;
    // a_new is a with its name replaced, NUL included, in the 6 bytes of A.ARJ's C string.
    a_new.replace(0, 6, std::string("A.ZIP\0", 6));
    std::string a_one = a_new;
    // a_one also puts the first new line over a1 and its NUL: 4 bytes at offset 22.
    a_one.replace(22, 4, std::string("new\0", 4));
    std::string cont = a_one;
    // A continuation is the record before it with only the first name byte cleared, so the rest of
    // A.ZIP stays behind the NUL.
    cont[0] = '\0';
    cont.replace(22, 4, std::string("two\0", 4));
    const Case cases[] = {
        {"fewer lines than before", a + a2 + a2 + a2 + b, {"new", "two"}, a_one + cont + b, 3},
        {"the last but one entry", a + b, {"new", "two"}, a_one + cont + b, 3},
        {"the last entry", b + a + a2, {"new"}, b + a_one, 3},
        {"no lines: line 1 stays, continuation goes", a + a2 + b, {}, a_new + b, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry to rewrite is record 2 when b comes first, and record 1 otherwise.
        const std::int32_t at = c.list.starts_with(b) ? 2 : 1;
        const WmeRewrite out = RewriteWmeEntry(Bytes(c.list), at, "A.ZIP", c.lines);
        EXPECT_EQ(Text(out.list), c.want);
        // next is the record after the rewritten entry in the new list: 3 when one continuation
        // follows a_one, 2 after a_new alone. It is one past the end when the entry is last.
        EXPECT_EQ(out.next, c.next);
    }
}

TEST(WmeRecords, InPlaceUpdatesKeepTheirNul) {
    auto record = Bytes(Wme("ABCDEFGHIJ.ARJ", std::string(79, 'x')));
    // The line is longer than its field, so it is cut until 79 characters and a NUL fill the 80
    // bytes from offset 22 to the record's end.
    UpdateWmeRecord(record, "ABCDEFGH.ZIP", std::string(100, 'P'));
    // Only the NUL after the 12 new characters is written, so the old name's J stays at byte 13.
    EXPECT_EQ(Text(record).substr(0, 14), std::string("ABCDEFGH.ZIP\0J", 14));
    EXPECT_EQ(Text(record).substr(22), std::string(79, 'P') + std::string(1, '\0'));
}

}  // namespace
}  // namespace mrv
