// "/BASE" through the real morvante on an Ezycom 1.02 and a WME 1.00 board.
// The boards' records are made here from their layouts, byte by byte, and
// the files after the run are compared whole: what the run writes, and that
// nothing else changed.
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "checker/services/node_waiting.h"
#include "checker/state/run_state.h"
#include "config/cfg_record.h"
#include "tests/support/board_records.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/checker_board.h"
#include "tests/support/run_program.h"

namespace mrv {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using test::ConfigEzy;
using test::EzyFile;
using test::Ffidx;
using test::FilePathEzy;
using test::PutPascal;
using test::PutU32;
using test::WmeRecord;

class EzyWmeBase : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        make_host_dir("c/work");
        write_host("c/src/readme.txt", "hello\n");
    }
    void config(std::uint8_t base_mode) {
        CfgRecord cfg = defaults();
        cfg.BaseMode = base_mode;
        cfg.BaseFlags |= base_flag::GifDesc;
        write_config(cfg);
    }
    void pack(const std::string& rel, const std::vector<std::string>& members = {"readme.txt"}) {
        make_host_dir(rel.substr(0, rel.rfind('/')));
        if (rel.ends_with(".ARJ")) {
            arj(rel, members);
        } else {
            zip(rel, members);
        }
    }
    test::ProgramRun run(const std::string& var, const std::string& value) {
        return run_morvante({"/BASE", "/N:1"}, board_env(Drives::CAndD, {{var, value}}), "c/work");
    }
    std::string log() { return read_host("c/mrv/MRVHK001.LOG"); }
    std::uint32_t size_of(const std::string& rel) { return static_cast<std::uint32_t>(read_host(rel).size()); }
};

// Two areas of an Ezycom board: new uploads (converted to ZIP) and
// pictures; a third FILES.EZY record is unused.
class EzycomBoard : public EzyWmeBase {
protected:
    void SetUp() override {
        EzyWmeBase::SetUp();
        config(16);
        write_host("c/ezy/CONFIG.EZY", ConfigEzy("C:\\EZY\\FILEBASE\\", "C:\\EZY\\INDEX"));
        write_host("c/ezy/CONSTANT.EZY", test::ConstantEzyBytes(3));
        write_host("c/ezy/FILEPATH.EZY", FilePathEzy("C:\\FILES\\NEW\\") + FilePathEzy("C:\\FILES\\PIC") +
                                             FilePathEzy("C:\\FILES\\NEW\\", 0x01));
        write_host("c/ezy/FILES.EZY", test::FilesEzyBytes("Neue Uploads", 1, 1) + test::FilesEzyBytes("Bilder", 0, 2) +
                                          test::FilesEzyBytes("", 0, 3));
        write_host("c/mrv/MORVANTE.ARE", test::AreaFileBytes({true, true, true}));

        pack("c/files/new/NEW.ARJ");
        pack("c/files/new/OLD.ARJ");
        pack("c/files/new/HANDS.ARJ");
        write_host("c/files/new/README", "a text without an extension\r\n");
        pack("c/files/pic/MOVED.ZIP");
        write_host("c/files/pic/PIC.GIF", test::GifFile("GIF87a", 800, 600, 0xF7));

        area1_ = EzyFile("NEW.ARJ", "Das neue ARJ", 1, 0) +      // checked and converted
                 EzyFile("OLD.ARJ", "checked before", 2, 0x01) +  // never looked at again
                 EzyFile("HANDS.ARJ", "hands off", 3, 0x20) +     // not to be checked
                 EzyFile("README", "no dot", 4, 0) +              // checked all the same
                 EzyFile("MISSING.ZIP", "gone", 5, 0) +           // logged, left unmarked
                 EzyFile("MOVED.ZIP", "found through the index", 6, 0);
        write_host("c/ezy/filebase/AREA1/FILE001.BBS", area1_);
        area2_ = EzyFile("PIC.GIF", "Alte Worte", 7, 0);
        write_host("c/ezy/filebase/AREA1/FILE002.BBS", area2_);
        index_ = Ffidx("NEW     .ARJ", 1, 1) +  // a deleted entry is passed over
                 Ffidx("NEW     .ARJ", 1) + Ffidx("OLD     .ARJ", 1) + Ffidx("MOVED   .ZIP", 2) +
                 Ffidx("PIC     .GIF", 2);
        write_host("c/ezy/index/FFIDX.EZY", index_);
    }
    test::ProgramRun run() { return EzyWmeBase::run("EZY", "C:\\EZY"); }

    std::string area1_, area2_, index_;
};

