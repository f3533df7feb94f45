#include "checker/run/result_line.h"

#include <vector>

#include "base/cp437.h"
#include "checker/screens/checker_screen.h"
#include "common/files/file_queries.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// Where the file is now: under its present name (after a conversion, the
// new extension), else where a bad or infected one was moved or renamed to,
// else under its old name.
std::string WhereNow(const RunState& run, const ConfigState& config) {
    std::vector<std::string> places = {run.ArcDir + run.ArcName + run.ArcExt};
    if (run.VirusFlag || run.BadFlag) {
        const std::string dir = (run.VirusFlag ? config.cfg.VirDir : config.cfg.BadDir).str();
        places.push_back(dir.empty() ? run.ArcDir + run.ArcName + (run.VirusFlag ? ".VIR" : ".BAD")
                                     : dir + "\\" + run.ArcName + run.ArcExt);
    }
    places.push_back(run.ArcDir + run.ArcName + run.OldExt);
    for (const auto& place : places) {
        if (FileExists(place)) return ShownPath(place);
    }
    return "-";
}

}  // namespace

std::string ShownPath(const std::string& dos_path) {
    if (auto host = Dos().host_path_of(dos_path)) return *host;
    return Cp437ToUtf8(dos_path);
}

std::string VerdictText(const RunState& run) {
    if (run.VirusFlag) return "Found Virus";
    if (run.BadFlag) return "Archive is bad";
    // A virus or a broken archive found before a failure stays the verdict.
    if (!run.NotChecked.empty()) return "Not checked: " + run.NotChecked;
    if (run.PasswordFlag) return "Password protected";
    if (run.NothingForMeFlag) return "Nothing for me";
    return "No problems detected";
}

std::string ResultLine(const std::string& shown_as_found, const RunState& run, const ConfigState& config) {
    std::string line = shown_as_found + ": " + VerdictText(run) + " -> " + WhereNow(run, config);
    // An upload's name is the uploader's text: a line break or an escape
    // sequence in it must not make a second result line or redraw a screen.
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return line;
}

void ReportArchiveResult(const std::string& shown_as_found) {
    Screen().result_line(ResultLine(shown_as_found, Checker().run, Checker().config));
}

}  // namespace mrv
