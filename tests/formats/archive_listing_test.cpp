// Our own readers of archive headers, on archives the real tools make, on
// every cut of them, and on members that must not be unpacked; the look
// for a second archive where a format keeps no member.
#include "formats/archive_listing.h"
#include "formats/archive_layout.h"
#include "formats/zip_extra_fields.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/support/run_program.h"
#include "tests/support/temp_drives.h"

namespace mrv::formats {
namespace {

// Fixture for the archive tests: archives are written under c/ beside the sources and read back
// with read_host.
class Listings : public test::TempDrives {
protected:
    // Each test starts with README.TXT, a file named -T that a tool could take for an option, and
    // SUB/DEEP.TXT of 2000 bytes, so listings hold a member with a path.
    void SetUp() override {
        TempDrives::SetUp();
        write_host("c/src/README.TXT", "read me\n");
        write_host("c/src/-T", "option-like\n");
        write_host("c/src/SUB/DEEP.TXT", std::string(2000, 'd'));
    }
    static Bytes View(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }
    // Reduces a listing to comparable file names: directory members are dropped, backslashes
    // become slashes, letters are upper-cased and the result is sorted, so sub\deep.txt and
    // SUB/DEEP.TXT both give SUB/DEEP.TXT.
    static std::vector<std::string> Names(const Listing& l) {
        std::vector<std::string> out;
        for (const auto& m : l.members) {
            if (m.is_dir) continue;
            std::string n = m.name;
            std::replace(n.begin(), n.end(), '\\', '/');
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// One archiver run: the extension, the command whose last word holds all file names separated by
// spaces, the reader for that format, and the names Names must give, sorted and upper-cased.
struct Made {
    const char* ext;
    std::vector<std::string> tool;  // the command, then the files as one text
    Listing (*reader)(Bytes);
    std::vector<std::string> names;
};

TEST_F(Listings, RealArchivesReadWholeAndEveryCutFails) {
    const Made cases[] = {
        {"ZIP", {"/usr/bin/zip", "-q", "-r", "README.TXT SUB"}, ReadZipDirectory, {"README.TXT", "SUB/DEEP.TXT"}},
        {"ARJ", {"/usr/bin/arj", "a", "-r", "-y", "README.TXT SUB"}, ReadArjHeaders, {"README.TXT", "SUB/DEEP.TXT"}},
        {"LZH", {"/usr/bin/jlha", "aq", "README.TXT -T SUB"}, ReadLzhHeaders, {"-T", "README.TXT", "SUB/DEEP.TXT"}},
        {"ARC", {"/usr/bin/arc", "a", "README.TXT -T"}, ReadArcHeaders, {"-T", "README.TXT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string archive = std::string("c/A.") + c.ext;
        // Splits the last word on spaces: find gives npos after the last name, min turns that into
        // the end, and at then passes the size, so "README.TXT SUB" yields README.TXT and SUB.
        const std::string files = c.tool.back();
        std::vector<std::string> words;
        for (std::size_t at = 0; at < files.size();) {
            const auto end = std::min(files.find(' ', at), files.size());
            words.push_back(files.substr(at, end - at));
            at = end + 1;
        }
        // Options between program and names, then the archive's host path, then the names, e.g.
        // zip -q -r <host c/A.ZIP> README.TXT SUB.
        std::vector<std::string> args(c.tool.begin() + 1, c.tool.end() - 1);
        args.push_back(host(archive));
        args.insert(args.end(), words.begin(), words.end());
        // Run inside c/src so the archive stores relative names such as SUB/DEEP.TXT, which the
        // expected names assume.
        const auto r = test::RunProgram(c.tool.front(), args, {}, host("c/src"));
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const std::string bytes = read_host(archive);
        const Listing whole = c.reader(View(bytes));
        ASSERT_TRUE(whole.ok()) << whole.error;
        EXPECT_EQ(Names(whole), c.names);
        // Nothing a real tool packed from these files may be refused by the containment check.
        for (const auto& m : whole.members) EXPECT_FALSE(ContainmentProblem(m)) << m.name;
        // Every cut: no read past the end, and never a whole listing.
        for (std::size_t len = 0; len < bytes.size(); ++len) {
            // len runs from 0 to one byte short of the whole, so empty input is tried too; a
            // reader may accept a prefix, but only with fewer members.
            const std::string cut = bytes.substr(0, len);
            const Listing l = c.reader(View(cut));
            if (l.ok()) {
                EXPECT_LT(l.members.size(), whole.members.size()) << "cut at " << len;
            }
        }
    }
}

// A second archive in the bytes a format leaves to no member: behind its
// end, in a ZIP's comment or extra field, in a gap before its directory.
TEST_F(Listings, ASecondArchiveIsFoundWhereNoMemberLies) {
    // Packs README.TXT alone with the given tool and returns the archive's bytes; a failed run is
    // only an EXPECT because gtest's ASSERT macros need a function returning void.
    const auto make = [&](const std::string& name, const std::string& tool, std::vector<std::string> args) {
        args.push_back(host("c/" + name));
        args.push_back("README.TXT");
        const auto r = test::RunProgram(tool, args, {}, host("c/src"));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return read_host("c/" + name);
    };
    // Keyed by the label HiddenArchive reports, so the LZH archive sits under LHA; the map visits
    // ARC, ARJ, LHA, ZIP in that order.
    const std::map<std::string, std::string> made = {
        {"ZIP", make("A.ZIP", "/usr/bin/zip", {"-q"})},
        {"ARJ", make("A.ARJ", "/usr/bin/arj", {"a", "-y"})},
        {"LHA", make("A.LZH", "/usr/bin/jlha", {"aq"})},
        {"ARC", make("A.ARC", "/usr/bin/arc", {"a"})},
    };
    const std::map<std::string, Format> formats = {
        {"ZIP", Format::Zip}, {"ARJ", Format::Arj}, {"LHA", Format::Lzh}, {"ARC", Format::Arc}};
    for (const auto& [outer, bytes] : made) {
        SCOPED_TRACE(outer);
        const Listing alone = ReadListing(View(bytes), formats.at(outer));
        ASSERT_TRUE(alone.ok()) << alone.error;
        // Read with its own format, an archive leaves no bytes that hold another.
        EXPECT_FALSE(HiddenArchive(View(bytes), alone));
        // Behind the end: DOS transfer padding is none, an archive is one.
        const std::string padded = bytes + std::string(100, '\x1A');
        EXPECT_FALSE(HiddenArchive(View(padded), ReadListing(View(padded), formats.at(outer))));
        for (const auto& [inner, inner_bytes] : made) {
            if (inner == outer || (inner == "ZIP" && outer != "ZIP")) continue;  // a ZIP behind: two formats at once
            SCOPED_TRACE(inner);
            // Read with the outer format, the appended archive must be reported at the first byte
            // past the outer one, offset bytes.size().
            const std::string both = bytes + inner_bytes;
            const auto found = HiddenArchive(View(both), ReadListing(View(both), formats.at(outer)));
            ASSERT_TRUE(found);
            EXPECT_EQ(found->format, inner);
            EXPECT_EQ(found->offset, bytes.size());
        }
    }
    // Inside a ZIP: its comment, and a gap between the last member and the
    // directory (the directory's offset moved on).
    const std::string& zip = made.at("ZIP");
    const std::string& arj = made.at("ARJ");
    // The end-of-central-directory record starts with this signature and is 22 bytes, directory
    // offset at +16 and comment length at +20; rfind takes the archive's own record.
    const std::size_t end_at = zip.rfind("PK\x05\x06");
    // Writes the ARJ's size as the two-byte little-endian comment length, then the ARJ as the
    // comment, which thus starts at end_at + 22; the ARJ must stay under 65536 bytes.
    std::string commented = zip.substr(0, end_at + 20);
    commented += static_cast<char>(arj.size() & 0xFF);
    commented += static_cast<char>(arj.size() >> 8);
    commented += arj;
    auto found = HiddenArchive(View(commented), ReadZipDirectory(View(commented)));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->offset, end_at + 22);
    // Reads only the low two bytes of the four-byte directory offset, enough while the directory
    // starts below 65536.
    const auto dir_offset = static_cast<std::uint32_t>(static_cast<std::uint8_t>(zip[end_at + 16]) |
                                                       static_cast<std::uint8_t>(zip[end_at + 17]) << 8);
    // The insert moves the directory and end record by arj.size(), so the offset field now at
    // end_at + arj.size() + 16 gets moved, e.g. 400 for a directory at 100 and a 300-byte ARJ;
    // member headers before the gap keep their offsets.
    std::string gap = zip.substr(0, dir_offset) + arj + zip.substr(dir_offset);
    const std::uint32_t moved = dir_offset + static_cast<std::uint32_t>(arj.size());
    for (int i = 0; i < 4; ++i) gap[end_at + arj.size() + 16 + static_cast<std::size_t>(i)] = static_cast<char>(moved >> (8 * i));
    const Listing gap_listing = ReadZipDirectory(View(gap));
    ASSERT_TRUE(gap_listing.ok()) << gap_listing.error;
    found = HiddenArchive(View(gap), gap_listing);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->offset, dir_offset);
    // A program in front (a self-extractor) is the scanner's to judge.
    const std::string sfx = "MZ" + std::string(510, '\0') + arj + zip;
    // With only the ZIP behind the 512-byte MZ stub nothing is reported: bytes in front of an
    // archive are not a second one.
    EXPECT_FALSE(HiddenArchive(View("MZ" + std::string(510, '\0') + zip), ReadZipDirectory(View("MZ" + std::string(510, '\0') + zip))));
    // Read as ARJ, the ZIP after the ARJ lies in bytes no ARJ member covers and is reported.
    found = HiddenArchive(View(sfx), ReadArjHeaders(View(sfx)));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->format, "ZIP");
}

TEST(MemberNames, NamedTwiceAndTooLongForAFileSystem) {
    // The two remaining Member fields are left false and 0.
    const auto listing = [](std::vector<std::pair<std::string, bool>> members) {
        Listing l;
        for (auto& [name, dir] : members) l.members.push_back(Member{name, dir, false, 0});
        return l;
    };
    EXPECT_FALSE(NamedTwice(listing({{"V.COM", false}, {"SUB/V.COM", false}, {"SUB/", true}, {"SUB", true}})));
    // Names differing only in case collide, and the later spelling is returned; backslashes and a
    // leading ./ are ignored in the comparison.
    EXPECT_EQ(NamedTwice(listing({{"V.COM", false}, {"v.com", false}})), "v.com");
    EXPECT_EQ(NamedTwice(listing({{"SUB\\V.COM", false}, {"./sub/V.COM", false}})), "./sub/V.COM");
    // The limit is 255 bytes per name component, also below a directory; 256 is too long.
    EXPECT_FALSE(NameTooLong(listing({{std::string(255, 'n'), false}, {"D/" + std::string(255, 'n'), false}})));
    EXPECT_TRUE(NameTooLong(listing({{std::string(256, 'n'), false}})));
    std::string deep;
    // Each component is 200 bytes, under the limit, yet the path is 25 × 201 + 1 = 5026 bytes, too
    // long as a whole.
    for (int i = 0; i < 25; ++i) deep += std::string(200, 'd') + "/";
    EXPECT_TRUE(NameTooLong(listing({{deep + "F", false}})));
}

TEST_F(Listings, ZooDirectoryWithLongNamesAndDirectories) {
    // A ZOO archive of one stored member "sub/Long Name.txt", built by hand:
    // no tool here writes ZOO.
    std::string z(34, '\0');
    // Header of 34 bytes: 20 bytes of text, at 20 the tag each entry also starts with, at 24 the
    // first entry's offset, 34, right after the header.
    z.replace(0, 20, "ZOO 2.10 Archive.\x1a\0\0", 20);
    auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    auto put16 = [](std::string& s, std::size_t at, std::uint16_t v) {
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>(v >> 8);
    };
    put32(z, 20, 0xFDC4A7DC);
    put32(z, 24, 34);
    // Entry: 56 fixed bytes with the tag, byte 4 set to 2, next entry at 6, data offset at 10,
    // eight-byte short name at 38 and variable size at 51; then the long name's length, the
    // directory's length, the long name and the directory.
    auto entry = [&](const std::string& long_name, const std::string& dir, std::uint32_t next, std::uint32_t data_at) {
        std::string e(56, '\0');
        put32(e, 0, 0xFDC4A7DC);
        e[4] = 2;
        put32(e, 6, next);
        put32(e, 10, data_at);
        put32(e, 24, 0);
        e.replace(38, 8, "LONGNAME");
        const std::string var = std::string(1, static_cast<char>(long_name.size())) +
                                std::string(1, static_cast<char>(dir.size())) + long_name + dir;
        // For Long Name.txt and sub the variable part is 2 + 13 + 3 = 18 bytes, so an entry is 74.
        put16(e, 51, static_cast<std::uint16_t>(var.size()));
        return e + var;
    };
    // Built only for its size: the real entry at 34 points to the end entry at end_at = 108, which
    // has next 0 and ends the directory.
    const std::string first = entry("Long Name.txt", "sub", 0, 0);
    const auto end_at = static_cast<std::uint32_t>(34 + first.size());
    z += entry("Long Name.txt", "sub", end_at, end_at);
    z += entry("", "", 0, 0);
    const Listing l = ReadZooDirectory(View(z));
    ASSERT_TRUE(l.ok()) << l.error;
    ASSERT_EQ(l.members.size(), 1u);
    // Directory and long name are joined with a slash; the short name is not used.
    EXPECT_EQ(l.members[0].name, "sub/Long Name.txt");
    // The same archive with its directory stepping out.
    std::string out = z;
    // Header 34, fixed part 56, two length bytes and the 13-byte long name put the directory text
    // at 105; "../" keeps its length so no offset shifts.
    const std::size_t dir_at = 34 + 58 + 13;
    out.replace(dir_at, 3, "../", 3);
    const Listing bad = ReadZooDirectory(View(out));
    ASSERT_TRUE(bad.ok());
    EXPECT_TRUE(ContainmentProblem(bad.members[0]));
    // Cut anywhere before the end entry's link: never a whole directory.
    for (std::size_t len = 0; len < end_at + 10; ++len) EXPECT_FALSE(ReadZooDirectory(View(z.substr(0, len))).ok()) << len;
}

TEST(Containment, MembersThatMustNotBeUnpacked) {
    struct Case {
        const char* name;
        bool link;
        bool refused;
    };
    // Refused: absolute paths with either separator, .. climbing out, drive letters with or
    // without a backslash, DOS devices bare, with an extension or in a subdirectory, the empty
    // name, a colon stream and any link; names that only look like options, or hold dots inside,
    // pass.
    const Case cases[] = {
        {"README.TXT", false, false}, {"sub/deep.txt", false, false}, {"-T", false, false},
        {"--unzip-command=x", false, false}, {"a..b", false, false}, {"CONTENTS.TXT", false, false},
        {"/etc/passwd", false, true}, {"\\AUTOEXEC.BAT", false, true}, {"../x", false, true},
        {"sub/../../x", false, true}, {"sub\\..\\..\\x", false, true}, {"C:\\X.COM", false, true},
        {"C:X.COM", false, true}, {"CON", false, true}, {"nul.txt", false, true}, {"sub/COM1", false, true},
        {"LPT9.DOC", false, true}, {"CLOCK$", false, true}, {"", false, true}, {"file:stream", false, true},
        {"link", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Member m;
        m.name = c.name;
        m.is_link = c.link;
        EXPECT_EQ(ContainmentProblem(m).has_value(), c.refused);
    }
}

// The extra fields of a ZIP header by their IDs: what a packer keeps about
// a file says nothing about what it is; the Unix fields that carry a link
// or a device do, and so does a Unicode name that unzip writes instead.
TEST(ZipExtraFields, OnlyLinksDevicesAndNamesSaySomethingAboutTheMember) {
    // Extra block: two-byte ID and two-byte length, little-endian, then the data.
    const auto block = [](std::uint16_t id, const std::string& data) {
        std::string out{static_cast<char>(id & 0xFF), static_cast<char>(id >> 8), static_cast<char>(data.size() & 0xFF),
                        static_cast<char>(data.size() >> 8)};
        return out + data;
    };
    const auto le16 = [](std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    // Twelve bytes fill the fixed part of the PKWARE Unix field; anything after it is a link
    // target.
    const std::string pk_unix_times(12, '\0');
    const std::string asi = std::string(4, '\0');  // its CRC, then the mode
    // unzip takes the Unicode path only where it carries the CRC-32 of the
    // stored name.
    const auto crc = [](const std::string& text) {
        // Reflected CRC-32 starting from all ones with a final inversion; 0u - (c & 1u) is all
        // ones when the low bit is set, applying the polynomial without a branch; returned as four
        // little-endian bytes.
        std::uint32_t c = 0xFFFFFFFF;
        for (const char ch : text) {
            c ^= static_cast<unsigned char>(ch);
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        c = ~c;
        return std::string{static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16), static_cast<char>(c >> 24)};
    };
    const struct {
        const char* what;
        std::string extra;
        bool special;
        std::string unicode_path;
    } cases[] = {
        {"authenticity stamp", block(0x0007, "AV signature bytes"), false, ""},
        {"extended timestamp and Unix owner", block(0x5455, std::string(5, '\1')) + block(0x7875, std::string(11, '\0')), false, ""},
        {"an ID no document names", block(0x1234, "whatever"), false, ""},
        {"PKWARE Unix, times only", block(0x000d, pk_unix_times), false, ""},
        {"PKWARE Unix with a link target", block(0x000d, pk_unix_times + "/etc/passwd"), true, ""},
        {"ASi Unix, a plain file", block(0x756e, asi + le16(0100644) + std::string(8, '\0')), false, ""},
        {"ASi Unix, a character device", block(0x756e, asi + le16(0020644) + std::string(8, '\0')), true, ""},
        {"stamp, then a link", block(0x0007, "AV") + block(0x756e, asi + le16(0120777) + std::string(8, '\0')), true, ""},
        {"Unicode path", block(0x7075, "\x01" + crc("A.TXT") + "../A.TXT"), false, "../A.TXT"},
        {"Unicode path of another name", block(0x7075, "\x01" + crc("B.TXT") + "../A.TXT"), false, ""},
        {"a block cut short", block(0x0007, "AV").substr(0, 5), false, ""},
    };
    // Every case is read for the stored name A.TXT: a Unicode path counts only where its CRC
    // matches A.TXT, so the B.TXT case keeps none, and a block shorter than its length gives
    // neither fact.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto facts = ReadExtraField({reinterpret_cast<const std::uint8_t*>(c.extra.data()), c.extra.size()}, "A.TXT");
        EXPECT_EQ(facts.special, c.special);
        EXPECT_EQ(facts.unicode_path, c.unicode_path);
    }
    EXPECT_EQ(KnownExtraField(0x0007)->kind, ExtraKind::Harmless);
    // A plain stored name is still refused when its Unicode name steps out, and the message names
    // the Unicode name.
    Member m{.name = "A.TXT"};
    m.unicode_name = "../A.TXT";
    EXPECT_EQ(ContainmentProblem(m), "under its Unicode name steps out of its directory");
}

}  // namespace
}  // namespace mrv::formats
