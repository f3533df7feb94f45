#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/dos_filesystem.h"

namespace mrv {

// DOS's find-first / find-next. The first call takes a snapshot of the
// matching entries (see DosFileSystem::find_all for the order and the
// attribute rules), so entries removed or added during a walk do not upset
// it: a removed entry is still reported and then fails where it is used.
class DirSearch {
public:
    // NoMoreFiles when nothing matches, PathNotFound for a missing directory,
    // InvalidDrive for an unmapped drive.
    static Result<DirSearch> First(std::string_view pattern, std::uint8_t attr_mask);
    static Result<DirSearch> First(DosFileSystem& fs, std::string_view pattern, std::uint8_t attr_mask);

    // Pre: the last First or Next succeeded.
    const DosDirEntry& entry() const { return entries_[index_]; }
    // NoMoreFiles after the last entry.
    Status Next();

private:
    explicit DirSearch(std::vector<DosDirEntry> entries) : entries_(std::move(entries)) {}

    std::vector<DosDirEntry> entries_;
    std::size_t index_ = 0;
};

}  // namespace mrv