TEST_F(EzycomBoard, NewFilesAreCheckedAndTheirRecordsWrittenBack) {
    const std::string old_arj = read_host("c/files/new/OLD.ARJ");
    const auto r = run();
    ASSERT_EQ(r.exit_code, 0) << r.output << log();
    EXPECT_FALSE(host_exists("c/files/new/NEW.ARJ"));
    ASSERT_TRUE(host_exists("c/files/new/NEW.ZIP"));
    EXPECT_EQ(read_host("c/files/new/OLD.ARJ"), old_arj);
    EXPECT_TRUE(host_exists("c/files/new/HANDS.ARJ"));

    // Area 1: the converted upload's name, size and mark; the name without a
    // dot checked and marked; the file found through the index marked with
    // its size. Nothing else of the list changes.
    std::string want = area1_;
    PutPascal(want, 0, "NEW.ZIP");
    PutU32(want, 64, size_of("c/files/new/NEW.ZIP"));
    want[70] = '\x01';
    PutU32(want, 3 * 110 + 64, size_of("c/files/new/README"));
    want[3 * 110 + 70] = '\x01';
    PutU32(want, 5 * 110 + 64, size_of("c/files/pic/MOVED.ZIP"));
    want[5 * 110 + 70] = '\x01';
    EXPECT_EQ(read_host("c/ezy/filebase/AREA1/FILE001.BBS"), want);

    // Area 2: the picture's description before the old one.
    std::string want2 = area2_;
    PutPascal(want2, 13, "(800x600x256) Alte Worte");
    want2[70] = '\x01';
    PutU32(want2, 64, size_of("c/files/pic/PIC.GIF"));
    EXPECT_EQ(read_host("c/ezy/filebase/AREA1/FILE002.BBS"), want2);

    // The valid index entry gets the new extension; the deleted one stays.
    std::string want_index = index_;
    want_index.replace(16 + 9, 4, ".ZIP");
    EXPECT_EQ(read_host("c/ezy/index/FFIDX.EZY"), want_index);
    EXPECT_FALSE(host_exists("c/files/new/MV-UAC.DAT"));  // the lists carry their own mark

    const std::string text = log();
    EXPECT_TRUE(Has(text, "Initiated in EZY-Mode")) << text;
    EXPECT_TRUE(Has(text, "\xFE Neue Uploads\r\n  \x10 NEW.ARJ")) << text;
    EXPECT_TRUE(Has(text, "No problems detected\r\n    \x10 Converted to : " + std::string(50, '.') + "NEW.ZIP\r\n"))
        << text;
    EXPECT_TRUE(Has(text, "MISSING.ZIP" + std::string(43 + 9, '.') + "not found !\r\n")) << text;
    EXPECT_FALSE(Has(text, "OLD.ARJ")) << text;
    EXPECT_FALSE(Has(text, "HANDS.ARJ")) << text;

    // A second run finds every record marked, or its file still missing.
    const auto again = run();
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(read_host("c/ezy/filebase/AREA1/FILE001.BBS"), want);
    EXPECT_EQ(read_host("c/ezy/index/FFIDX.EZY"), want_index);
}

// Two conversions in one area: each renames the first valid index record of
// its key, the second found where the area's table put it; a later record of
// the same key keeps its extension.
TEST_F(EzycomBoard, EachConversionRenamesItsOwnIndexRecord) {
    pack("c/files/new/TWO.ARJ");
    area1_ = EzyFile("NEW.ARJ", "eins", 1, 0) + EzyFile("TWO.ARJ", "zwei", 2, 0);
    write_host("c/ezy/filebase/AREA1/FILE001.BBS", area1_);
    index_ = Ffidx("TWO     .ARJ", 1) + Ffidx("NEW     .ARJ", 1) + Ffidx("TWO     .ARJ", 2);
    write_host("c/ezy/index/FFIDX.EZY", index_);
    const auto r = run();
    ASSERT_EQ(r.exit_code, 0) << r.output << log();
    ASSERT_TRUE(host_exists("c/files/new/TWO.ZIP"));
    std::string want_index = index_;
    want_index.replace(9, 4, ".ZIP");
    want_index.replace(16 + 9, 4, ".ZIP");
    EXPECT_EQ(read_host("c/ezy/index/FFIDX.EZY"), want_index);
}

