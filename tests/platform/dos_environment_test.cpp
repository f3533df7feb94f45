/*
 * Tests the DOS-facing environment helpers against temporary mapped drives: host search paths are
 * rewritten as DOS drive paths, environment values come back in CP437, cursor shape calls reach
 * whichever console is installed, and multitasker detection reports none on this host.
 */
#include "platform/dos_environment.h"

#include <cstdlib>

#include "platform/multitasker.h"
#include "platform/pc_hardware.h"
#include "platform/console.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

using DosEnvironment = test::TempDrives;

TEST_F(DosEnvironment, PathListsHostDirectoriesAsDosPaths) {
    make_host_dir("c/bin");
    make_host_dir("d/tools");
    // The empty element between the two colons and the relative element give no DOS directory, so
    // only the two mapped directories remain, joined by semicolons.
    const std::string host_path = host("c/bin") + "::" + host("d/tools") + ":relative-is-skipped-if-unnamed";
    EXPECT_EQ(DosViewOfHostPath(fs(), host_path), "C:\\BIN;D:\\TOOLS");
}

TEST_F(DosEnvironment, ValuesAreCp437) {
    setenv("MRV_TEST_VALUE", "Grüße", 1);
    EXPECT_EQ(GetDosEnvironment(fs(), "MRV_TEST_VALUE"), std::string("Gr\x81\xE1" "e"));
    EXPECT_FALSE(GetDosEnvironment(fs(), "MRV_TEST_UNSET_VALUE").has_value());
    unsetenv("MRV_TEST_VALUE");
}

class RecordingConsole : public Console {
public:
    explicit RecordingConsole(std::pair<int, int>* shape) : shape_(shape) {}
    void set_cursor_shape(int first, int last) override { *shape_ = {first, last}; }

private:
    std::pair<int, int>* shape_;
};

TEST(PcHardware, CursorShapesGoToTheConsole) {
    std::pair<int, int> shape{};
    // InstallConsole hands back the console it replaced; it is put back at the end because the
    // recorder points at this test's local pair.
    auto previous = InstallConsole(std::make_unique<RecordingConsole>(&shape));
    HideCursor();
    EXPECT_EQ(shape, std::make_pair(0x20, 0x20));
    ShowCursor();
    EXPECT_EQ(shape, std::make_pair(12, 14));
    KeyboardLamp(kNumLockLamp, true);  // no lamps on this host: nothing happens
    FloppyLamp('A', true);
    InstallConsole(std::move(previous));
}

TEST(Multitasker, NoneOnLinux) {
    EXPECT_TRUE(Multitasker().MultitaskerPresent);  // until detection ran
    DetectMultitasker();
    EXPECT_FALSE(Multitasker().MultitaskerPresent);
    EXPECT_EQ(MultitaskerName(Multitasker()), "");
    EXPECT_EQ(MultitaskerName(MultitaskerFlags{true, false, true, false, false}), "DESQview 2.00-2.25");
}

}  // namespace
}  // namespace mrv
