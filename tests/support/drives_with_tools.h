#pragma once

// Header-only: the test targets that use it define TOOLS_DIR, the directory
// of the DOS tool personalities.

#include <memory>
#include <string>
#include <vector>

#include "config/packer_table.h"
#include "exec/program_exec.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_drives.h"

namespace mrv::test {

// Temp drives with a console that needs no terminal, the program runner
// ready, and the built-in packer table completed with the personalities.
class DrivesWithTools : public TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        previous_console_ = InstallConsole(std::make_unique<ScriptedConsole>());
        InitToolkit(25);
        InitExec(80, 25);
    }
    void TearDown() override {
        InstallConsole(std::move(previous_console_));
        TempDrives::TearDown();
    }
    PackerTable ToolPackers() {
        PackerTable table = BuildDefaultPackers();
        INSTALLPACK(table, 2, tools_dir(), fs());
        return table;
    }
    std::string tools_dir() { return *fs().dos_path_of_host(TOOLS_DIR); }
    // Runs a real tool in c/src (to make archives of what the test put there).
    void make(const std::vector<std::string>& argv) {
        const auto r = RunProgram(argv[0], {argv.begin() + 1, argv.end()}, {}, host("c/src"));
        ASSERT_EQ(r.exit_code, 0) << r.output;
    }

private:
    std::unique_ptr<Console> previous_console_;
};

}  // namespace mrv::test
