// The RemoteAccess 2.00 file database through the real morvante: "/BASE"
// walks the areas FILES.RA marks and the single-file runs enter their
// uploads. The board is written here from the record layouts
// (tests/support/ra200_board.h), independent of the project's record code.
#include <zlib.h>

#include "config/cfg_record.h"
#include "platform/host_clock.h"
#include "tests/support/checker_board.h"
#include "tests/support/ra200_board.h"

namespace mrv {
namespace {

namespace ra = test::ra200;

const std::string kFirst = std::string("Erster Text\r\n") + '\0';    // 14 bytes
const std::string kSecond = std::string("Zweiter Text\r\n") + '\0';  // 15 bytes
const std::string kDizText = "Neues Programm\r\nZweite Zeile\r\n";
const std::string kDizBytes = kDizText + '\0';
const std::string kDummy = std::string("Keine Beschreibung verf\x81gbar\r\n") + '\0';

std::uint32_t Crc(const std::string& text) {
    return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

class Ra200Board : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        make_host_dir("c/work");
        write_host("c/src/readme.txt", "hello\n");
        write_host("c/src/FILE_ID.DIZ", kDizText);
        CfgRecord cfg = defaults();  // ZIP is the target; FILE_ID.DIZ is read
        cfg.BaseMode = 2;
        cfg.RenewFilesBbsRa2 = 0;
        write_config(cfg);
        // Archiver 1 is ZIP, 2 ARJ, 7 a packer the checker has no row for.
        write_host("c/ra/CONFIG.RA", ra::ConfigRa("C:\\RA\\FDB", {"ZIP", "ARJ", "", "", "", "", "XYZ"}));
    }
    void arj(const std::string& rel, bool with_diz) {
        make_host_dir(rel.substr(0, rel.rfind('/')));
        if (with_diz) {
            CheckerBoard::arj(rel, {"readme.txt", "FILE_ID.DIZ"});
        } else {
            CheckerBoard::arj(rel, {"readme.txt"});
        }
    }
    // The database of area n: index and header records side by side.
    struct Entry {
        std::string name;
        std::int32_t desc;
    };
    void fdb(int n, const std::vector<Entry>& entries, const std::string& txt) {
        std::string idx, hdr;
        for (const auto& e : entries) {
            idx += ra::IdxRecord({e.name, 0x5A210000, e.desc});
            hdr += ra::HdrRecord({e.name, 1234, 0x11223344, "Sysop", 0x5A210000, 0x5A200000, 0, 0, e.desc});
        }
        const std::string id = std::to_string(n);
        write_host("c/ra/fdb/idx/FDB" + id + ".IDX", idx);
        write_host("c/ra/fdb/hdr/FDB" + id + ".HDR", hdr);
        write_host("c/ra/fdb/txt/FDB" + id + ".TXT", txt);
    }
    std::string idx(int n) { return read_host("c/ra/fdb/idx/FDB" + std::to_string(n) + ".IDX"); }
    std::string hdr(int n) { return read_host("c/ra/fdb/hdr/FDB" + std::to_string(n) + ".HDR"); }
    std::string txt(int n) { return read_host("c/ra/fdb/txt/FDB" + std::to_string(n) + ".TXT"); }

    std::map<std::string, std::string> env() {
        return board_env(Drives::C, {{"RA", "C:\\RA"}, {"MRV_LIST_WAIT", "20"}});
    }
    test::ProgramRun base(int node = 1) { return run_morvante({"/BASE", "/N:" + std::to_string(node)}, env(), "c/work"); }
    test::ProgramRun single(const std::string& dos_path, std::map<std::string, std::string> extra = {}) {
        auto e = env();
        for (auto& [k, v] : extra) e[k] = v;
        return run_morvante({dos_path, "/N:1"}, e, "c/work");
    }
    std::string log(int node = 1) { return read_host("c/mrv/MRVHK00" + std::to_string(node) + ".LOG"); }
    void forget_log() { std::remove(host("c/mrv/MRVHK001.LOG").c_str()); }
    std::uint32_t size_of(const std::string& rel) { return static_cast<std::uint32_t>(read_host(rel).size()); }

