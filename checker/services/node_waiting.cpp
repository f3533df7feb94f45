#include "checker/services/node_waiting.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "base/string_helpers.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/run_end.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/log/log_file.h"
#include "platform/dos_filesystem.h"
#include "platform/fatal_signals.h"
#include "platform/host_clock.h"
#include "platform/process_info.h"
#include "platform/time_source.h"

namespace mrv {

namespace {

constexpr int kPollMs = 1000;
constexpr int kTakeMadeTries = 50;      // a look at a semaphore lasts milliseconds
constexpr int kTakeMadePauseMs = 10;
constexpr const char* kWaitAbort = "Wait for other node or press [Esc] to abort...";
constexpr const char* kWaitIgnore = "Wait for other node or press [Esc] to ignore...";
constexpr const char* kGoAgain = "Here we go again ! ;)";
constexpr const char* kHolderPrefix = "MORVANTE node ";

bool MultiLineOn() { return Checker().config.cfg.MultiLine != 0; }
bool SemaphoresOn() { return MultiLineOn() && Checker().config.cfg.Semaphores != 0; }

std::string ReadSmallFile(std::string_view path) {
    auto file = LineFile::OpenForRead(path);
    if (!file) return {};
    auto line = file->ReadLine();
    return line ? *line : std::string();
}

// The semaphores this process holds, by their full upper-case DOS path. A
// holder keeps its file open with a lock for as long as it holds it, so a
// file nobody keeps open was left by a node that is gone. A semaphore taken
// again while held only counts up (the check of an upload holds its
// directory's semaphore and reads the directory's lists inside, which take
// it too). Forced: the sysop ended a wait with the cancel key while a live
// node kept the file; this node goes on without a file of its own, and
// leaves the other node's file alone when it is done.
struct HeldSemaphore {
    DosFile file;
    int depth = 1;
    bool forced = false;
};
std::map<std::string, HeldSemaphore>& Held() {
    static std::map<std::string, HeldSemaphore> held;
    return held;
}

std::string Key(std::string_view path) {
    auto abs = Dos().absolute(path);
    return UpperCase(abs ? abs->text() : std::string(path));
}

// The fields of a holder line "MORVANTE node N pid P host H"; nothing for a
// file of another kind (a DOS node's empty file).
struct Holder {
    std::string node, pid, host;
};
std::optional<Holder> ParseHolder(std::string_view text) {
    if (text.rfind(kHolderPrefix, 0) != 0) return std::nullopt;
    const auto pid_at = text.find(" pid ");
    const auto host_at = text.find(" host ");
    if (pid_at == std::string_view::npos || host_at == std::string_view::npos || host_at < pid_at) return std::nullopt;
    const std::size_t node_from = std::char_traits<char>::length(kHolderPrefix);
    Holder h{std::string(text.substr(node_from, pid_at - node_from)), std::string(text.substr(pid_at + 5, host_at - pid_at - 5)),
             std::string(text.substr(host_at + 6))};
    while (!h.host.empty() && (h.host.back() == '\r' || h.host.back() == '\n' || h.host.back() == ' ')) h.host.pop_back();
    return h;
}

// Who holds a semaphore, for the screen and the log.
std::string DescribeHolder(std::string_view text) {
    const auto h = ParseHolder(text);
    if (!h) return "a node that does not name itself (a DOS node)";
    return "node " + h->node + " (process " + h->pid + " on " + h->host + ")";
}

// Seconds since the file was last written; 0 when that cannot be told.
long long AgeSeconds(std::string_view path) {
    const auto packed = Dos().get_file_time(path);
    if (!packed) return 0;
    const long long age =
        static_cast<long long>(ActiveTimeSource().wall_now()) - static_cast<long long>(HostTimeFromPacked(*packed));
    return age > 0 ? age : 0;
}

Status WriteHolder(DosFile& file) {
    const std::string text = SemaphoreHolderText() + "\r\n";
    if (auto seeked = file.seek(0); !seeked) return seeked.error();
    if (auto cut = file.truncate_here(); !cut) return cut;
    auto written = file.write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!written) return written.error();
    // Others may read who holds it; no one may take it while it is held.
    return file.share_lock();
}

// Takes a semaphore file that exists but that no one keeps open: locked
// first, so that of two nodes taking it over only one succeeds, and only
// while the name still leads to it (the old holder may have just deleted
// it, and another node created a new one).
std::optional<DosFile> TakeOver(std::string_view path) {
    auto file = Dos().open(path, OpenMode::ReadWrite);
    if (!file || !file->still_named()) return std::nullopt;
    if (!WriteHolder(*file)) return std::nullopt;
    return std::move(*file);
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
    return kHolderPrefix + std::to_string(Checker().run.NodeNr) + " pid " + std::to_string(CurrentProcessId()) +
           " host " + HostName();
}

SemaphoreState LookAtSemaphore(std::string_view path) {
    SemaphoreState state;
    auto held = Dos().held_open(path);
    if (!held) return state;  // free
    state.exists = true;
    state.holder_text = ReadSmallFile(path);
    state.holder = DescribeHolder(state.holder_text);
    if (*held) {
        state.live = true;
        return state;
    }
    // No one keeps it open. Left by a node of this host that is gone, it is
    // stale at once. Other nodes (DOS nodes, which keep nothing open, and
    // nodes on other machines, whose locks a network file system may not
    // show) get the age limit: a DOS node that still works refreshes nothing,
    // so only an age well beyond the longest check tells it is gone.
    const auto parsed = ParseHolder(state.holder_text);
    if (parsed && parsed->host == HostName()) {
        state.stale = true;
        state.why = "its holder is gone";
        return state;
    }
    if (AgeSeconds(path) >= kStaleSemaphoreSeconds) {
        state.stale = true;
        state.why = "older than " + std::to_string(kStaleSemaphoreSeconds / 60) + " minutes";
    }
    return state;
}

MaybeRunEnd WaitSemaphore(std::string_view path) {
    if (!SemaphoresOn()) return std::nullopt;
    const std::string key = Key(path);
    if (auto it = Held().find(key); it != Held().end()) {
        ++it->second.depth;
        return std::nullopt;
    }
    bool waited = false;
    std::string shown;
    for (;;) {
        // Testing for the file and creating it is one step, so that of two
        // nodes arriving together exactly one holds the semaphore.
        auto file = Dos().create_new(path);
        if (file) {
            if (WriteHolder(*file)) {
                Held()[key] = HeldSemaphore{std::move(*file)};
                break;
            }
            (void)Dos().remove_open_file(*file);
            continue;
        }
        if (file.error() == DosError::SharingViolation) {
            // Made here, but another node looked at it before it was locked:
            // it is this node's as soon as that look is over.
            std::optional<DosFile> taken;
            for (int i = 0; i < kTakeMadeTries && !taken; ++i) {
                taken = TakeOver(path);
                if (!taken) SleepMilliseconds(kTakeMadePauseMs);
            }
            if (taken) {
                Held()[key] = HeldSemaphore{std::move(*taken)};
                break;
            }
            continue;
        }
        if (file.error() != DosError::FileExists) {
            const std::string& dir = Checker().run.upload.dir;
            Screen().SetMessie(dir + " does not exist! Check your BBS config.");
            LogLine("! Error : " + dir + " does not exist ! Check your BBS config.");
            return std::nullopt;
        }
        const SemaphoreState state = LookAtSemaphore(path);
        if (!state.exists) continue;  // released meanwhile: try again at once
        if (state.stale) {
            if (auto taken = TakeOver(path)) {
                LogLine("! " + std::string(path) + " taken over from " + state.holder + ": " + state.why);
                EmitDebugLine("WaitSemaphore : taken over " + std::string(path) + " (" + state.holder_text + ")");
                Held()[key] = HeldSemaphore{std::move(*taken)};
                break;
            }
            continue;  // another node was quicker, or the holder came back
        }
        if (!waited) {
            Screen().SetAction(action::kSearchWait);
            Screen().SetMessie(kWaitIgnore);
            waited = true;
        }
        if (state.holder_text != shown) {
            // The wait shows which node it waits for.
            shown = state.holder_text;
            Screen().ShowStatusLine(std::string(path) + " held by " + state.holder);
            LogLine("  ! Waiting for " + std::string(path) + ", held by " + state.holder);
        }
        // A request to stop (a signal) ends the run; the node that holds the
        // semaphore keeps it.
        if (CancelRequested()) return RunEnd::cancelled(false);
        if (CancelKeyPressed()) {
            // The sysop goes on regardless, as on DOS: a file no one keeps
            // open is taken over, a live node's file is left to it.
            if (auto taken = TakeOver(path)) {
                Held()[key] = HeldSemaphore{std::move(*taken)};
            } else {
                Held()[key] = HeldSemaphore{DosFile(), 1, true};
            }
            LogLine("! " + std::string(path) + " ignored at the sysop's key; it was held by " + state.holder);
            break;
        }
        SleepMilliseconds(kPollMs);
    }
    if (waited) Screen().SetMessie(kGoAgain);
    return std::nullopt;
}

void ReleaseSemaphore(std::string_view path) {
    // Only a semaphore this node holds is deleted, never another node's.
    const auto it = Held().find(Key(path));
    if (it == Held().end()) return;
    if (--it->second.depth > 0) return;
    if (it->second.file.is_open()) {
        // Deleted while still held, so that no other node can take the file
        // over between the unlock and the delete.
        const Status removed = Dos().remove_open_file(it->second.file);
        if (!removed && removed.error() != DosError::FileNotFound) {
            LogLine("! Error : could not remove " + std::string(path));
        }
    }
    Held().erase(it);
}

void ReleaseAllSemaphores() {
    while (!Held().empty()) {
        auto& [key, held] = *Held().begin();
        held.depth = 1;
        const std::string path = key;
        ReleaseSemaphore(path);
    }
}

}  // namespace mrv
