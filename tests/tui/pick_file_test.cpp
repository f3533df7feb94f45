#include "tests/support/scripted_console.h"
#include "tests/support/temp_drives.h"
#include "tui/prompts.h"

namespace mrv {
namespace {

// Looks at the picker's window (columns 59..79) each time it waits for a key.
struct PickerView : test::ScriptedConsole {
    int read_key() override {
        std::vector<std::string> rows;
        for (int y = 1; y <= 25; ++y) rows.push_back(Screen80().row_text(y).substr(58, 21));
        snapshots.push_back(rows);
        return ScriptedConsole::read_key();
    }
    // Inside text of a window row (the window's first inner row is 1) in a
    // snapshot: screen row 2 + r, columns 60..78.
    std::string inner(std::size_t snapshot, int r) const {
        return snapshots[snapshot][static_cast<std::size_t>(r + 1)].substr(1, 19);
    }
    std::vector<std::vector<std::string>> snapshots;
};

class Picker : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        auto view = std::make_unique<PickerView>();
        view_ = view.get();
        previous_ = InstallConsole(std::move(view));
        InitToolkit(25);
    }
    void TearDown() override {
        InstallConsole(std::move(previous_));
        TempDrives::TearDown();
    }
    PickerView* view_ = nullptr;
    std::unique_ptr<Console> previous_;
};

TEST_F(Picker, DirectoriesFirstThenFilesAndScrolling) {
    for (int i = 0; i < 20; ++i) write_host("c/cfg/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".cfg");
    write_host("c/cfg/big.cfg", std::string(2048, 'x'));
    write_host("c/cfg/other.txt");
    make_host_dir("c/cfg/sub");
    std::string path = "C:\\CFG\\*.CFG";
    for (int i = 0; i < 16; ++i) view_->ext(80);
    view_->keys({13});
    PickFile(path);
    // SUB, BIG.CFG, F00 ... F19: the 16th Down scrolls by one to the 17th entry.
    EXPECT_EQ(path, "C:\\CFG\\F14.CFG");
    const std::size_t last = view_->snapshots.size() - 1;
    EXPECT_EQ(view_->snapshots[0][21].substr(0, 1), "\xD4");  // 22 entries: y2 = 23, bottom frame on row 22
    EXPECT_EQ(view_->inner(0, 2), "   SUB             ");
    EXPECT_EQ(view_->inner(0, 3), "   BIG.CFG         ");
    EXPECT_EQ(view_->inner(0, 19).substr(1, 7), "Size : ");
    EXPECT_EQ(view_->inner(last, 2), "   BIG.CFG         ");
    EXPECT_EQ(view_->inner(last, 17), "   F14.CFG         ");
    EXPECT_EQ(view_->inner(last, 19).substr(1, 17), "Size :    1 Bytes");
}

TEST_F(Picker, SizesEmptyDirectoryAndCancel) {
    write_host("c/cfg/a.cfg", std::string(2048, 'x'));
    write_host("c/cfg/b.cfg", std::string(100, 'x'));
    make_host_dir("c/cfg/empty");
    std::string path = "C:\\CFG\\*.CFG";
    view_->ext(80);
    view_->keys({'x'});  // ignored: a moment to look
    view_->ext(80);
    view_->keys({'x'});
    view_->keys({0, 72, 0, 72, 13, 13, 27});  // up to EMPTY, enter it, Enter does nothing, Esc
    PickFile(path);
    EXPECT_EQ(path, "");
    EXPECT_EQ(view_->snapshots[0][8].substr(0, 1), "\xD4");  // 3 entries: y2 = 10, bottom frame on row 9
    EXPECT_EQ(view_->inner(2, 6).substr(1, 17), "Size :       2 KB");
    EXPECT_EQ(view_->inner(5, 6).substr(1, 17), "Size :  100 Bytes");
    EXPECT_EQ(view_->inner(view_->snapshots.size() - 1, 2).substr(0, 12), "     <empty>");
}

TEST_F(Picker, LeftGoesUpAndToTheDriveList) {
    write_host("c/cfg/a.cfg");
    std::string path = "C:\\CFG\\*.CFG";
    view_->keys({0, 75, 0, 75, 'x', 0, 77, 0, 77, 13});  // up to C:\, to the drives, back into C: and CFG
    PickFile(path);
    EXPECT_EQ(path, "C:\\CFG\\A.CFG");
    const auto& drives = view_->snapshots[4];
    EXPECT_EQ(drives[3].substr(1, 19).substr(0, 5), "   C:");
    EXPECT_EQ(drives[4].substr(1, 19).substr(0, 5), "   D:");
}

}  // namespace
}  // namespace mrv
