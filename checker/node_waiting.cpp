/*
 * With MultiLine on, opens and deletes that fail with access denied are retried once a second
 * until they work or Esc is pressed, with the wait shown on screen. With Semaphores on as well,
 * WaitSemaphore waits while a semaphore file exists and its text does not name a dead process of
 * this host, then writes this node's holder text into it; ReleaseSemaphore deletes it. The holder
 * text format written by SemaphoreHolderText is the one SemaphoreHolderGone parses.
 */
#include "checker/node_waiting.h"

#include <string>

#include "checker/checker_screen.h"
#include "checker/run_end.h"
#include "checker/run_state.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/log/log_file.h"
#include "platform/dos_filesystem.h"
#include "platform/process_info.h"

namespace mrv {

namespace {

constexpr int kPollMs = 1000;
constexpr const char* kWaitAbort = "Wait for other node or press [Esc] to abort...";
constexpr const char* kGoAgain = "Here we go again ! ;)";

bool MultiLineOn() { return Checker().config.cfg.MultiLine != 0; }
bool SemaphoresOn() { return MultiLineOn() && Checker().config.cfg.Semaphores != 0; }

std::string ReadSmallFile(std::string_view path) {
    auto file = LineFile::OpenForRead(path);
    // An unopenable or empty file gives an empty string, which SemaphoreHolderGone counts as a
    // holder that may still be alive.
    if (!file) return {};
    auto line = file->ReadLine();
    return line ? *line : std::string();
}

}  // namespace

Result<DosFile> OpenWithRetry(std::string_view path, OpenMode mode) {
    auto file = Dos().open(path, mode);
    // Without MultiLine a failure is returned at once, with no message and no retry.
    if (file || !MultiLineOn()) return file;
    // Too many open files is reported on screen and in the log but not retried.
    if (file.error() == DosError::TooManyOpenFiles) {
        Screen().SetMessie("Too many files opened! Change CONFIG.SYS !");
        LogText("! ==Too many files opened! Change CONFIG.SYS !==");
        return file;
    }
    if (file.error() != DosError::AccessDenied) return file;
    Screen().SetMessie(kWaitAbort);
    // No limit on tries: only success or Esc ends the loop, and after Esc the last failed result
    // is returned.
    for (;;) {
        SleepMilliseconds(kPollMs);
        file = Dos().open(path, mode);
        if (file || EscPressed()) break;
    }
    Screen().SetMessie(kGoAgain);
    return file;
}

Status DeleteWithRetry(std::string_view path) {
    Status deleted = Dos().remove_file(path);
    // Only access denied is waited out; any other error returns at once.
    if (deleted || !MultiLineOn() || deleted.error() != DosError::AccessDenied) return deleted;
    Screen().SetMessie(kWaitAbort);
    for (;;) {
        SleepMilliseconds(kPollMs);
        deleted = Dos().remove_file(path);
        if (deleted || EscPressed()) break;
    }
    Screen().SetMessie(kGoAgain);
    return deleted;
}

std::string SemaphoreHolderText() {
    return "MORVANTE node " + std::to_string(Checker().run.NodeNr) + " pid " + std::to_string(CurrentProcessId()) +
           " host " + HostName();
}

bool SemaphoreHolderGone(std::string_view text) {
    // "MORVANTE node N pid P host H"; an empty file (a DOS node's) tells
    // nothing, and neither does a process on another machine.
    const auto pid_at = text.find(" pid ");
    const auto host_at = text.find(" host ");
    // Text without the prefix or either marker is taken as a live holder.
    if (text.rfind("MORVANTE node ", 0) != 0 || pid_at == std::string_view::npos || host_at == std::string_view::npos) {
        return false;
    }
    // For "MORVANTE node 2 pid 4711 host bbs", host_at + 6 skips " host " to give "bbs", and
    // pid_at + 5 up to host_at gives "4711".
    if (text.substr(host_at + 6) != HostName()) return false;
    const std::string pid_text(text.substr(pid_at + 5, host_at - pid_at - 5));
    int pid = 0;
    try {
        // A non-numeric or out-of-range pid throws; the catch treats the holder as alive.
        pid = std::stoi(pid_text);
    } catch (...) {
        return false;
    }
    return !ProcessMayBeAlive(pid);
}

void WaitSemaphore(std::string_view path) {
    if (!SemaphoresOn()) return;
    // Waits only while the file exists and its holder may be alive; Esc leaves the loop with the
    // file still in place.
    if (FileExists(path) && !SemaphoreHolderGone(ReadSmallFile(path))) {
        Screen().SetAction(12);
        Screen().SetMessie("Wait for other node or press [Esc] to ignore...");
        while (FileExists(path) && !SemaphoreHolderGone(ReadSmallFile(path))) {
            if (EscPressed()) break;
            SleepMilliseconds(kPollMs);
        }
        Screen().SetMessie(kGoAgain);
    }
    // The file is written with this node's holder text whichever way the wait ended.
    auto file = LineFile::CreateForWrite(path);
    // Any failure to create or write is reported as the archive directory not existing.
    if (file && file->WriteLine(SemaphoreHolderText())) return;
    const std::string& dir = Checker().run.ArcDir;
    Screen().SetMessie(dir + " does not exist! Check your BBS config.");
    LogLine("! Error : " + dir + " does not exist ! Check your BBS config.");
}

void ReleaseSemaphore(std::string_view path) {
    // The delete's result is ignored.
    if (!SemaphoresOn()) return;
    (void)Dos().remove_file(path);
}

}  // namespace mrv
