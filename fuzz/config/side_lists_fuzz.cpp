// The side lists a sysop or another program writes: the unwanted-CRC list,
// the dummy-description list, the colour table and the area file. The first
// byte of the input picks the list, the rest is its content.
#include "config/area_table.h"
#include "config/board_files.h"
#include "config/colour_table.h"
#include "config/packer_table.h"
#include "config/side_lists.h"
#include "fuzz/support/fuzz_drive.h"
#include "platform/dos_filesystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t pick = data[0] % 4;
    ++data;
    --size;
    const auto& drive = mrv::fuzz::FuzzDrive::Get();
    switch (pick) {
        case 0: {
            drive.put("MORVANTE.CRC", data, size);
            (void)mrv::ReadCrcFile("C:\\", "MORVANTE");
            const std::string_view text(reinterpret_cast<const char*>(data), size);
            (void)mrv::ParseCrcLine(text);
            break;
        }
        case 1:
            drive.put("DUMMY.LST", data, size);
            (void)mrv::ReadDummyDesc("C:\\DUMMY.LST", "MORVANTE");
            break;
        case 2: {
            drive.put("MORVANTE.CLR", data, size);
            mrv::ColourTable colours;
            mrv::ReadColor(colours, "C:\\", mrv::Dos());
            break;
        }
        default: {
            drive.put("FUZZ.ARE", data, size);
            static const mrv::PackerTable packers = mrv::BuildDefaultPackers();
            mrv::AreaTable table;
            mrv::ReadAreaFile(table, "C:\\FUZZ", packers, mrv::Dos());
            for (int area = 0; area <= 1025; ++area) (void)table.is_checked(area);
            break;
        }
    }
    return 0;
}
