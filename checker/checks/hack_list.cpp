/*
 * Matches an upload's base name against the sysop's hack list file and disposes of a listed upload
 * as bad when its flags are refused. ParseHackLine splits each line. HackListCheck reads until the
 * first line whose name matches, logs the reason, and then asks HackFlagRejected whether that
 * line's flags refuse the upload. A refused upload is judged bad, passed to P_B_ARC and counted in
 * ProcessedCount.
 */
#include "checker/checks/hack_list.h"

#include "base/string_helpers.h"
#include "checker/checks/dispositions.h"
#include "checker/screens/checker_screen.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/line_file.h"
#include "common/log/log_file.h"
#include "common/run_error.h"

namespace mrv {

namespace {
constexpr std::size_t kReasonWidth = 20;  // the reason is written behind dots filling up to this width
}

std::optional<HackLine> ParseHackLine(std::string_view line) {
    if (!line.empty() && line.front() == ';') return std::nullopt;
    HackLine parsed;
    const auto comma = line.find(',');
    // With no comma, substr(0, npos) takes the whole line as the name. An empty line is not a
    // comment: it parses to an empty name.
    parsed.name = UpperCase(line.substr(0, comma));
    if (comma != std::string_view::npos) {
        const std::string_view rest = line.substr(comma + 1);
        const auto second = rest.find(',');
        // For "cool,text,A1", rest is "text,A1" and the flags become "A1". For "cool,A1" there is
        // no second comma, so the whole rest, "A1", is the flags.
        parsed.flags = UpperCase(second == std::string_view::npos ? rest : rest.substr(second + 1));
    }
    return parsed;
}

bool HackFlagRejected(std::string_view flags) {
    // An empty flags field refuses, so a line holding a bare name always rejects the upload.
    if (flags.empty()) return true;
    for (const auto& flag : Checker().config.cfg.HackFlags) {
        if (flag.view() == flags) return true;
    }
    return false;
}

bool HackListCheck(Upload& upload) {
    const std::string path = Checker().config.cfg.HackListPath.str();
    if (path.empty()) return false;
    auto list = LineFile::OpenForRead(path);
    if (!list) {
        Screen().SetMessie("Error opening HACKLIST!");
        LogLine("! =Error opening HACKLIST=");
        return false;
    }
    Screen().SetMessie("Comparing with HACKLIST...");
    const std::string wanted = UpperCase(upload.name);
    HackLine last;
    bool listed = false;
    // The loop stops at the first match, so last holds the matching line. Without a match, last
    // holds the final non-comment line read.
    while (!listed && !list->eof()) {
        auto line = list->ReadLine();
        // A failed read does not end the loop quietly: it raises a run-time error naming the
        // list's path.
        if (!line) RaiseRunTimeError(code_of(line.error()), "HackListCheck " + path);
        if (auto parsed = ParseHackLine(*line)) {
            last = std::move(*parsed);
            listed = last.name == wanted;
        }
    }
    list->close();
    // When nothing matched, this shows the last non-comment line read, or empty fields.
    EmitDebugLine("HackList = " + last.name + " [" + last.flags + "]");
    if (!listed) return false;

    LogFileHead(upload.name + upload.ext, "");
    const std::string reason = last.flags.empty() ? std::string("in HackList") : "in HackList [" + last.flags + "]";
    Screen().SetMessie("file listed " + reason);
    // "in HackList" has 11 characters, so 9 dots precede it. A reason of 20 characters or more
    // gets no dots.
    LogLine(std::string(reason.size() < kReasonWidth ? kReasonWidth - reason.size() : 0, '.') + reason);
    // A listed upload whose flags are not refused is logged, yet the result is false and the
    // upload goes on to later checks.
    if (!HackFlagRejected(last.flags)) return false;
    upload.verdict.judge_bad();
    P_B_ARC(upload);
    ++Checker().run.ProcessedCount;
    return true;
}

}  // namespace mrv
