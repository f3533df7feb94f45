// The program header of a self-extracting upload (where its program image
// ends), the packer signature behind the image, the ZIP end record and
// central directory of a cut-out ZIP whose offsets are moved back, and the
// identification of a file inside an upload as an inner archive, by content
// and by name.
#include <array>
#include <span>
#include <vector>

#include "checker/archive/archive_ops.h"
#include "checker/archive/cut_out_zip.h"
#include "checker/archive/mz_header.h"
#include "checker/archive/nested_archives.h"
#include "checker/state/run_state.h"
#include "fuzz/support/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& drive = mrv::fuzz::FuzzDrive::Get();
    drive.put("UPLOAD.EXE", data, size);
    drive.put("README.TXT", data, size);
    drive.put("INNER.ARJ", data, size);
    static bool once = [] {
        mrv::Checker() = mrv::CheckerContext{};
        return true;
    }();
    (void)once;
    const std::span<const std::uint8_t> bytes(data, size);
    std::uint32_t cut = size > 0 ? data[0] : 0;
    if (const auto header = mrv::MzHeader::Decode(bytes)) {
        cut = header->ImageEnd();
        const std::uint32_t end = header->ImageEnd();
        if (end < size && size - end >= 8) {
            std::array<std::uint8_t, 8> id{};
            for (std::size_t i = 0; i < id.size(); ++i) id[i] = data[end + i];
            (void)mrv::FindPackerById(id);
        }
    }
    if (const auto end = mrv::ZipEnd::Find(bytes, size)) {
        (void)end->Excess(cut);
        if (end->position >= end->directory_size) {
            std::vector<std::uint8_t> directory(data + (end->position - end->directory_size), data + end->position);
            (void)mrv::RebaseCentralDirectory(directory, cut);
        }
    }
    for (const int verify : {0, 1}) {
        mrv::Checker().config.cfg.VerifyArchive = static_cast<std::uint8_t>(verify);
        (void)mrv::InnerArchiveRow("C:\\README.TXT");
        (void)mrv::InnerArchiveRow("C:\\INNER.ARJ");
        (void)mrv::InnerArchiveRow("C:\\UPLOAD.EXE");
    }
    return 0;
}
