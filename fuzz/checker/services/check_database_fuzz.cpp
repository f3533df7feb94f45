// MV-UAC.DAT, the check database other nodes (and DOS nodes) write: read
// into the known names, then asked about a name.
#include "checker/services/check_database.h"
#include "checker/state/run_state.h"
#include "fuzz/support/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrv::fuzz::FuzzDrive::Get().put("MV-UAC.DAT", data, size);
    mrv::Checker() = mrv::CheckerContext{};
    mrv::RunState& run = mrv::Checker().run;
    run.upload.dir = "C:\\";
    run.upload.name = "FOO";
    run.upload.ext = ".ZIP";
    mrv::GETDAT();
    (void)mrv::CHKDAT();
    return 0;
}
