// An area's RemoteAccess 2.00 file database as another program (or a crash,
// or a damaged disk) leaves it: FDB1.IDX, FDB1.HDR and FDB1.TXT made of one
// input (two 16-bit lengths, then the IDX bytes, the HDR bytes, and the rest
// as the TXT). The new-file walk reads the listing and every description;
// then an upload is entered as a single-file run enters it.
#include <cstdlib>

#include "checker/bases/ra200_file_base.h"
#include "checker/bases/upd_last_file_desc.h"
#include "checker/state/run_state.h"
#include "config/cfg_record.h"
#include "fuzz/support/fuzz_drive.h"
#include "platform/dos_filesystem.h"

namespace {

void Put(const char* name, const std::uint8_t* data, std::size_t size) {
    mrv::fuzz::FuzzDrive::Get().put(name, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& drive = mrv::fuzz::FuzzDrive::Get();
    static const bool dirs = [] {
        for (const char* dir : {"C:\\IDX", "C:\\HDR", "C:\\TXT"}) (void)mrv::Dos().make_dir(dir);
        return true;
    }();
    (void)dirs;
    if (size < 4) return 0;
    const std::size_t idx_size = std::min<std::size_t>(data[0] | (data[1] << 8), size - 4);
    const std::size_t hdr_size = std::min<std::size_t>(data[2] | (data[3] << 8), size - 4 - idx_size);
    const std::uint8_t* p = data + 4;
    Put("IDX/FDB1.IDX", p, idx_size);
    Put("HDR/FDB1.HDR", p + idx_size, hdr_size);
    Put("TXT/FDB1.TXT", p + idx_size + hdr_size, size - 4 - idx_size - hdr_size);
    static const std::uint8_t kArchive[] = "PK\x05\x06";
    drive.put("FOO.ZIP", kArchive, 4);

    const mrv::FdbPaths paths = mrv::FdbPathsOf("C:\\", 1);
    mrv::FdbOpenError failed;
    if (auto files = mrv::OpenFdbFiles(paths, mrv::FdbAccess::Read, failed)) {
        for (mrv::FdbListing listing = mrv::ReadFdbListing(*files);;
             listing = mrv::ReadFdbListing(*files, listing.next)) {
            if (!listing.damage.empty() && !listing.entries.empty()) std::abort();
            for (const auto& entry : listing.entries) {
                if (entry.name.size() > 12 || entry.record >= listing.next) std::abort();
                for (const int fill : {0, 45}) {
                    const auto lines =
                        mrv::ReadFdbDescription(files->txt, entry.desc, static_cast<std::uint8_t>(fill), 70);
                    if (lines.size() > 20) std::abort();
                    for (const auto& line : lines) {
                        if (line.size() > 70) std::abort();
                    }
                }
            }
            if (!listing.more) break;
        }
    }

    mrv::Checker() = mrv::CheckerContext{};
    mrv::ConfigState& config = mrv::Checker().config;
    config.cfg.BaseMode = mrv::base_mode::Ra200;
    config.cfg.BaseFlags = mrv::base_flag::UpdateBase;
    config.cfg.DizFillSpaces = data[0] & 1 ? 45 : 0;
    config.BbsDir = config.FdbDir = config.HomeDir = "C:\\";
    config.CvtPack.Extension = "ARJ";
    mrv::RunState& run = mrv::Checker().run;
    run.upload.dir = "C:\\";
    run.upload.name = "FOO";
    run.upload.ext = run.upload.old_ext = ".ZIP";
    run.upload.converted_archive = (data[1] & 1) != 0;
    mrv::SetRa200Area("C:\\", 1);
    (void)mrv::UpdLastFileDesc(mrv::Checker().run.upload);
    return 0;
}
