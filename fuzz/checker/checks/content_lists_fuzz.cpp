// The sysop's lists the content checks read as text: the hack list (every
// line split into name and flags, and the whole list compared with an
// upload's name) and the unwanted-name list (turned into the per-node
// work list). The first byte of the input picks the list.
#include <string_view>

#include "checker/archive/unwanted_list.h"
#include "checker/checks/hack_list.h"
#include "checker/state/run_state.h"
#include "fuzz/support/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool hack_list = data[0] % 2 == 0;
    ++data;
    --size;
    const auto& drive = mrv::fuzz::FuzzDrive::Get();
    static bool once = [] {
        mrv::Checker() = mrv::CheckerContext{};
        mrv::ConfigState& config = mrv::Checker().config;
        config.HomeDir = "C:\\";
        config.cfg.HackListPath = "C:\\HACK.LST";
        config.cfg.UnwantedList = "C:\\UNWANTED.LST";
        config.cfg.HackFlags[0] = "XX";
        mrv::RunState& run = mrv::Checker().run;
        run.upload.dir = "C:\\";
        run.upload.name = "UPLOAD";
        run.upload.ext = ".ZIP";
        return true;
    }();
    (void)once;
    if (hack_list) {
        drive.put("HACK.LST", data, size);
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        (void)mrv::ParseHackLine(text);
        mrv::Checker().run.upload.verdict.clear_bad();
        (void)mrv::HackListCheck(mrv::Checker().run.upload);
    } else {
        drive.put("UNWANTED.LST", data, size);
        mrv::CU2tmp();
    }
    return 0;
}
