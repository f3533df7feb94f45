#include "checker/run/node_waiting.h"

#include <cstdint>
#include <span>
#include <string>

#include "checker/screens/checker_screen.h"
#include "checker/run/run_end.h"
#include "checker/run/run_state.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/log/log_file.h"
#include "platform/dos_filesystem.h"
#include "platform/process_info.h"

namespace mrv {

namespace {

constexpr int kPollMs = 1000;
// A reader holds a semaphore file for microseconds; 10 s of retries is ample.
constexpr int kReleasePollMs = 20;
constexpr int kReleaseTries = 500;
constexpr const char* kWaitAbort = "Wait for other node or press [Esc] to abort...";
constexpr const char* kGoAgain = "Here we go again ! ;)";

bool MultiLineOn() { return Checker().config.cfg.MultiLine != 0; }
bool SemaphoresOn() { return MultiLineOn() && Checker().config.cfg.Semaphores != 0; }

std::string ReadSmallFile(std::string_view path) {
    auto file = LineFile::OpenForRead(path);
    if (!file) return {};
    auto line = file->ReadLine();
    return line ? *line : std::string();
}

}  // namespace

Result<DosFile> OpenWithRetry(std::string_view path, OpenMode mode) {
    auto file = Dos().open(path, mode);
    if (file || !MultiLineOn()) return file;
    if (file.error() == DosError::TooManyOpenFiles) {
        Screen().SetMessie("Too many files opened! Change CONFIG.SYS !");
        LogText("! ==Too many files opened! Change CONFIG.SYS !==");
        return file;
    }
    if (file.error() != DosError::AccessDenied) return file;
    Screen().SetMessie(kWaitAbort);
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
    if (text.rfind("MORVANTE node ", 0) != 0 || pid_at == std::string_view::npos || host_at == std::string_view::npos) {
        return false;
    }
    if (text.substr(host_at + 6) != HostName()) return false;
    const std::string pid_text(text.substr(pid_at + 5, host_at - pid_at - 5));
    int pid = 0;
    try {
        pid = std::stoi(pid_text);
    } catch (...) {
        return false;
    }
    return !ProcessMayBeAlive(pid);
}

void WaitSemaphore(std::string_view path) {
    if (!SemaphoresOn()) return;
    bool waited = false;
    for (;;) {
        // Testing for the file and creating it is one step, so that of two
        // nodes arriving together exactly one holds the semaphore.
        auto file = Dos().create_new(path);
        if (file) {
            const std::string text = SemaphoreHolderText() + "\r\n";
            (void)file->write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
            file->close();
            break;
        }
        if (file.error() != DosError::FileExists) {
            const std::string& dir = Checker().run.ArcDir;
            Screen().SetMessie(dir + " does not exist! Check your BBS config.");
            LogLine("! Error : " + dir + " does not exist ! Check your BBS config.");
            return;
        }
        const std::string holder = ReadSmallFile(path);
        if (SemaphoreHolderGone(holder)) {
            // Left by a node that died; read again right before the delete
            // so that a node that has just taken it over keeps it.
            if (ReadSmallFile(path) == holder) (void)Dos().remove_file(path);
            continue;
        }
        if (!waited) {
            Screen().SetAction(12);
            Screen().SetMessie("Wait for other node or press [Esc] to ignore...");
            waited = true;
        }
        if (EscPressed()) {
            // The sysop goes on regardless: this node now counts as holder.
            if (auto forced = LineFile::CreateForWrite(path)) (void)forced->WriteLine(SemaphoreHolderText());
            break;
        }
        SleepMilliseconds(kPollMs);
    }
    if (waited) Screen().SetMessie(kGoAgain);
}

void ReleaseSemaphore(std::string_view path) {
    if (!SemaphoresOn()) return;
    // Another node may have the file open for a moment to read its holder;
    // the delete is tried again then, since a semaphore left behind would
    // stop every node.
    for (int tries = 0; tries < kReleaseTries; ++tries) {
        const Status removed = Dos().remove_file(path);
        if (removed || removed.error() != DosError::AccessDenied) return;
        SleepMilliseconds(kReleasePollMs);
    }
    LogLine("! Error : could not remove " + std::string(path));
}

}  // namespace mrv
