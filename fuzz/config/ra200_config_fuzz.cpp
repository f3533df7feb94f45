// CONFIG.RA and FILES.RA of RemoteAccess 2.00 as the board (or a damaged
// disk) leaves them: the file base directory, the archivers, and the areas
// read whole, however many there are.
#include <cstdlib>

#include "config/config_ra.h"
#include "config/files_ra200.h"
#include "fuzz/support/fuzz_drive.h"
#include "platform/dos_filesystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& drive = mrv::fuzz::FuzzDrive::Get();
    drive.put("CONFIG.RA", data, size);
    drive.put("FILES.RA", data, size);
    if (auto config = mrv::ReadConfigRa("C:\\CONFIG.RA", mrv::Dos())) {
        if (size < mrv::ConfigRaRecord::kSize || config->FileBasePath.size() > 79) std::abort();
        for (const auto& ext : config->ArchiverExt) {
            if (ext.size() > 4) std::abort();
        }
    }
    if (auto file = mrv::ReadFilesRa200("C:\\FILES.RA", mrv::Dos())) {
        if (file->areas.size() != size / mrv::FilesRa200Record::kSize) std::abort();
        int expected = 1;
        for (const auto& area : file->areas) {
            if (area.number != expected++ || area.name.size() > 40 || area.dir.size() > 63) std::abort();
        }
        if (file->torn_area.has_value() != (size % mrv::FilesRa200Record::kSize != 0)) std::abort();
    }
    return 0;
}
