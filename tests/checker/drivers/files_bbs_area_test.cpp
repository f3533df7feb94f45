/*
 * Tests the driver for FILES.BBS-style areas: how an area's directory is formed, how one list line
 * fills the upload fields and says whether it names a file to check, and how MV-UAC.DAT's date
 * decides a fast new-scan. The line and scan tests work on the global checker renewed by
 * WithChecker, on files written to temporary drives, and on the list of known names, which the
 * fixture has to clear itself.
 */
#include "checker/drivers/files_bbs_area.h"

#include <chrono>

#include "checker/bases/area_dir.h"
#include "checker/services/check_database.h"
#include "checker/state/run_state.h"
#include "platform/host_clock.h"
#include "tests/support/checker_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// FormAreaDir always ends in a backslash. A relative directory is put under the base, a leading
// backslash takes the current drive given as third argument, a drive-relative path stays as
// written, and an empty one yields the base.
TEST(FilesBbsArea, AreaDirectoryFromTheRecord) {
    struct Case {
        const char* dir;
        const char* expected;
    };
    const Case cases[] = {
        {"FILES\\UPLOAD", "C:\\SBBS\\FILES\\UPLOAD\\"},
        {"FILES\\UPLOAD\\", "C:\\SBBS\\FILES\\UPLOAD\\"},
        {"\\UPLOAD", "D:\\UPLOAD\\"},  // the current drive
        {"D:UPLOAD", "D:UPLOAD\\"},
        {"E:\\FILES\\", "E:\\FILES\\"},
        {"", "C:\\SBBS\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        EXPECT_EQ(FormAreaDir(c.dir, "C:\\SBBS\\", 'D'), c.expected);
    }
}

// Besides the plain uploads there is one file named like an option, one recorded as known and
// checked, and an EVIL.ZIP above the upload directory that a climbing line could otherwise reach.
class FilesBbsLines : public test::WithChecker<test::TempDrives> {
protected:
    void SetUp() override {
        WithChecker::SetUp();
        for (const char* name : {"FOO.ZIP", "LONGNAME.ARJ", "KNOWN.ZIP", "-T", "EVIL.ZIP"}) write_host(std::string("c/up/") + name);
        write_host("c/EVIL.ZIP");  // one level up: never reached from a list line
        Checker().run.upload.dir = "C:\\UP\\";
        Checker().config.cfg.WriteDizToArchive = 1;
        KnownNames().ClearNames();  // not part of the checker state the fixture renews
        KnownNames().AddName("KNOWN.ZIP");
        MarkChecked("C:\\UP\\KNOWN.ZIP");  // the very file recorded under the name
    }
};

// CHK_FRA is true only for a bare name of an existing, unchecked file in the upload directory. It
// rewrites the line to the full path while keeping the name's case, and stores the upper-cased
// name and extension. It drops a leading "[n]" only when the bracket opens first. Paths, ".." and
// wildcards are refused, and a line opening with a blank is left as it stands.
TEST_F(FilesBbsLines, WhatALineNames) {
    struct Case {
        const char* line;
        bool is_new;
        const char* path;  // the line afterwards
        const char* name;
        const char* ext;
        const char* desc;
    };
    const Case cases[] = {
        {"FOO.ZIP [12] Nice tool", true, "C:\\UP\\FOO.ZIP", "FOO", ".ZIP", "Nice tool"},
        {"foo.zip      A tool in lower case", true, "C:\\UP\\foo.zip", "FOO", ".ZIP", "A tool in lower case"},
        {"LONGNAME.ARJ Eight characters", true, "C:\\UP\\LONGNAME.ARJ", "LONGNAME", ".ARJ", "Eight characters"},
        {"FOO.ZIP ]5[ closed before opened", true, "C:\\UP\\FOO.ZIP", "FOO", ".ZIP", "]5[ closed before opened"},
        {"FOO.ZIP", true, "C:\\UP\\FOO.ZIP", "FOO", ".ZIP", ""},
        {"-T  an upload named like an option", true, "C:\\UP\\-T", "-T", "", "an upload named like an option"},
        {"MISSING.ZIP not on disk", false, "C:\\UP\\MISSING.ZIP", "MISSING", ".ZIP", "not on disk"},
        {"KNOWN.ZIP checked before", false, "C:\\UP\\KNOWN.ZIP", "KNOWN", ".ZIP", "checked before"},
        {"..\\EVIL.ZIP climbs out", false, nullptr, "", "", nullptr},
        {"C:\\UP\\FOO.ZIP a path", false, nullptr, "", "", nullptr},
        {"*.ZIP a wildcard", false, nullptr, "", "", nullptr},
        {"--opt=x", false, nullptr, nullptr, nullptr, nullptr},
        {" +a continuation line", false, " +a continuation line", nullptr, "", nullptr},
        {"", false, "", nullptr, "", nullptr},
    };
    // Null fields mean that value is left unchecked for the case; the upload fields carry over
    // from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        EXPECT_EQ(CHK_FRA(line), c.is_new);
        const RunState& run = Checker().run;
        if (c.path) {
            EXPECT_EQ(line, c.path);
        }
        if (c.name) {
            EXPECT_EQ(run.upload.name, c.name);
        }
        if (c.ext) {
            EXPECT_EQ(run.upload.ext, c.ext);
        }
        if (c.desc) {
            EXPECT_EQ(run.upload.base_desc[0], c.desc);
        }
    }
    // The recorded name excused one archive; a second entry of it is new.
    std::string again = "KNOWN.ZIP";
    // The known name had been used up by the line above, so the same file now counts as new.
    EXPECT_TRUE(CHK_FRA(again));
}

