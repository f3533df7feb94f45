#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/dos_filesystem.h"

namespace mrv::test {

// A fresh host directory with two DOS drives in it: C: on <tmp>/c and D: on
// <tmp>/d, installed as the process's DOS file system for the test and
// removed afterwards. C:\ is the current directory.
class TempDrives : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Host path of a name below the temp directory ("c/FOO.ZIP").
    std::string host(std::string_view relative) const;
    // Writes a host file (creating its directories) with the given content.
    void write_host(std::string_view relative, std::string_view content = "x") const;
    std::string read_host(std::string_view relative) const;
    bool host_exists(std::string_view relative) const;
    void make_host_dir(std::string_view relative) const;

    DosFileSystem& fs() { return *fs_; }

    std::string root_;

private:
    DosFileSystem* fs_ = nullptr;
    std::unique_ptr<DosFileSystem> previous_;
};

}  // namespace mrv::test