TEST_F(EzycomBoard, DamagedFilesAreReportedAndLeftAsTheyAre) {
    // A list with a torn last record: its area is not checked.
    const std::string torn = area2_ + "torn";
    write_host("c/ezy/filebase/AREA1/FILE002.BBS", torn);
    auto r = run();
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_EQ(read_host("c/ezy/filebase/AREA1/FILE002.BBS"), torn);
    EXPECT_TRUE(Has(log(), "FILE002.BBS : record 2 cut short (114 bytes, records of 110), area 2 not checked"))
        << log();
    EXPECT_TRUE(host_exists("c/files/new/NEW.ZIP"));  // the other area is

    // An index of the wrong size is neither used nor written.
    write_host("c/ezy/filebase/AREA1/FILE001.BBS", area1_);
    std::remove(host("c/files/new/NEW.ZIP").c_str());
    pack("c/files/new/NEW.ARJ");
    const std::string bad_index = index_ + "xx";
    write_host("c/ezy/index/FFIDX.EZY", bad_index);
    r = run();
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_EQ(read_host("c/ezy/index/FFIDX.EZY"), bad_index);
    EXPECT_TRUE(Has(log(), "FFIDX.EZY : record 6 cut short (82 bytes, records of 16), not used")) << log();
    EXPECT_TRUE(Has(log(), "MOVED.ZIP" + std::string(45 + 9, '.') + "not found !")) << log();
}

TEST_F(EzycomBoard, WithoutItsFilesTheBoardIsNotChecked) {
    std::remove(host("c/ezy/CONFIG.EZY").c_str());
    auto r = run();
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_TRUE(Has(log(), "! File not found : C:\\EZY\\CONFIG.EZY")) << log();
    write_host("c/ezy/CONFIG.EZY", std::string(100, '\0'));
    r = run();
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_TRUE(Has(log(), "CONFIG.EZY : shorter than one record, not checked")) << log();
    EXPECT_EQ(read_host("c/ezy/filebase/AREA1/FILE001.BBS"), area1_);
}