// The description field is emptied even when an earlier archive left text in it.
TEST_F(FilesBbsLines, NoDescriptionWithoutWriteDizToArchive) {
    Checker().config.cfg.WriteDizToArchive = 0;
    Checker().run.upload.base_desc[0] = "left from the last archive";
    std::string line = "FOO.ZIP  [3] Nice tool";
    EXPECT_TRUE(CHK_FRA(line));
    EXPECT_EQ(Checker().run.upload.base_desc[0], "");
}

// Dates here are packed file times in two-second units. dat_at writes MV-UAC.DAT and dates it
// delta_units units after the list's time, doubling the units to get host seconds.
class FastNewScan : public test::WithChecker<test::TempDrives> {
protected:
    static constexpr std::uint32_t kListTime = 0x5A8C6000;  // an old date: 2025-04-12 12:00:00
    void SetUp() override {
        WithChecker::SetUp();
        write_host("c/up/FILES.BBS", "FOO.ZIP x\r\n");
        Checker().run.upload.dir = "C:\\UP\\";
    }
    void dat_at(std::int64_t delta_units) {
        write_host("c/up/MV-UAC.DAT", "FOO.ZIP        12 Apr 25\r\n");
        ASSERT_TRUE(fs().set_file_time("C:\\UP\\MV-UAC.DAT", PackedFromHostTime(HostTimeFromPacked(kListTime) + 2 * delta_units)));
    }
};

// The scan finds nothing new only when MV-UAC.DAT exists, is not older than the list and
// SlowNewScan is off. The list's own time is stored in DescListTime in every case.
TEST_F(FastNewScan, DatNotOlderThanTheListMeansNothingNew) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> dat_units;  // MV-UAC.DAT's date against the list's
        bool slow;
        bool nothing_new;
    };
    const Case cases[] = {
        {"no MV-UAC.DAT", std::nullopt, false, false},
        {"same date", 0, false, true},
        {"newer", 5, false, true},
        {"one unit older", -1, false, false},
        {"same date, fast new-scan off", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)fs().remove_file("C:\\UP\\MV-UAC.DAT");
        if (c.dat_units) dat_at(*c.dat_units);
        Checker().config.cfg.BaseFlags = c.slow ? base_flag::SlowNewScan : 0;
        NewScanDates dates{kListTime, std::nullopt};
        const auto unchanged = DAT_S_BBS(dates);
        ASSERT_TRUE(unchanged.ok());
        EXPECT_EQ(*unchanged, c.nothing_new);
        EXPECT_EQ(Checker().run.DescListTime, kListTime);
        // In the fast scan the DAT date is filled in exactly when the file exists.
        if (!c.slow) {
            EXPECT_EQ(dates.dat.has_value(), c.dat_units.has_value());
        }
    }
}

TEST_F(FastNewScan, AListOfThisVeryMomentIsReadAgainNextTime) {
    // A list changed in the present two-second unit may change again in it
    // without its date moving: the date kept for MV-UAC.DAT is one unit
    // earlier, so the next run looks again.
    const std::uint32_t now = NowPacked();
    NewScanDates dates{now, std::nullopt};
    (void)DAT_S_BBS(dates);
    ASSERT_TRUE(Checker().run.DescListTime);
    EXPECT_EQ(HostTimeFromPacked(*Checker().run.DescListTime), HostTimeFromPacked(now) - 2);

    // Once the unit has passed, the list's own date is kept.
    test::ManualClockScope time;
    // Two seconds is one whole unit, so "now" falls into a past unit and its date is kept as it
    // stands.
    time.clock().advance(std::chrono::seconds(2));
    NewScanDates later{now, std::nullopt};
    (void)DAT_S_BBS(later);
    EXPECT_EQ(Checker().run.DescListTime, now);
}

}  // namespace
}  // namespace mrv
