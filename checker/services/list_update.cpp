#include "checker/services/list_update.h"

#include <chrono>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/run_end.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/line_file.h"
#include "common/files/read_rest.h"
#include "common/log/log_file.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"
#include "platform/time_source.h"

namespace mrv {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDefaultWaitSeconds = 120;
constexpr int kLockPollMs = 20;         // a list is replaced in milliseconds
constexpr int kQuietWaitMs = 1000;      // waits shorter than this are not worth a message
constexpr int kUnheldTries = 5;         // "access denied" from a lock file no one holds, taken as a race
constexpr const char* kWaitAbort = "Wait for other node or press [Esc] to abort...";
constexpr const char* kGoAgain = "Here we go again ! ;)";

// A wait with a limit that says once, on the screen and in the log, what it
// waits for.
class Wait {
public:
    explicit Wait(std::string what) : what_(std::move(what)), start_(ActiveTimeSource().steady_now()) {}
    ~Wait() {
        if (told_) Screen().SetMessie(kGoAgain);
    }
    // False when the limit has passed or a cancel ended the wait.
    bool again(int pause_ms) {
        const auto waited = ActiveTimeSource().steady_now() - start_;
        if (waited >= std::chrono::seconds(ListWaitSeconds())) {
            LogLine("! " + what_ + ": gave up after " + std::to_string(ListWaitSeconds()) + " s");
            return false;
        }
        if (!told_ && waited >= std::chrono::milliseconds(kQuietWaitMs)) {
            told_ = true;
            Screen().SetMessie(kWaitAbort);
            LogLine("  ! " + what_ + ": waiting up to " + std::to_string(ListWaitSeconds()) + " s");
        }
        if (told_ && EscPressed()) {
            LogLine("! " + what_ + ": the wait was cancelled");
            return false;
        }
        SleepMilliseconds(pause_ms);
        return true;
    }

private:
    std::string what_;
    Clock::time_point start_;
    bool told_ = false;
};

std::string TempListNote() { return Checker().config.HomeDir + "MRVTMP." + Checker().run.NodeSuffix; }

// The directories this run has noted, upper case with their backslash.
std::set<std::string>& NotedDirs() {
    static std::set<std::string> dirs;
    return dirs;
}

// Notes a directory before the first temp list is made in it. The note is
// appended to, never replaced: it is itself no list that needs a temp file.
// It is not committed: a killed run's note is in the host's cache all the
// same, and a temp list that outlives a power cut with its note is only a
// leftover the node's next temp list of that directory writes over.
void NoteTempListDir(const std::string& dir) {
    const std::string key = UpperCase(dir);
    if (NotedDirs().contains(key)) return;
    auto note = Dos().open(TempListNote(), OpenMode::WriteOnly);
    if (!note && note.error() == DosError::FileNotFound) note = Dos().create(TempListNote());
    if (!note) return;
    const std::string line = key + "\r\n";
    if (note->seek(0, SeekFrom::End) &&
        note->write(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()))) {
        NotedDirs().insert(key);
    }
}

Result<DosFile> OpenLock(const std::string& path) {
    auto made = Dos().create_new(path);
    if (made) {
        (void)Dos().set_attributes(path, attr::kHidden | attr::kArchive);
        return made;
    }
    // Made, but opened by another node before it was locked: it is the lock
    // file all the same, to be locked like any.
    if (made.error() != DosError::FileExists && made.error() != DosError::SharingViolation) return made.error();
    return Dos().open(path, OpenMode::ReadWrite);
}

}  // namespace

int ListWaitSeconds() {
    if (const char* v = std::getenv("MRV_LIST_WAIT"); v && IsNumber(v) && std::atoi(v) >= 0) return std::atoi(v);
    return kDefaultWaitSeconds;
}

std::string ListTempName(std::string_view dos_dir) {
    return AddBackslash(std::string(dos_dir)) + "Files." + Checker().run.NodeSuffix;
}

std::optional<ListUpdate> ListUpdate::Begin(std::string_view dos_dir) {
    const std::string dir = AddBackslash(std::string(dos_dir));
    const std::string lock_path = dir + kLockName;
    Wait wait("the lists of " + dir + " are being changed by another node");
    int denied_unheld = 0;
    for (;;) {
        auto lock = OpenLock(lock_path);
        if (lock) {
            ListUpdate update(dir, std::move(*lock));
            // A temp list that a killed run of this node left behind.
            (void)Dos().remove_file(ListTempName(dir));
            return update;
        }
        // A lock given up between the open and the look is no reason to
        // give up: the lock file is looked at again, a few times.
        const bool denied = lock.error() == DosError::AccessDenied;
        const bool held = denied && (Dos().held_open(lock_path).value_or(false) || ++denied_unheld <= kUnheldTries);
        if (!held) {
            LogLine("! Cannot lock the lists of " + dir + " (" + std::string(describe(lock.error())) + ")");
            return std::nullopt;
        }
        if (!wait.again(kLockPollMs)) return std::nullopt;
    }
}

Result<std::string> ListUpdate::read(std::string_view name) const {
    auto file = Dos().open(dir_ + std::string(name), OpenMode::ReadOnly);
    if (!file) return file.error();
    std::string bytes;
    if (Status read = ReadRest(*file, bytes); !read) return read.error();
    return bytes;
}

void RemoveTempListsLeftBehind() {
    const std::string note = TempListNote();
    if (!Dos().get_attributes(note)) return;
    if (auto file = LineFile::OpenForRead(note)) {
        while (!file->eof()) {
            const auto dir = file->ReadWholeLine();
            if (!dir) break;
            // Only a directory's own temp name is ever removed: a line is
            // taken for a directory, never for a file name or a pattern.
            if (dir->empty() || dir->back() != '\\' || dir->find_first_of("*?") != std::string::npos) continue;
            const std::string temp = ListTempName(*dir);
            if (Dos().get_attributes(temp) && Dos().remove_file(temp)) {
                LogLine("! " + temp + " was left by a run that ended early: removed");
            }
        }
    }
    RemoveTempListNote();
}

void RemoveTempListNote() {
    (void)Dos().remove_file(TempListNote());
    NotedDirs().clear();
}

Status ListUpdate::replace(std::string_view name, std::string_view bytes, std::optional<std::uint32_t> time) {
    const std::string list = dir_ + std::string(name);
    const std::string temp = ListTempName(dir_);
    NoteTempListDir(dir_);
    {
        auto out = Dos().create(temp);
        if (!out) return out.error();
        auto put = out->write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (!put || *put != bytes.size()) {
            out->close();
            (void)Dos().remove_file(temp);
            return put ? Status(DosError::WriteFault) : Status(put.error());
        }
        if (time) (void)out->set_time(*time);
        if (const Status committed = out->commit(); !committed) {
            out->close();
            (void)Dos().remove_file(temp);
            return committed;
        }
    }
    Wait wait(list + " is open in another program");
    for (;;) {
        const Status replaced = Dos().replace(temp, list);
        if (replaced) break;
        // Only a reader's lock is worth waiting for; a read-only list or a
        // missing directory stays as it is.
        const bool held = replaced.error() == DosError::AccessDenied && Dos().held_open(list).value_or(false);
        if (!held || !wait.again(kListRetryMs)) {
            (void)Dos().remove_file(temp);
            return replaced;
        }
    }
    (void)Dos().flush_dir(dir_);
    EmitDebugLine("ListUpdate : " + list + " replaced");
    return Ok();
}

}  // namespace mrv
