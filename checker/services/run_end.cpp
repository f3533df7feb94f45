/*
 * Ends a run in layers that each hand on to the next: CANCELLESC logs the cancel and calls ENDE
 * when total or ENDELOG otherwise, ENDE clears the temp work directory, restores drive, attributes
 * and time stamp and then calls ENDELOG, and ENDELOG does the common end. ENDELOG first runs the
 * put-right calls gathered by CallAtRunEnd, removes work files and semaphores, writes the summary,
 * then picks the exit code and terminates. end_the_run maps a RunEnd onto these entry points. The
 * key helpers read the console and the cancel signal.
 */
#include "checker/services/run_end.h"

#include <algorithm>
#include <string>
#include <vector>

#include "checker/screens/checker_screen.h"
#include "checker/services/check_database.h"
#include "checker/services/list_update.h"
#include "checker/services/node_waiting.h"
#include "checker/services/not_checked.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/wild_delete.h"
#include "common/log/error_report.h"
#include "common/log/log_file.h"
#include "common/log_text.h"
#include "platform/console.h"
#include "platform/dos_filesystem.h"
#include "platform/fatal_signals.h"
#include "platform/host_clock.h"
#include "platform/pc_hardware.h"
#include "platform/time_source.h"

namespace mrv {

namespace {
constexpr int kEscKey = 27;
constexpr int kMinusKey = 45;  // also the second code of Alt+X

// A function-local static, built on first use and kept for the whole process, so CallAtRunEnd may
// register before anything else has run.
std::vector<void (*)()>& AtRunEnd() {
    static std::vector<void (*)()> calls;
    return calls;
}
}  // namespace

void CallAtRunEnd(void (*put_right)()) {
    auto& calls = AtRunEnd();
    // A pointer already present is not added again; the order of first registration is the order
    // of the calls.
    if (std::find(calls.begin(), calls.end(), put_right) == calls.end()) calls.push_back(put_right);
}

void ENDELOG(int code) {
    EmitDebugLine("ENDELOG");
    RunState& run = Checker().run;
    const ConfigState& config = Checker().config;
    // These run before the work files and semaphores below go, so a put-right step can still use
    // them.
    for (auto* put_right : AtRunEnd()) put_right();  // a stage a cancelled check left never reaches the upload
    (void)Dos().remove_file(DizWorkFile());
    (void)Dos().remove_file(PreparedDizFile());
    (void)Dos().remove_file(UnwantedWorkList());
    RemoveTempListNote();
    ReleaseSemaphore(config.HomeDir + "MRVDO.DIZ");
    if (!run.upload.dir.empty()) ReleaseSemaphore(run.upload.dir + "MRVDO.DIR");  // never one of the current directory
    ReleaseAllSemaphores();

    LogClosedOutput();
    const DosDateTime now = LocalNow();
    // The summary lines go to the log here and again to leave_with_summary below.
    std::vector<std::string> summary = {"\xFE " + std::to_string(run.ProcessedCount) + " Files found and processed."};
    // Archives inside the uploads are counted apart from the uploads.
    if (run.InnerArchiveCount > 0) {
        summary.push_back("\xFE " + std::to_string(run.InnerArchiveCount) + " archives inside them checked.");
    }
    if (run.NotCheckedCount > 0) summary.push_back("! " + std::to_string(run.NotCheckedCount) + " Files not checked.");
    if (run.NotPutAwayCount > 0) {
        summary.push_back("! " + std::to_string(run.NotPutAwayCount) + " bad or infected Files could not be put away.");
    }
    for (const auto& line : summary) LogLine(line);
    LogLine("\xFE " + DateText(now) + " " + TimeText(now) + " Completed the session.");

    // An archive set aside under the node's name goes back to its own name.
    if (!run.upload.name.empty()) {
        // With name "FOO", ext ".ZIP" and NodeSuffix "N2", "FOO.N2" is renamed back to "FOO.ZIP";
        // if that rename fails, the set-aside copy is deleted.
        const std::string set_aside = run.upload.dir + run.upload.name + "." + run.NodeSuffix;
        if (FileExists(set_aside) && !Dos().rename(set_aside, run.upload.dir + run.upload.name + run.upload.ext)) {
            (void)Dos().remove_file(set_aside);
        }
    }
    ShowCursor();
    Screen().show_end_screen(ShownArchiveOf(run));

    // Code 0 with two uploads not checked gives 3; a refused upload in a single-file mode then
    // gives 1; an upload not put away turns only a 0 into 1, so a 3 stays 3.
    int exit_code = ExitCodeWithNotChecked(code);
    if (run.upload.verdict.refused() && (run.RunMode == OneFile || run.RunMode == OneFileA)) exit_code = 1;
    // A refused upload that stays within the callers' reach is no verdict
    // carried out, in any run mode.
    if (run.NotPutAwayCount > 0 && exit_code == 0) exit_code = 1;
    // This path ends through the countdown and never reaches leave_with_summary.
    if (run.upload.verdict.infected() && config.cfg.BootOnVirus) {
        Screen().write_text("New cards, new luck.... bye! =[ ");
        RestartComputer(exit_code);
    }
    Screen().leave_with_summary(summary);
    Terminate(exit_code);
}

void ENDE(int code) {
    EmitDebugLine("ENDE : Aufr\x84umen");
    Screen().SetAction(action::kCleanTempDir);
    RunState& run = Checker().run;
    const ConfigState& config = Checker().config;
    // Only the first character of TmpDrive is used: "D:\TMP" gives "D:".
    const std::string drive = config.cfg.TmpDrive.str().substr(0, 1) + ":";
    SelectDrive(drive[0]);
    (void)Dos().change_dir(drive + "\\");
    const std::string work = drive + run.TmpDirName;
    if (DirExists(work)) {
        ClearAttrTree(work);
        WILDDEL(work + "\\*.*");
        (void)Dos().remove_tree(work);  // also what no DOS search shows
    }
    if (!run.StartDrive.empty()) {
        SelectDrive(run.StartDrive[0]);
        (void)Dos().change_dir(run.StartDrive + run.StartDir);
    }
    // In OneFile mode the attributes of MV-UAC.DAT are left as they are.
    if (run.RunMode != OneFile && !run.upload.dir.empty()) {
        (void)Dos().set_attributes(run.upload.dir + "MV-UAC.DAT", config.cfg.DatAttr);
    }
    // The archive gets back the time stamp it had before the check; if the open fails, the time is
    // left as it is.
    if (run.upload.old_time && !run.upload.name.empty()) {
        if (auto archive = Dos().open(run.upload.dir + run.upload.name + run.upload.ext, OpenMode::ReadWrite)) {
            (void)archive->set_time(*run.upload.old_time);
        }
    }
    ENDELOG(code);
}

void CANCELLESC(bool total) {
    EmitDebugLine(total ? "CANCELLESC TOTAL" : "CANCELLESC NOT TOTAL");
    RunState& run = Checker().run;
    // The upload under way is taken off the processed count the summary reports; the count never
    // goes below zero.
    if (run.ProcessedCount > 0) --run.ProcessedCount;
    Screen().SetMessie("! ================= CANCELLED! ================= !");
    LogLine("");
    LogLine("! ===================== CANCELLED! ==================== !");
    if (const int sig = CancelSignal(); sig != 0) LogLine("! Asked to stop by " + CancelSignalName(sig));
    MarkDatStale();
    if (total) ENDE(1);
    ENDELOG(1);
}

void end_the_run(const RunEnd& end) {
    // The first three cases call functions declared never to return, so none runs on into the next
    // case.
    switch (end.kind) {
        case RunEnd::Kind::finished:
            ENDELOG(end.code);
        case RunEnd::Kind::cancelled:
            CANCELLESC(false);
        case RunEnd::Kind::cancelled_total:
            CANCELLESC(true);
        case RunEnd::Kind::without_summary:
            Terminate(end.code);
    }
    Terminate(end.code);
}

bool CancelKeyPressed() {
    const auto key = ActiveConsole().poll_key();
    // A key read that is neither Esc (27) nor "-" (45) is consumed all the same and does not
    // count.
    return key && (*key == kEscKey || *key == kMinusKey);
}

bool EscPressed() {
    // The key is read before the test, because a short-circuit on CancelRequested would leave it
    // waiting.
    const bool key = CancelKeyPressed();  // read in any case
    return CancelRequested() || key;
}

void RestartComputer(int code) {
    // Five rounds of 1000 ms give a countdown of about five seconds before Terminate.
    for (int i = 0; i < 5; ++i) {
        Screen().write_text("\b#>");
        ActiveConsole().bell();
        SleepMilliseconds(1000);
    }
    Terminate(code);
}

}  // namespace mrv
