/*
 * Serves find-first and find-next from one snapshot vector. First fills the vector through
 * DosFileSystem::find_all, and Next only moves an index through it.
 */
#include "platform/dir_search.h"

namespace mrv {

Result<DirSearch> DirSearch::First(std::string_view pattern, std::uint8_t attr_mask) {
    return First(Dos(), pattern, attr_mask);
}

Result<DirSearch> DirSearch::First(DosFileSystem& fs, std::string_view pattern, std::uint8_t attr_mask) {
    auto entries = fs.find_all(pattern, attr_mask);
    if (!entries) return entries.error();
    return DirSearch(std::move(*entries));
}

Status DirSearch::Next() {
    if (index_ + 1 >= entries_.size()) {
        // On NoMoreFiles the index stays on the last entry (0 when the snapshot is empty) instead
        // of moving past it.
        index_ = entries_.empty() ? 0 : entries_.size() - 1;
        return DosError::NoMoreFiles;
    }
    ++index_;
    return Ok();
}

}  // namespace mrv
