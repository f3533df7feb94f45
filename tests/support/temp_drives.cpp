/*
 * Gives each test a private host directory under the system temp directory, with C and D drive
 * folders, and installs a DosFileSystem over them in place of the one there before. TearDown puts
 * the earlier one back and deletes the directory. All the host helpers take paths relative to that
 * directory.
 */
#include "tests/support/temp_drives.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mrv::test {

namespace fs = std::filesystem;

void TempDrives::SetUp() {
    std::string tmpl = (fs::temp_directory_path() / "mrvtest.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the directory. On failure the assertion
    // ends SetUp at once.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ + "/c");
    fs::create_directories(root_ + "/d");
    DriveMap map;
    map.set('C', root_ + "/c");
    map.set('D', root_ + "/d");
    map.add_host_root_as_z_unless_mapped();
    auto dos = std::make_unique<DosFileSystem>(std::move(map));
    // fs_ is a plain pointer into the object now held by the installed slot, so fs() is valid only
    // while that object stays installed.
    fs_ = dos.get();
    previous_ = InstallDos(std::move(dos));
}

void TempDrives::TearDown() {
    InstallDos(std::move(previous_));
    std::error_code ec;
    // Read-only entries inside must not keep the directory from going.
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
}

std::string TempDrives::host(std::string_view relative) const { return root_ + "/" + std::string(relative); }

void TempDrives::write_host(std::string_view relative, std::string_view content) const {
    const fs::path p = host(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TempDrives::read_host(std::string_view relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened reads as an empty string.
    ss << in.rdbuf();
    return ss.str();
}

bool TempDrives::host_exists(std::string_view relative) const {
    std::error_code ec;
    // symlink_status does not follow links, so a link counts as existing even when its target is
    // missing.
    return fs::exists(fs::symlink_status(host(relative), ec));
}

void TempDrives::make_host_dir(std::string_view relative) const { fs::create_directories(host(relative)); }

}  // namespace mrv::test
