#include "checker/archive/unwanted_list.h"

#include <string>

#include "base/string_helpers.h"
#include "checker/screens/checker_screen.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/line_file.h"
#include "common/log/append_file.h"
#include "common/run_error.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// The DOS handles the two lists get: the first free ones.
constexpr int kSysopListHandle = 5, kWorkListHandle = 6;

// Whether the list holds the name as one of its lines (any case).
bool ListHolds(const std::string& list_path, std::string_view name) {
    auto list = LineFile::OpenForRead(list_path);
    if (!list) return false;
    const std::string wanted = UpperCase(name);
    while (!list->eof()) {
        auto line = list->ReadLine();
        if (!line) return false;
        if (UpperCase(*line) == wanted) return true;
    }
    return false;
}

// A list edited by hand may lack the line end after its last line; a name
// appended there would merge with that line and spoil both.
bool EndsOpenLine(const std::string& path) {
    auto file = Dos().open(path, OpenMode::ReadOnly);
    if (!file) return false;
    const auto size = file->size();
    if (!size || *size == 0 || !file->seek(static_cast<std::int64_t>(*size) - 1)) return false;
    std::uint8_t last = 0;
    const auto got = file->read(std::span<std::uint8_t>(&last, 1));
    return got && *got == 1 && last != '\n' && last != '\r';
}

}  // namespace

void CU2tmp() {
    const std::string sysop_list = Checker().config.cfg.UnwantedList.str();
    if (sysop_list.empty()) return;
    auto in = LineFile::OpenForRead(sysop_list);
    EmitDebugLine("CU2tmp Reset-Handle : " + std::to_string(in ? kSysopListHandle : 0));
    if (!in) return;
    const std::string work_list = UnwantedWorkList();
    auto out = LineFile::CreateForWrite(work_list);
    if (!out) {
        Screen().SetMessie("Error while creating tmp-unwanted list");
        return;
    }
    EmitDebugLine("CU2tmp Rewrite-Hand.: " + std::to_string(kWorkListHandle));
    // The first line is taken before the end is tested: an empty list gives
    // one empty line.
    do {
        auto line = in->ReadLine();
        if (!line) RaiseRunTimeError(code_of(line.error()), "CU2tmp " + sysop_list);
        const std::string name = line->substr(0, line->find(' '));
        if (!out->WriteLine(name)) RaiseRunTimeError(101, "CU2tmp " + work_list);
    } while (!in->eof());
}

void ADD2UNW(std::string_view name) {
    ConfigState& config = Checker().config;
    if (!config.cfg.RemoveUnwantedCrc) return;
    EmitDebugLine("ADD2UNW : " + std::string(name));
    Screen().SetMessie("Found unwanted CRC : " + std::string(name));
    const std::string work_list = UnwantedWorkList();
    if (ListHolds(work_list, name)) return;  // already there, from the sysop's list or an earlier find
    if (const std::uint16_t e = AppendToFile(work_list, std::string(name) + "\r\n"); e != 0) {
        EmitDebugLine("ADD2UNW : " + work_list + " DOS error " + std::to_string(e));
    }
    const std::string sysop_list = config.cfg.UnwantedList.str();
    if (!config.cfg.AddCrcNames || sysop_list.empty()) return;
    const std::string line = (EndsOpenLine(sysop_list) ? "\r\n" : "") + std::string(name) + "\r\n";
    if (AppendToFile(sysop_list, line) != 0) config.cfg.AddCrcNames = 0;
}

}  // namespace mrv
