#include "checker/services/not_checked.h"

#include <string>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/run_end.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/log/error_report.h"
#include "common/log/log_file.h"
#include "exec/program_exec.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// Exit codes of a DOS tool personality that did nothing to the archive: the
// Linux tool it needs is missing, or no installed tool reads the format or
// does the operation.
constexpr std::uint16_t kToolMissing = 127;
constexpr std::uint16_t kNoToolForIt = 126;
constexpr std::uint16_t kNotStartedFrom = exec_result::kNotFound;  // 0x200 and up: not found, refused, redirection

constexpr std::string_view kNoSignatures = "the virus scanner has no signatures (run freshclam)";

// The last line the tool wrote, where a personality names what is missing.
std::string HintLine() {
    const auto& lines = Exec().last_output;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const auto start = it->find_first_not_of(" \t\r");
        if (start != std::string::npos) return it->substr(start);
    }
    return {};
}

}  // namespace

void BeginCheck() {
    Checker().run.NotChecked.clear();
    Checker().run.NotCheckedOwnLine = false;
    Checker().run.CheckUnderWay = true;
}

void MarkNotChecked(std::string_view reason) {
    RunState& run = Checker().run;
    if (!run.NotChecked.empty()) return;
    run.NotChecked = reason.empty() ? std::string("unknown reason") : std::string(reason);
    const std::string text = "Not checked: " + run.NotChecked;
    EmitDebugLine("NOT CHECKED : " + run.NotChecked);
    Screen().SetMessie(text);
    // The Eft door takes the file "GOOD" for a passed upload.
    if (EftEnabled(1)) (void)Dos().remove_file("GOOD");
    run.NotCheckedOwnLine = !Log().LineOpen;
    if (!Log().LineOpen) LogFileHead(run.ArcName + run.ArcExt, "");
    LogLine(text);
}

bool IsNotChecked() { return !Checker().run.NotChecked.empty(); }

bool UploadNotChecked() {
    const RunState& run = Checker().run;
    return IsNotChecked() && !run.BadFlag && !run.VirusFlag;
}

void EndCheck() {
    Checker().run.CheckUnderWay = false;
    if (UploadNotChecked()) ++Checker().run.NotCheckedCount;
}

void NoteRunTimeError(std::uint16_t code) {
    if (Checker().run.CheckUnderWay) MarkNotChecked("run-time error " + std::to_string(code));
    LogLine("! Run-time error " + std::to_string(code) + " (" + std::string(RunTimeErrorText(code)) +
            "): the run ends here, nothing after this was checked");
}

bool MarkIfToolFailed(std::string_view what, std::uint16_t code) {
    const std::string name(what);
    const ExecState& exec = Exec();
    if (exec.Cancelled) {
        // The tool was ended because the run was asked to stop: the run
        // cancels as with the cancel key, and the upload stays as it was.
        if (Log().LineOpen) LogLine("Cancelled");
        LogLine("    ! " + name + " was ended: the run was asked to stop");
        CANCELLESC(true);
    }
    if (exec.Stopped) {
        // Ended by a limit on what it may unpack: the limit is the cause.
        MarkNotChecked(exec.StopReason.empty() ? name + " was stopped" : exec.StopReason);
        return true;
    }
    if (exec.StartError != 0 || code >= kNotStartedFrom || code == kToolMissing) {
        MarkNotChecked(name + " could not start");
        if (code == kToolMissing) {
            if (const std::string hint = HintLine(); !hint.empty()) {
                Screen().SetMessie(hint);
                LogLine("    ! " + hint);
            }
        }
        return true;
    }
    // The built-in SCAN names a ClamAV without a signature database; a fresh
    // installation has none until freshclam has run.
    if (const std::string hint = HintLine(); hint.ends_with(kNoSignatures)) {
        MarkNotChecked(kNoSignatures);
        return true;
    }
    if (code == kNoToolForIt) {
        MarkNotChecked(name + ": no installed tool can do this");
        return true;
    }
    if (code > 0xFF) {
        MarkNotChecked(exec.TimedOut ? name + " reached the time limit of " + std::to_string(exec.time_limit_seconds) + " s"
                                     : name + " ended abnormally (signal " + std::to_string(code & 0xFF) + ")");
        return true;
    }
    return false;
}

int ExitCodeWithNotChecked(int code) {
    return code == 0 && Checker().run.NotCheckedCount > 0 ? 3 : code;
}

}  // namespace mrv
