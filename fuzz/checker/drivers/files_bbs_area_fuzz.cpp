// FILES.BBS of an area as /BASE reads it: every line asked whether it names
// a new archive of the area (names written by callers, counters, paths,
// wildcards, option-like names), with MV-UAC.DAT knowing some names.
#include "checker/drivers/files_bbs_area.h"
#include "checker/services/check_database.h"
#include "checker/state/run_state.h"
#include "common/files/line_file.h"
#include "fuzz/support/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& drive = mrv::fuzz::FuzzDrive::Get();
    drive.put("FILES.BBS", data, size);
    static const std::uint8_t kArchive[] = "PK";
    drive.put("FOO.ZIP", kArchive, 2);
    mrv::Checker() = mrv::CheckerContext{};
    mrv::Checker().config.cfg.WriteDizToArchive = 1;
    mrv::RunState& run = mrv::Checker().run;
    run.upload.dir = "C:\\";
    mrv::KnownNames().ClearNames();
    mrv::KnownNames().AddName("FILES.BBS");
    auto list = mrv::LineFile::OpenForRead("C:\\FILES.BBS");
    if (!list) return 0;
    while (!list->eof()) {
        auto line = list->ReadLine();
        if (!line) break;
        (void)mrv::CHK_FRA(*line);
    }
    mrv::KnownNames().ClearNames();
    return 0;
}
