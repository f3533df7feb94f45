// The archive headers the checker reads itself: the signature of every
// built-in row, identification by the first bytes and by a ZIP directory at
// the end (disguised archives, two formats in one file), the ARJ and ZIP
// header walks that look for an authenticity mark, and the program header
// the scan decision looks at, and the volumes of a multiple-volume ARJ.
#include <array>

#include "checker/archive/archive_ops.h"
#include "checker/archive/virus_scan.h"
#include "checker/state/run_state.h"
#include "fuzz/support/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& drive = mrv::fuzz::FuzzDrive::Get();
    drive.put("UPLOAD.ZIP", data, size);
    drive.put("UPLOAD.ARJ", data, size);
    static bool once = [] {
        mrv::Checker() = mrv::CheckerContext{};
        mrv::Checker().config.cfg.VerifyArchive = 1;
        return true;
    }();
    (void)once;
    for (const auto& row : mrv::Checker().config.packers.rows) (void)mrv::VerifyPackId("C:\\UPLOAD.ZIP", row);
    std::array<std::uint8_t, 8> first{};
    for (std::size_t i = 0; i < first.size() && i < size; ++i) first[i] = data[i];
    (void)mrv::FindPackerById(first);
    (void)mrv::ArcSecured("C:\\UPLOAD.ZIP");
    (void)mrv::ArcSecured("C:\\UPLOAD.ARJ");
    (void)mrv::ArcSecured("C:\\UPLOAD.ARJ", "ZIP");
    const mrv::ArchiveContent content = mrv::ReadArchiveContent("C:\\UPLOAD.ZIP");
    (void)mrv::PackerForContent(".ZIP", content, true);
    (void)mrv::PackerForContent(".ARJ", content, false);
    (void)mrv::TwoFormats(content);
    (void)mrv::HasExecutables("C:\\");
    (void)mrv::FurtherArjVolumes("C:\\UPLOAD.ARJ", "C:\\UPLOAD.ARJ");
    return 0;
}
