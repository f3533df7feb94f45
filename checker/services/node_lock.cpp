#include "checker/services/node_lock.h"

#include <optional>

#include "checker/screens/checker_screen.h"
#include "checker/services/run_end.h"
#include "common/debug_hook.h"
#include "platform/dos_file.h"
#include "platform/dos_filesystem.h"
#include "platform/time_source.h"

namespace mrv {

namespace {

constexpr int kPollMs = 250;

// The open lock file; closed only when the process ends.
std::optional<DosFile>& HeldLock() {
    static std::optional<DosFile> held;
    return held;
}

}  // namespace

NodeLockOutcome HoldNodeLock(const std::string& home_dir, std::string_view node_suffix, int node_number) {
    if (HeldLock()) return NodeLockOutcome::Held;
    const std::string path = home_dir + "MRVNODE." + std::string(node_suffix);
    bool told = false;
    for (;;) {
        // Creating (or emptying) the file takes its exclusive lock first:
        // another run's open lock file is never touched.
        auto lock = Dos().create(path);
        if (lock) {
            HeldLock().emplace(std::move(*lock));
            EmitDebugLine("NODE  : " + path);
            return NodeLockOutcome::Held;
        }
        // Denied while another run keeps the file open; denied without one
        // (no rights to the home directory) is a fault, not a wait.
        const bool busy = lock.error() == DosError::SharingViolation ||
                          (lock.error() == DosError::AccessDenied && Dos().held_open(path).value_or(false));
        if (!busy) {
            Screen().write_line("! Could not make " + path + " (" + std::string(describe(lock.error())) + ")");
            return NodeLockOutcome::Failed;
        }
        if (!told) {
            Screen().write_line("Node " + std::to_string(node_number) +
                                " is busy with another check: waiting for it to end.");
            told = true;
        }
        if (EscPressed()) return NodeLockOutcome::Cancelled;
        SleepMilliseconds(kPollMs);
    }
}

}  // namespace mrv
