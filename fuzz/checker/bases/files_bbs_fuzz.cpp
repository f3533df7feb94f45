// FILES.BBS as a board and its sysop leave it: the description of an
// archive is read from it, then its entry is changed for a conversion.
// Then the round trip: the list rewritten with a new description for one
// entry keeps every other line byte for byte, and the lines the checker
// writes fit a DOS line reader (at most 255 characters, the first one an
// entry, the others continuation lines).
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/string_helpers.h"
#include "base/text_lines.h"
#include "checker/bases/files_bbs.h"
#include "checker/drivers/file_driver.h"
#include "checker/state/run_state.h"
#include "fuzz/support/fuzz_drive.h"

namespace {

std::string HostFile(const std::string& name) {
    std::ifstream in(mrv::fuzz::FuzzDrive::Get().root() + "/c/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Require(bool holds) {
    if (!holds) std::abort();
}

// Pre: run state and configuration set for FOO.ARJ, not converted.
void CheckRoundTrip(const std::uint8_t* data, std::size_t size) {
    const auto& drive = mrv::fuzz::FuzzDrive::Get();
    const std::string before(reinterpret_cast<const char*>(data), size);
    drive.put("FILES.BBS", data, size);
    const std::string diz = "FOO.ZIP\r\n" + std::string(300, 'D') + "\r\nsecond\r\n";
    drive.put("MRVDIZ.001", reinterpret_cast<const std::uint8_t*>(diz.data()), diz.size());
    mrv::Checker().run.upload.ext = ".ARJ";
    mrv::Checker().run.upload.converted_archive = false;
    mrv::Checker().config.cfg.PFilesBbsName = "";
    if (!mrv::CHANGE_FBBS1(mrv::Checker().run.upload)) return;
    const std::string after = HostFile("FILES.BBS");

    // The entry's line and the continuation lines under it are the
    // checker's; all before and after stays as it was.
    const auto lines = mrv::WholeLines(before);
    std::size_t match = 0;
    while (match < lines.size() && !mrv::UpperCase(std::string(lines[match].text.substr(0, 7))).starts_with("FOO.ARJ")) {
        ++match;
    }
    std::size_t rest = match < lines.size() ? match + 1 : match;
    while (rest < lines.size()) {
        const auto first = lines[rest].text.find_first_not_of(' ');
        if (first == std::string_view::npos || lines[rest].text[first] != '+') break;
        ++rest;
    }
    const std::size_t head = match < lines.size() ? lines[match].offset : before.size();
    const std::size_t tail = rest < lines.size() ? lines[rest].offset : before.size();
    Require(after.compare(0, head, before, 0, head) == 0);
    Require(after.size() >= head + (before.size() - tail));
    Require(after.compare(after.size() - (before.size() - tail), std::string::npos, before, tail) == 0);

    // What the checker wrote in between: whole lines of at most 255
    // characters, the entry first.
    std::string written = after.substr(head, after.size() - (before.size() - tail) - head);
    if (match == lines.size() && !before.empty() && before.back() != '\n') {
        Require(written.starts_with("\r\n"));
        written.erase(0, 2);
    }
    const auto composed = mrv::WholeLines(written);
    Require(!composed.empty());
    for (std::size_t i = 0; i < composed.size(); ++i) {
        Require(composed[i].raw.ends_with("\r\n"));
        Require(composed[i].text.size() <= mrv::kDosLineMax);
        Require(composed[i].text.find('\r') == std::string_view::npos);
        Require(i == 0 ? composed[i].text.starts_with("FOO.ARJ") : composed[i].text.starts_with(" +"));
    }
}

}  // namespace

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
    run.upload.dir = "C:\\";
    run.upload.name = "FOO";
    run.upload.old_ext = ".ARJ";
    run.upload.ext = ".ARJ";
    mrv::GetDesc();
    run.upload.ext = ".ZIP";
    mrv::CHANGE_FBBS1(mrv::Checker().run.upload);
    CheckRoundTrip(data, size);
    return 0;
}
