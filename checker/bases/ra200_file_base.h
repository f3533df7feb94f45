#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "checker/bases/ra200_records.h"
#include "platform/dos_file.h"

namespace mrv {

// What the sizes of an area's IDX and HDR files say. Entries are the
// records both files hold. An update appends the text, then the header,
// then the index record, so a run that ended inside an append leaves at
// most one header record (whole or cut short) beyond the index, or an
// index record cut short behind a whole header: that record was never
// listed and is written over by the next append. Any other pair of sizes is
// a damage this program does not understand; it then changes nothing.
struct FdbLayout {
    std::size_t entries = 0;
    std::string damage;  // empty when the sizes are understood
};
FdbLayout JudgeFdbLayout(std::uint64_t idx_size, std::uint64_t hdr_size);

// The three files of an area, open together. Opened for reading each takes
// a shared lock, for an update an exclusive one, as the board's own programs
// share them: no other node, and no program of the board, changes the
// database while an update runs, and none reads it half written.
struct FdbFiles {
    DosFile idx, hdr, txt;  // txt not open when the area has no TXT file yet (reading)
};

// Which of the files could not be opened, with the DOS error.
struct FdbOpenError {
    DosError error = DosError::None;
    std::string path;
};

enum class FdbAccess { Read, Update };

// Opens the HDR, IDX and TXT files of an area (an update makes a missing TXT
// file). A file another program holds is waited for, all three closed in
// between, every 250 ms for at most the list wait (ListWaitSeconds), with a
// message after a second; the cancel key ends the wait.
std::optional<FdbFiles> OpenFdbFiles(const FdbPaths& paths, FdbAccess access, FdbOpenError& failed);

// Headers so marked name no file to check.
constexpr std::uint8_t kFdbNotToCheck = FdbHdrRecord::kDeleted | FdbHdrRecord::kMissing;

// An area's listing as the new-file walk reads it, one block of records at
// a time, so that the memory used does not grow with the area. Only the
// entries the walk may check are kept: a name, and no kFdbNotToCheck mark.
constexpr std::size_t kFdbListingBlock = 8192;  // records per block (1.5 MiB of headers)
struct FdbEntry {
    std::size_t record = 0;  // from 0, the record's place in HDR and IDX
    std::string name;
    std::uint8_t attrib = 0;
    std::int32_t desc = kNoDescription;
};
struct FdbListing {
    std::vector<FdbEntry> entries;
    std::size_t next = 0;  // the first record after the block; the area's entries when it is the last
    bool more = false;     // further records follow the block
    std::string damage;    // not empty: the area is not read
};
// Reads the headers of the block of at most kFdbListingBlock records from
// record `first` on, of the area's entries (FdbLayout::entries). A file that
// ends early ends the listing there.
FdbListing ReadFdbListing(FdbFiles& files, std::size_t first = 0);

// The first of the area's first `entries` index records whose name,
// upper-cased, is keys[0]; when none is, the first that is keys[1], and so
// on. The index is read in blocks and only the names are compared, so the
// memory used does not grow with the area. When debug lines are wanted each
// record looked at is told ("IDX:" name "=?=" key).
Result<std::optional<std::size_t>> FindFdbName(DosFile& idx, std::size_t entries, std::span<const std::string> keys);

// The bytes of one record, read at its place; nothing when the file holds
// no whole record there.
template <typename Record>
std::optional<Record> ReadFdbRecord(DosFile& file, std::size_t index);
// Writes one record at its place and commits it to the disk; with
// cut_behind, whatever followed it in the file goes.
Status WriteFdbRecord(DosFile& file, std::size_t index, std::span<const std::uint8_t> bytes, bool cut_behind);
// Appends bytes at the end of the file and commits them; the offset where
// they begin.
Result<std::uint32_t> AppendFdbText(DosFile& file, std::span<const std::uint8_t> bytes);

// The description pointed at in the area's TXT file (open), as lines of at
// most max_width characters, at most 20.
std::vector<std::string> ReadFdbDescription(DosFile& txt, std::int32_t offset, std::uint8_t fill, std::size_t max_width);

}  // namespace mrv
