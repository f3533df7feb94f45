#include "checker/archive/unpack_limits.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "base/string_helpers.h"
#include "checker/services/not_checked.h"
#include "common/debug_hook.h"
#include "exec/program_exec.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

struct Totals {
    UnpackLimits limits;
    // The free space of the temp drive when it held the byte limit down,
    // for the message; empty when the configured limit stands.
    std::optional<std::uint64_t> free_bytes;
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
};

Totals& State() {
    static Totals totals;
    return totals;
}

std::uint64_t Setting(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    if (!v || !IsNumber(v)) return fallback;
    return std::strtoull(v, nullptr, 10);
}

std::string MiB(std::uint64_t bytes) { return std::to_string(bytes >> 20); }

std::string BytesText() {
    const Totals& t = State();
    std::string text = "more than " + MiB(t.limits.bytes) + " MiB unpacked";
    if (t.free_bytes) text += " (the limit set by " + MiB(*t.free_bytes) + " MiB free on the temp drive)";
    return text;
}
std::string EntriesText() { return "more than " + std::to_string(State().limits.entries) + " files unpacked"; }

// The cause when usage on top of the totals passes a limit; empty when not.
std::string Passed(const TreeUsage& usage) {
    const Totals& t = State();
    if (t.entries + usage.entries > t.limits.entries) return EntriesText();
    if (t.bytes + usage.bytes > t.limits.bytes) return BytesText();
    return {};
}

// A look costs a walk of the tree: it is taken at most every 100 ms, and
// never more often than four times the last walk took, so that a tree of
// many files does not keep the checker walking.
constexpr auto kShortestPause = std::chrono::milliseconds(100);

}  // namespace

std::uint64_t FreeSpaceMargin(std::uint64_t total_bytes) { return std::min(kFreeSpaceMargin, total_bytes / 10); }

void BeginUnpackTotals(char temp_drive) {
    Totals& t = State();
    t = Totals{};
    t.limits.bytes = Setting("MRV_UNPACK_MB", kDefaultUnpackMiB) << 20;
    t.limits.entries = Setting("MRV_UNPACK_FILES", kDefaultUnpackEntries);
    t.limits.depth = static_cast<int>(std::min<std::uint64_t>(Setting("MRV_NEST_DEPTH", kDefaultNestDepth), 255));
    if (auto space = Dos().disk_space(temp_drive)) {
        const std::uint64_t margin = FreeSpaceMargin(space->total_bytes);
        const std::uint64_t room = space->free_bytes > margin ? space->free_bytes - margin : 0;
        if (room < t.limits.bytes) {
            t.limits.bytes = room;
            t.free_bytes = space->free_bytes;
        }
    }
}

const UnpackLimits& CurrentUnpackLimits() { return State().limits; }

bool RoomForDeclared(std::uint64_t entries) {
    const Totals& t = State();
    if (t.entries + entries <= t.limits.entries) return true;
    EmitDebugLine("UNPACK : " + std::to_string(entries) + " entries declared");
    MarkNotChecked(EntriesText());
    return false;
}

std::string DepthLimitText() {
    return "archives nested more than " + std::to_string(State().limits.depth) + " levels deep";
}

UnpackWatch::UnpackWatch(std::string dos_dir) : dir_(std::move(dos_dir)) {
    next_look_ = std::chrono::steady_clock::now() + kShortestPause;
    Exec().watch = [this] { return look(); };
}

UnpackWatch::~UnpackWatch() { Exec().watch = nullptr; }

std::string UnpackWatch::look() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_look_) return {};
    const Totals& t = State();
    const std::uint64_t room = t.limits.entries > t.entries ? t.limits.entries - t.entries : 0;
    const TreeUsage usage = Dos().tree_usage(dir_, room);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - now);
    next_look_ = std::chrono::steady_clock::now() + std::max(kShortestPause, took * 4);
    std::string cause = Passed(usage);
    stopped_ = !cause.empty();
    return cause;
}

bool UnpackWatch::settle() {
    Exec().watch = nullptr;
    Totals& t = State();
    const TreeUsage usage = Dos().tree_usage(dir_, t.limits.entries + 1);
    const std::string cause = Passed(usage);
    EmitDebugLine("UNPACKED : " + std::to_string(usage.entries) + " entries, " + std::to_string(usage.bytes) + " bytes");
    t.entries += usage.entries;
    t.bytes += usage.bytes;
    if (stopped_) return false;  // the packer was ended for it, and the cause is marked
    if (cause.empty()) return true;
    MarkNotChecked(cause);
    return false;
}

}  // namespace mrv
