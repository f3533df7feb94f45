#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace mrv {

// Limits against hostile archives. An upload may unpack, over all its levels
// together, at most so many bytes and so many entries (files and
// directories), and archives inside it are opened at most so many levels
// deep. An upload that passes a limit is not checked: the packer that
// passed it is ended at once, and nothing it left stays.
// The settings, from the environment when set: MRV_UNPACK_MB (MiB, default
// 4096), MRV_UNPACK_FILES (default 100000), MRV_NEST_DEPTH (default 16). The
// byte limit is further held below the temp drive's free space, as it was
// when the upload's check began, less a margin that scales with the drive
// (FreeSpaceMargin), so that a small RAM disk still takes small uploads.
constexpr std::uint64_t kDefaultUnpackMiB = 4096;
constexpr std::uint64_t kDefaultUnpackEntries = 100000;
constexpr int kDefaultNestDepth = 16;
constexpr std::uint64_t kFreeSpaceMargin = 256ull << 20;

// The room kept free on a temp drive of total_bytes: kFreeSpaceMargin, or a
// tenth of the drive when that is less.
std::uint64_t FreeSpaceMargin(std::uint64_t total_bytes);

struct UnpackLimits {
    std::uint64_t bytes = kDefaultUnpackMiB << 20;  // for this upload
    std::uint64_t entries = kDefaultUnpackEntries;
    int depth = kDefaultNestDepth;
};

// Starts the totals of a new upload, with the limits as they stand now
// (temp_drive is the drive letter the upload unpacks on).
void BeginUnpackTotals(char temp_drive);
const UnpackLimits& CurrentUnpackLimits();

// Whether the upload may still unpack an archive whose directory declares
// so many entries; when not, it is marked not checked.
bool RoomForDeclared(std::uint64_t entries);

// The cause of a limit passed, as the log line says it.
std::string DepthLimitText();

// Watches one unpack into a directory (a full DOS path, empty on entry)
// while its packer runs: what it has written is measured now and then, and
// the packer is ended as soon as the upload's totals would pass a limit.
// Only one watch runs at a time.
class UnpackWatch {
public:
    explicit UnpackWatch(std::string dos_dir);
    ~UnpackWatch();
    UnpackWatch(const UnpackWatch&) = delete;
    UnpackWatch& operator=(const UnpackWatch&) = delete;

    // After the packer ended: what it left is measured once more and added
    // to the upload's totals. False when a limit is passed; the upload is
    // then marked not checked (when nothing else was the cause already).
    bool settle();

private:
    // The limit the unpack has passed, empty while it keeps within them.
    std::string look();

    std::string dir_;
    std::chrono::steady_clock::time_point next_look_;
    std::chrono::milliseconds pause_{0};
    bool stopped_ = false;  // look ended the packer
};

}  // namespace mrv
