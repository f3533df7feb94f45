// The boards' own area lists, as the board programs (or a damaged disk)
// leave them: FLSEARCH.BBS of SuperBBS, FILES.RA of RemoteAccess 1.11,
// FILES.EZY and CONSTANT.EZY of Ezycom, FILEAREA.BBS of WME and RAFMAREA.DAT
// of RAFM, each read whole.
#include <cstdlib>

#include "config/area_table.h"
#include "config/constant_ezy.h"
#include "config/filearea_bbs.h"
#include "config/files_ezy.h"
#include "config/files_ra.h"
#include "config/flsearch_bbs.h"
#include "config/rafmarea_dat.h"
#include "fuzz/support/fuzz_drive.h"
#include "platform/dos_filesystem.h"

namespace {

void ReadAreas(mrv::Result<mrv::BoardAreaFile> (*read)(std::string_view, mrv::DosFileSystem&), const char* path) {
    auto file = read(path, mrv::Dos());
    if (!file) return;
    if (file->areas.size() > mrv::AreaTable::kSlots) std::abort();
    int expected = 1;
    for (const auto& area : file->areas) {
        if (area.number != expected++) std::abort();
        if (area.dir.size() > 67) std::abort();
        if (area.name.size() > 254) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& drive = mrv::fuzz::FuzzDrive::Get();
    drive.put("FLSEARCH.BBS", data, size);
    drive.put("FILES.RA", data, size);
    ReadAreas(mrv::ReadFlSearchBbs, "C:\\FLSEARCH.BBS");
    ReadAreas(mrv::ReadFilesRa, "C:\\FILES.RA");
    drive.put("FILES.EZY", data, size);
    drive.put("FILEAREA.BBS", data, size);
    drive.put("CONSTANT.EZY", data, size);
    ReadAreas(mrv::ReadFilesEzy, "C:\\FILES.EZY");
    ReadAreas(mrv::ReadFileAreaBbs, "C:\\FILEAREA.BBS");
    (void)mrv::ReadEzyMaxAreas("C:\\CONSTANT.EZY", mrv::Dos());
    drive.put("RAFMAREA.DAT", data, size);
    ReadAreas(mrv::ReadRafmAreaDat, "C:\\RAFMAREA.DAT");
    return 0;
}
