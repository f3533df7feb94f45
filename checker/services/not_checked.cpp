#include "checker/services/not_checked.h"

#include <string>
#include <vector>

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

constexpr std::string_view kNoSignatures = "the virus scanner has no signatures (run freshclam)";

// The last line the tool wrote, where a personality names what is missing.
std::string HintLine(const std::vector<std::string>& lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const auto start = it->find_first_not_of(" \t\r");
        if (start != std::string::npos) return it->substr(start);
    }
    return {};
}

}  // namespace

void BeginCheck() {
    Checker().run.upload.verdict.begin();
}

void MarkNotChecked(std::string_view reason) {
    RunState& run = Checker().run;
    if (!run.upload.verdict.mark_not_checked(reason, !Log().LineOpen)) return;
    const std::string text = "Not checked: " + run.upload.verdict.reason();
    EmitDebugLine("NOT CHECKED : " + run.upload.verdict.reason());
    Screen().SetMessie(text);
    // The Eft door takes the file "GOOD" for a passed upload.
    if (EftEnabled(1)) (void)Dos().remove_file("GOOD");
    if (!Log().LineOpen) LogFileHead(run.upload.name + run.upload.ext, "");
    LogLine(text);
}

bool IsNotChecked() { return Checker().run.upload.verdict.not_checked(); }

bool UploadNotChecked() { return Checker().run.upload.verdict.ends_not_checked(); }

void EndCheck() {
    Checker().run.upload.verdict.end();
    if (UploadNotChecked()) ++Checker().run.NotCheckedCount;
}

void NoteRunTimeError(std::uint16_t code) {
    if (Checker().run.upload.verdict.under_way()) MarkNotChecked("run-time error " + std::to_string(code));
    LogLine("! Run-time error " + std::to_string(code) + " (" + std::string(RunTimeErrorText(code)) +
            "): the run ends here, nothing after this was checked");
}

bool MarkIfToolFailed(std::string_view what, const ExecResult& result) {
    using End = ExecResult::End;
    const std::string name(what);
    if (result.end == End::Cancelled) {
        // The tool was ended because the run was asked to stop: the run
        // cancels as with the cancel key, and the upload stays as it was.
        if (Log().LineOpen) LogLine("Cancelled");
        LogLine("    ! " + name + " was ended: the run was asked to stop");
        CANCELLESC(true);
    }
    if (result.end == End::Stopped) {
        // Ended by a limit on what it may unpack: the limit is the cause.
        MarkNotChecked(result.stop_reason.empty() ? name + " was stopped" : result.stop_reason);
        return true;
    }
    const bool exited = result.end == End::Exited;
    if (!result.ran() || (exited && result.exit_code == kToolMissing)) {
        MarkNotChecked(name + " could not start");
        if (exited) {
            if (const std::string hint = HintLine(result.output); !hint.empty()) {
                Screen().SetMessie(hint);
                LogLine("    ! " + hint);
            }
        }
        return true;
    }
    // The built-in SCAN names a ClamAV without a signature database; a fresh
    // installation has none until freshclam has run.
    if (const std::string hint = HintLine(result.output); hint.ends_with(kNoSignatures)) {
        MarkNotChecked(kNoSignatures);
        return true;
    }
    if (exited && result.exit_code == kNoToolForIt) {
        MarkNotChecked(name + ": no installed tool can do this");
        return true;
    }
    if (result.ended_abnormally()) {
        MarkNotChecked(result.end == End::TimedOut
                           ? name + " reached the time limit of " + std::to_string(Exec().time_limit_seconds) + " s"
                           : name + " ended abnormally (signal " + std::to_string(result.signal & 0xFF) + ")");
        return true;
    }
    return false;
}

int ExitCodeWithNotChecked(int code) {
    return code == 0 && Checker().run.NotCheckedCount > 0 ? 3 : code;
}

}  // namespace mrv
