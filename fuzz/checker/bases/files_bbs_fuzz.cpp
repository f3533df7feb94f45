// FILES.BBS as a board and its sysop leave it: the description of an
// archive is read from it, then its entry is changed for a conversion.
#include "checker/bases/files_bbs.h"
#include "checker/run/file_driver.h"
#include "checker/run/run_state.h"
#include "fuzz/support/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& drive = mrv::fuzz::FuzzDrive::Get();
    drive.put("FILES.BBS", data, size);
    drive.remove("FILES.BAK");
    mrv::Checker() = mrv::CheckerContext{};
    mrv::ConfigState& config = mrv::Checker().config;
    config.HomeDir = "C:\\";
    config.cfg.BaseFlags = mrv::base_flag::UpdateBase | mrv::base_flag::BackupFilesBbs;
    config.CvtPack = config.packers.rows[2];  // ZIP
    mrv::RunState& run = mrv::Checker().run;
    run.RunMode = mrv::WildCard;
    run.NodeSuffix = "001";
    run.ArcDir = "C:\\";
    run.ArcName = "FOO";
    run.OldExt = ".ARJ";
    run.ArcExt = ".ARJ";
    mrv::GetDesc();
    run.ArcExt = ".ZIP";
    mrv::CHANGE_FBBS1();
    return 0;
}