// A stop asked while the run waits for the directory of an upload it has
// claimed: the run unwinds to its end and gives the claim back, so that no
// claim file of it stays beside the uploads; the other node keeps its
// semaphore, and the board is left as it was.
TEST_F(EzycomBoard, AStopWhileWaitingForTheDirectoryGivesTheUploadBack) {
    CfgRecord cfg = defaults();
    cfg.BaseMode = 16;
    cfg.MultiLine = 1;
    cfg.Semaphores = 1;
    write_config(cfg);
    // This test is the other node: it holds the directory of NEW.ARJ.
    const CfgRecord kept_cfg = Checker().config.cfg;
    Checker().config.cfg.MultiLine = 1;
    Checker().config.cfg.Semaphores = 1;
    Checker().run.NodeNr = 7;
    const char* semaphore = "C:\\FILES\\NEW\\MRVDO.DIR";
    ASSERT_FALSE(WaitSemaphore(semaphore));
    const std::string new_arj = read_host("c/files/new/NEW.ARJ");

    const int pid = test::StartProgram(MORVANTE_BIN, {"/BASE", "/N:1"}, board_env(Drives::CAndD, {{"EZY", "C:\\EZY"}}),
                                       host("c/work"), host("out.txt"));
    ASSERT_GT(pid, 0);
    const auto start = std::chrono::steady_clock::now();
    while (!Has(read_if_there("c/mrv/MRVHK001.LOG"), "  ! Waiting for C:\\FILES\\NEW\\MRVDO.DIR") &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(host_exists("c/files/new/MRVDO.UPL/NEW")) << log();  // claimed while it waits
    kill(pid, SIGTERM);
    EXPECT_EQ(test::WaitProgram(pid), 1) << read_if_there("out.txt");
    EXPECT_TRUE(Has(log(), "! Asked to stop by SIGTERM")) << log();
    EXPECT_FALSE(host_exists("c/files/new/MRVDO.UPL/NEW"));
    EXPECT_TRUE(LookAtSemaphore(semaphore).live);  // still this node's
    EXPECT_EQ(read_host("c/files/new/NEW.ARJ"), new_arj);
    EXPECT_EQ(read_host("c/ezy/filebase/AREA1/FILE001.BBS"), area1_);
    ReleaseSemaphore(semaphore);
    Checker().config.cfg = kept_cfg;
    Checker().run.NodeNr = 0;
}

// A WME board: an area of new uploads, and one whose list did not change
// since the last run.
class WmeBoard : public EzyWmeBase {
protected:
    void SetUp() override {
        EzyWmeBase::SetUp();
        config(32);
        write_host("c/wme/FILEAREA.BBS", test::FileAreaBbsBytes("Uploads", "C:\\FILES\\UP\\") +
                                             test::FileAreaBbsBytes("Alt", "C:\\FILES\\OLD\\"));
        write_host("c/mrv/MORVANTE.ARE", test::AreaFileBytes({true, true}));

        // NEW.ARJ brings its own description of three lines, one of 75
        // characters.
        write_host("c/src/FILE_ID.DIZ", "Line one of the archive\r\n" + std::string(75, 'L') + "\r\nlast line\r\n");
        pack("c/files/up/NEW.ARJ", {"readme.txt", "FILE_ID.DIZ"});
        pack("c/files/up/PLAIN.ZIP");
        list1_ = WmeRecord("NEW.ARJ", "old line 1") + WmeRecord("", "  old 2") + WmeRecord("", "old 3") +
                 WmeRecord("", "old 4") + WmeRecord("", "old 5") + WmeRecord("", "old 6") +
                 WmeRecord("PLAIN.ZIP", "plain") + WmeRecord("", "plain 2") + WmeRecord("GONE.ZIP", "not there");
        write_host("c/wme/FILEAREA.1", list1_);

        pack("c/files/old/OLD.ARJ");
        list2_ = WmeRecord("OLD.ARJ", "scanned before");
        write_host("c/wme/FILEAREA.2", list2_);
        write_host("c/files/old/MV-UAC.DAT", "OTHER.ZIP      01 Jan 25\r\n");
        ASSERT_TRUE(fs().set_file_time("C:\\WME\\FILEAREA.2", 0x5A210000));
        ASSERT_TRUE(fs().set_file_time("C:\\FILES\\OLD\\MV-UAC.DAT", 0x5A220000));
    }
    test::ProgramRun run() { return EzyWmeBase::run("WME", "C:\\WME"); }

    std::string list1_, list2_;
};

TEST_F(WmeBoard, TheArchivesDescriptionReplacesTheEntrys) {
    const std::string old_arj = read_host("c/files/old/OLD.ARJ");
    const auto r = run();
    ASSERT_EQ(r.exit_code, 0) << r.output << log();
    EXPECT_TRUE(host_exists("c/files/up/NEW.ZIP"));
    EXPECT_FALSE(host_exists("c/files/up/NEW.ARJ"));

    // The entry: its new name and the archive's lines, each continuation
    // record made from the one before it; the long line cut to 70
    // characters with its NUL behind them; the old continuation records
    // gone, the next entries as they were.
    std::string entry = list1_.substr(0, 102);
    entry.replace(0, 8, std::string("NEW.ZIP\0", 8));
    entry.replace(22, 24, std::string("Line one of the archive\0", 24));
    std::string second = entry;
    second[0] = '\0';
    second.replace(22, 71, std::string(70, 'L') + std::string(1, '\0'));
    std::string third = second;
    third.replace(22, 10, std::string("last line\0", 10));
    const std::string want = entry + second + third + list1_.substr(6 * 102);
    EXPECT_EQ(read_host("c/wme/FILEAREA.1"), want);

    const std::string dat = read_host("c/files/up/MV-UAC.DAT");
    EXPECT_TRUE(Has(dat, "NEW.ZIP")) << dat;
    EXPECT_TRUE(Has(dat, "PLAIN.ZIP")) << dat;
    EXPECT_FALSE(Has(dat, "GONE")) << dat;

    // The area whose list did not change is not read.
    EXPECT_EQ(read_host("c/wme/FILEAREA.2"), list2_);
    EXPECT_EQ(read_host("c/files/old/OLD.ARJ"), old_arj);
    EXPECT_FALSE(Has(log(), "OLD.ARJ")) << log();
    EXPECT_TRUE(Has(log(), "Initiated in WME-Mode")) << log();
}

TEST_F(WmeBoard, AConvertedArchiveWithoutDescriptionKeepsItsLines) {
    std::remove(host("c/files/up/NEW.ARJ").c_str());
    pack("c/files/up/NEW.ARJ");
    const auto r = run();
    ASSERT_EQ(r.exit_code, 0) << r.output << log();
    std::string want = list1_;
    want.replace(0, 8, std::string("NEW.ZIP\0", 8));
    EXPECT_EQ(read_host("c/wme/FILEAREA.1"), want);
}

TEST_F(WmeBoard, APictureGetsItsDescriptionInPlace) {
    write_host("c/files/up/PIC.GIF", test::GifFile("GIF87a", 800, 600, 0xF7));
    const std::string list = WmeRecord("PIC.GIF", "a rather long old first line of the picture") +
                             WmeRecord("", "stays");
    write_host("c/wme/FILEAREA.1", list);
    const auto r = run();
    ASSERT_EQ(r.exit_code, 0) << r.output << log();
    std::string want = list;
    want.replace(22, 14, std::string("(800x600x256)\0", 14));  // the old line's tail stays behind the NUL
    EXPECT_EQ(read_host("c/wme/FILEAREA.1"), want);
}

TEST_F(WmeBoard, ATornListIsReportedAndLeftAsItIs) {
    const std::string torn = list1_ + "torn";
    write_host("c/wme/FILEAREA.1", torn);
    const auto r = run();
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_EQ(read_host("c/wme/FILEAREA.1"), torn);
    EXPECT_TRUE(host_exists("c/files/up/NEW.ARJ"));
    EXPECT_TRUE(Has(log(), "FILEAREA.1 : entry record 10 cut short, area 1 not checked")) << log();
}

}  // namespace
}  // namespace mrv