    // Every entry is whole in both files, with the same name and pointer,
    // and every pointer is a text of the TXT file.
    void expect_consistent(int n) {
        const std::string i = idx(n), h = hdr(n), t = txt(n);
        ASSERT_EQ(i.size() % 41, 0u);
        ASSERT_EQ(h.size() / 194, i.size() / 41);
        for (std::size_t k = 0; k < i.size() / 41; ++k) {
            SCOPED_TRACE(k);
            const auto x = ra::ReadIdx(i, k);
            const auto y = ra::ReadHdr(h, k);
            EXPECT_EQ(x.name, y.name);
            EXPECT_EQ(x.desc, y.desc);
            if (x.desc >= 0) {
                EXPECT_LT(static_cast<std::size_t>(x.desc), t.size());
            }
        }
    }
};

// Area 300 (beyond the 255 a byte counts) holds two files with descriptions,
// one without, and a new ARJ upload with its own FILE_ID.DIZ; area 1 has an
// archiver the checker has no packer for; area 2 is not marked.
TEST_F(Ra200Board, BaseModeChecksConvertsAndEntersNewArchives) {
    std::string files_ra = ra::FilesRa("Ohne Packer", "C:\\RA\\FREMD", 0x80, 7) +
                           ra::FilesRa("Nicht markiert", "C:\\RA\\AUS", 0x00, 1);
    for (int n = 3; n < 300; ++n) files_ra += ra::FilesRa("", "", 0, 0);
    files_ra += ra::FilesRa("Uploads 300", "FILES\\UP", 0x80, 1);  // relative to the board directory
    write_host("c/ra/FILES.RA", files_ra);

    arj("c/ra/files/up/NEW.ARJ", true);
    for (const char* name : {"OLD1.ZIP", "OLD2.ZIP", "NODESC.ZIP"}) {
        ASSERT_EQ(test::RunProgram("/usr/bin/zip", {"-q", host(std::string("c/ra/files/up/") + name), "readme.txt"}, {},
                                   host("c/src")).exit_code, 0);
    }
    fdb(300, {{"OLD1.ZIP", 0}, {"OLD2.ZIP", 14}, {"NODESC.ZIP", -1}, {"NEW.ARJ", -1}}, kFirst + kSecond);
    const std::string idx_before = idx(300), hdr_before = hdr(300);

    arj("c/ra/fremd/FREMD.ARJ", false);
    fdb(1, {{"FREMD.ARJ", -1}}, "");
    arj("c/ra/aus/AUS.ARJ", false);
    fdb(2, {{"AUS.ARJ", -1}}, "");
    const std::string fremd_before = hdr(1) + idx(1) + txt(1);

    const auto r = base();
    ASSERT_EQ(r.exit_code, 0) << r.output << log();
    EXPECT_FALSE(host_exists("c/ra/files/up/NEW.ARJ"));
    ASSERT_TRUE(host_exists("c/ra/files/up/NEW.ZIP"));

    // The three old entries stay byte for byte; the fourth is the new ZIP
    // with its size, date and description.
    const std::string i = idx(300), h = hdr(300);
    ASSERT_EQ(i.size(), 4u * 41);
    ASSERT_EQ(h.size(), 4u * 194);
    EXPECT_EQ(i.substr(0, 3 * 41), idx_before.substr(0, 3 * 41));
    EXPECT_EQ(h.substr(0, 3 * 194), hdr_before.substr(0, 3 * 194));
    EXPECT_EQ(txt(300), kFirst + kSecond + kDizBytes);
    const auto x = ra::ReadIdx(i, 3);
    EXPECT_EQ(x.name, "NEW.ZIP");
    EXPECT_EQ(x.desc, 29);
    EXPECT_EQ(x.date, 0x5A210000u);
    const auto y = ra::ReadHdr(h, 3);
    EXPECT_EQ(y.name, "NEW.ZIP");
    EXPECT_EQ(y.desc, 29);
    EXPECT_EQ(y.size, size_of("c/ra/files/up/NEW.ZIP"));
    EXPECT_EQ(y.file_date, time_of("C:\\RA\\FILES\\UP\\NEW.ZIP"));
    EXPECT_EQ(y.uploader, "Sysop");
    EXPECT_EQ(y.upload_date, 0x5A210000u);
    // The rest of the record is as it was.
    std::string rest_before = hdr_before.substr(3 * 194, 194), rest_after = h.substr(3 * 194, 194);
    for (auto* s : {&rest_before, &rest_after}) {
        s->replace(0, 21, 21, '\0');
        s->replace(61, 4, 4, '\0');
        s->replace(170, 4, 4, '\0');
    }
    EXPECT_EQ(rest_after, rest_before);

    // Area 1 is checked without conversion, and says why.
    EXPECT_TRUE(host_exists("c/ra/fremd/FREMD.ARJ"));
    EXPECT_EQ(hdr(1) + idx(1) + txt(1), fremd_before);
    // Area 2 is not marked for checking.
    EXPECT_FALSE(host_exists("c/ra/aus/MV-UAC.DAT"));

    const std::string text = log();
    EXPECT_NE(text.find("Initiated in RA2-Mode"), std::string::npos) << text;
    EXPECT_NE(text.find("- Ohne Packer\r\n  \xFE Archiver 7 selects no packer: archives are checked without "
                        "conversion (area 1)\r\n  \x10 FREMD.ARJ"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("- Uploads 300\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    \x10 Converted to : " + std::string(50, '.') + "NEW.ZIP\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("AUS.ARJ"), std::string::npos) << text;
    EXPECT_NE(text.find("\xFE 5 Files found and processed."), std::string::npos) << text;

    // A second run finds everything recorded and changes nothing.
    test::WaitPastDateUnit(NowPacked());
    const std::string all = idx(300) + hdr(300) + txt(300);
    forget_log();
    ASSERT_EQ(base().exit_code, 0) << log();
    EXPECT_NE(log().find("\xFE 0 Files found and processed."), std::string::npos) << log();
    EXPECT_EQ(idx(300) + hdr(300) + txt(300), all);
}

// Single-file runs with BaseMode RA 2.00: the upload's area is found by its
// directory in FILES.RA, and the -1 and 0 pointers mean what RemoteAccess
// means by them.
TEST_F(Ra200Board, SingleFileRunsKeepTheDatabaseRight) {
    write_host("c/ra/FILES.RA", ra::FilesRa("Uploads", "C:\\RA\\UP", 0x80, 1) + ra::FilesRa("Leer", "LEER", 0x80, 1));
    arj("c/ra/up/ZERO.ARJ", false);
    arj("c/ra/up/MINUS.ARJ", false);
    arj("c/ra/up/NEW.ARJ", false);
    fdb(1, {{"ZERO.ARJ", 0}, {"MINUS.ARJ", -1}}, kFirst);
    arj("c/ra/leer/DIZ.ARJ", true);
    fdb(2, {{"DIZ.ARJ", -1}}, "");

    struct Case {
        const char* what;
        const char* upload;
        int area;
        std::size_t record;
        std::int32_t desc;    // the entry's pointer afterwards
        std::string txt;      // the area's TXT afterwards
    };
    const Case cases[] = {
        {"0 is the first text: kept, no dummy", "C:\\RA\\UP\\ZERO.ARJ", 1, 0, 0, kFirst},
        {"-1 is none: a dummy is written", "C:\\RA\\UP\\MINUS.ARJ", 1, 1, 14, kFirst + kDummy},
        {"a text at 0 of an empty TXT is linked", "C:\\RA\\LEER\\DIZ.ARJ", 2, 0, 0, kDizBytes},
        {"an upload not listed is appended", "C:\\RA\\UP\\NEW.ARJ", 1, 2, static_cast<std::int32_t>(kFirst.size() + kDummy.size()),
         kFirst + kDummy + kDummy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forget_log();
        const auto r = single(c.upload);
        ASSERT_EQ(r.exit_code, 0) << r.output << log();
        EXPECT_NE(log().find("Converted to : "), std::string::npos) << log();
        EXPECT_EQ(txt(c.area), c.txt);
        const std::string name = std::string(c.upload).substr(std::string(c.upload).rfind('\\') + 1);
        const std::string zip = name.substr(0, name.find('.')) + ".ZIP";
        const auto x = ra::ReadIdx(idx(c.area), c.record);
        const auto y = ra::ReadHdr(hdr(c.area), c.record);
        EXPECT_EQ(x.name, zip);
        EXPECT_EQ(y.name, zip);
        EXPECT_EQ(x.desc, c.desc);
        EXPECT_EQ(y.desc, c.desc);
        expect_consistent(c.area);
    }
    // The new entry as RemoteAccess expects one.
    const auto y = ra::ReadHdr(hdr(1), 2);
    EXPECT_EQ(y.uploader, "Morvante");
    EXPECT_EQ(y.crc, Crc("NEW.ZIP"));
    EXPECT_EQ(y.size, size_of("c/ra/up/NEW.ZIP"));
    EXPECT_EQ(y.upload_date, ra::ReadIdx(idx(1), 2).date);
    EXPECT_EQ(y.file_date, y.upload_date);
    EXPECT_EQ(y.last_dl, y.upload_date);
    EXPECT_EQ(y.attrib, 0);
}

// An area of some thousand entries, read in parts: the upload's own entry
// is found however far in it stands, before an earlier entry of its new
// name; an entry that has the new name only is the upload's, not a reason
// to append.
TEST_F(Ra200Board, EntriesFarIntoALargeAreaAreFound) {
    write_host("c/ra/FILES.RA", ra::FilesRa("Uploads", "C:\\RA\\UP", 0x80, 1));
    arj("c/ra/up/LATE.ARJ", false);
    arj("c/ra/up/HALF.ARJ", false);
    std::vector<Entry> entries;
    for (int k = 0; k < 2600; ++k) entries.push_back({"F" + std::to_string(k) + ".ZIP", -1});
    entries[1500] = {"LATE.ZIP", -1};
    entries[2100] = {"Late.arj", 0};
    entries[2500] = {"HALF.ZIP", 0};
    fdb(1, entries, kFirst);
    const std::string idx_before = idx(1), hdr_before = hdr(1);

    for (const char* upload : {"C:\\RA\\UP\\LATE.ARJ", "C:\\RA\\UP\\HALF.ARJ"}) {
        SCOPED_TRACE(upload);
        const auto r = single(upload);
        ASSERT_EQ(r.exit_code, 0) << r.output << log();
    }
    EXPECT_EQ(idx(1).size(), idx_before.size());  // nothing appended
    EXPECT_EQ(txt(1), kFirst);
    EXPECT_EQ(ra::ReadIdx(idx(1), 2100).name, "LATE.ZIP");
    EXPECT_EQ(ra::ReadHdr(hdr(1), 2100).name, "LATE.ZIP");
    // Only the two entries change.
    const auto others = [](std::string bytes, std::size_t size) {
        for (const std::size_t k : {2100, 2500}) bytes.replace(k * size, size, size, '\0');
        return bytes;
    };
    EXPECT_EQ(others(idx(1), 41), others(idx_before, 41));
    EXPECT_EQ(others(hdr(1), 194), others(hdr_before, 194));
    EXPECT_EQ(ra::ReadIdx(idx(1), 2500).name, "HALF.ZIP");
    expect_consistent(1);
}

TEST_F(Ra200Board, ADamagedDatabaseIsReportedAndLeftAlone) {
    write_host("c/ra/FILES.RA", ra::FilesRa("Kaputt", "C:\\RA\\UP", 0x80, 1));
    arj("c/ra/up/NEW.ARJ", false);
    fdb(1, {{"OLD.ZIP", 0}, {"NEW.ARJ", -1}}, kFirst);
    write_host("c/ra/fdb/hdr/FDB1.HDR", hdr(1).substr(0, 194 - 10));  // the headers cut short
    const std::string before = idx(1) + hdr(1) + txt(1);
    const std::string arj_before = read_host("c/ra/up/NEW.ARJ");

    auto r = base();
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_NE(log().find("- Kaputt\r\n  ! FDB1 is damaged (HDR holds 184 bytes for 82 bytes of IDX): area not checked "
                         "(area 1)\r\n"),
              std::string::npos)
        << log();
    forget_log();
    r = single("C:\\RA\\UP\\NEW.ARJ");
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_NE(log().find("is damaged"), std::string::npos) << log();
    EXPECT_EQ(idx(1) + hdr(1) + txt(1), before);
    EXPECT_EQ(read_host("c/ra/up/NEW.ARJ"), arj_before);  // kept: the database still names it

    struct Case {
        const char* what;
        std::string file;
        std::string content;
        int code;
        const char* logged;
    };
    const Case cases[] = {
        {"no FILES.RA", "c/ra/FILES.RA", "", 1, "! Couldn't find FILES.RA !"},
        {"CONFIG.RA of another version", "c/ra/CONFIG.RA", std::string(6330, '\0'), 3,
         "! == C:\\RA\\CONFIG.RA not version 2.00 =="},
        {"no CONFIG.RA", "c/ra/CONFIG.RA", "", 3, "! == Unable to open C:\\RA\\CONFIG.RA =="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content.empty()) {
            std::remove(host(c.file).c_str());
        } else {
            write_host(c.file, c.content);
        }
        forget_log();
        EXPECT_EQ(base().exit_code, c.code);
        EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    }
}

// A run killed while it writes the database (a write cut in half, or just
// before a file is committed) leaves an area the next run reads without
// error; that run finishes the entry, once.
TEST_F(Ra200Board, AKillDuringAnUpdateLeavesTheAreaReadable) {
    struct Case {
        bool listed;
        const char* file;
        const char* step;
    };
    std::vector<Case> cases;
    for (const char* file : {"FDB1.TXT", "FDB1.HDR", "FDB1.IDX"}) {
        for (const char* step : {"write", "fsync"}) cases.push_back({true, file, step});
    }
    cases.push_back({false, "FDB1.HDR", "write"});
    cases.push_back({false, "FDB1.IDX", "write"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.listed ? "listed, " : "not listed, ") + c.file + " " + c.step);
        std::remove(host("c/ra/up/NEW.ZIP").c_str());
        std::remove(host("c/ra/up/MV-UAC.DAT").c_str());
        write_host("c/ra/FILES.RA", ra::FilesRa("Uploads", "C:\\RA\\UP", 0x80, 1));
        arj("c/ra/up/NEW.ARJ", true);
        std::vector<Entry> entries = {{"OLD.ZIP", 0}};
        if (c.listed) entries.push_back({"NEW.ARJ", -1});
        fdb(1, entries, kFirst);

        const auto killed = single("C:\\RA\\UP\\NEW.ARJ", {{"LD_PRELOAD", CRASH_SHIM}, {"MRV_TEST_CRASH_AT", c.step},
                                                            {"MRV_TEST_CRASH_FILE", c.file},
                                                            {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
        ASSERT_EQ(killed.exit_code, -1) << "not killed: " << killed.output;

        forget_log();
        const auto r = base();
        EXPECT_EQ(r.exit_code, 0) << r.output << log();
        EXPECT_EQ(log().find("damaged"), std::string::npos) << log();
        expect_consistent(1);
        const std::string i = idx(1);
        ASSERT_EQ(i.size(), 2u * 41);
        const auto x = ra::ReadIdx(i, 1);
        EXPECT_EQ(x.name, "NEW.ZIP");
        ASSERT_GE(x.desc, 0);
        EXPECT_EQ(txt(1).substr(static_cast<std::size_t>(x.desc)), kDizBytes);
        EXPECT_EQ(ra::ReadHdr(hdr(1), 0).name, "OLD.ZIP");
        EXPECT_FALSE(host_exists("c/ra/up/NEW.ARJ"));
    }
}

// Two nodes enter uploads of one area at the same moment: the database is
// held by one at a time, and no entry is lost or doubled.
TEST_F(Ra200Board, TwoNodesUpdatingOneAreaLoseNothing) {
    write_host("c/ra/FILES.RA", ra::FilesRa("Uploads", "C:\\RA\\UP", 0x80, 1));
    fdb(1, {{"OLD.ZIP", 0}}, kFirst);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::string a = "A" + std::to_string(round), b = "B" + std::to_string(round);
        arj("c/ra/up/" + a + ".ARJ", true);
        arj("c/ra/up/" + b + ".ARJ", false);
        const int pa = test::StartProgram(MORVANTE_BIN, {"C:\\RA\\UP\\" + a + ".ARJ", "/N:1"}, env(), host("c/work"),
                                          host("out1.txt"));
        const int pb = test::StartProgram(MORVANTE_BIN, {"C:\\RA\\UP\\" + b + ".ARJ", "/N:2"}, env(), host("c/work"),
                                          host("out2.txt"));
        EXPECT_EQ(test::WaitProgram(pa), 0) << read_host("out1.txt");
        EXPECT_EQ(test::WaitProgram(pb), 0) << read_host("out2.txt");
    }
    expect_consistent(1);
    const std::string i = idx(1), t = txt(1);
    ASSERT_EQ(i.size(), 5u * 41);
    std::map<std::string, std::string> texts;
    for (std::size_t k = 1; k < 5; ++k) {
        const auto x = ra::ReadIdx(i, k);
        texts[x.name] = t.substr(static_cast<std::size_t>(x.desc), t.find('\0', static_cast<std::size_t>(x.desc)) -
                                                                      static_cast<std::size_t>(x.desc));
    }
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"A0.ZIP", kDizText},
                                                         {"A1.ZIP", kDizText},
                                                         {"B0.ZIP", "Keine Beschreibung verf\x81gbar\r\n"},
                                                         {"B1.ZIP", "Keine Beschreibung verf\x81gbar\r\n"}}));
}

}  // namespace
}  // namespace mrv
