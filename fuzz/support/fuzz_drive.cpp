/*
 * Gives every fuzz target one process-wide C: drive over a fresh host directory. The first Get
 * builds it, maps C: to its c subdirectory, installs it as the DOS file system and removes it at
 * exit. put and remove then change host files under that subdirectory, which the code under test
 * sees as C:\<name>.
 */
#include "fuzz/support/fuzz_drive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/dos_filesystem.h"
#include "platform/drive_map.h"

namespace mrv::fuzz {

namespace fs = std::filesystem;

FuzzDrive& FuzzDrive::Get() {
    static FuzzDrive drive;
    return drive;
}

FuzzDrive::FuzzDrive() {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / "mrvfuzz.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    root_ = tmpl;
    fs::create_directories(root_ + "/c");
    DriveMap map;
    map.set('C', root_ + "/c");
    map.add_host_root_as_z_unless_mapped();
    (void)InstallDos(std::make_unique<DosFileSystem>(std::move(map)));
    // The directory goes when the run ends, however it ends.
    static const std::string to_remove = root_;
    // atexit takes a plain function, so the lambda cannot capture root_; it reads the path from a
    // function-local static instead.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(to_remove, ec);
    });
}

void FuzzDrive::put(std::string_view name, const std::uint8_t* data, std::size_t size) const {
    std::ofstream out(root_ + "/c/" + std::string(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void FuzzDrive::remove(std::string_view name) const {
    std::error_code ec;
    fs::remove(root_ + "/c/" + std::string(name), ec);
}

}  // namespace mrv::fuzz
