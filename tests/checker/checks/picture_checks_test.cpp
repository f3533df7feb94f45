// A picture that cannot be read is no verdict on it (the full checks run
// through morvante in content_run_test.cpp).
#include "checker/checks/picture_checks.h"

#include "checker/services/not_checked.h"
#include "checker/state/run_state.h"
#include "tests/support/checker_fixture.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

using PictureChecks = test::WithChecker<test::TempDrives>;

TEST_F(PictureChecks, AFileLockedByAnotherNodeIsNotChecked) {
    write_host("c/up/PIC.GIF", test::GifFile("GIF87a", 640, 480, 0xF7));
    RunState& run = Checker().run;
    run.upload.dir = "C:\\UP\\";
    run.upload.name = "PIC";
    run.upload.ext = ".GIF";
    auto writer = fs().open("C:\\UP\\PIC.GIF", OpenMode::WriteOnly);  // another node writes it
    ASSERT_TRUE(writer);
    BeginCheck();
    CHK_GIF(Checker().run.upload, "C:\\UP\\PIC.GIF");
    EXPECT_TRUE(UploadNotChecked());
    EXPECT_FALSE(run.upload.verdict.judged_bad());
    EXPECT_TRUE(host_exists("c/up/PIC.GIF"));
    EXPECT_NE(log().find("PIC.GIF" + std::string(47, '.') + "Not checked: the file cannot be read (DOS error 5)\r\n"),
              std::string::npos)
        << log();
    writer->close();
    BeginCheck();
    CHK_GIF(Checker().run.upload, "C:\\UP\\PIC.GIF");
    EXPECT_FALSE(IsNotChecked());
    EXPECT_NE(log().find(".....(640x480x256)\r\n"), std::string::npos) << log();
}

}  // namespace
}  // namespace mrv
