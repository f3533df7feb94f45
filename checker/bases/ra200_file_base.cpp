/*
 * Opens, sizes up, reads and writes the three files of one RemoteAccess 2.00 file area.
 * OpenFdbFiles repeats TryOpen while another program holds a file. JudgeFdbLayout turns the IDX
 * and HDR sizes into an entry count or a damage text, and callers check it before they touch any
 * record. ReadFdbListing walks the headers a block at a time and FindFdbName scans the index for
 * names. ReadFdbRecord, WriteFdbRecord and AppendFdbText place records at index times record size
 * and texts at the end of TXT, and ReadFdbDescription decodes the text at a header's pointer.
 */
#include "checker/bases/ra200_file_base.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "base/byte_reader.h"
#include "base/string_helpers.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/list_update.h"
#include "checker/services/run_end.h"
#include "common/debug_hook.h"
#include "common/log/log_file.h"
#include "platform/dos_filesystem.h"
#include "platform/time_source.h"

namespace mrv {

namespace {

// Pause between two tries at opening a file that another program holds.
constexpr int kRetryMs = 250;
// How long the wait stays silent before the message and the log line appear.
constexpr int kQuietWaitMs = 1000;
// Line limit handed to DecodeDescription.
constexpr std::size_t kMaxDescLines = 20;

// One try at opening the three files. AccessDenied from a file that some
// open holds is worth another try; the holder's name goes to held.
std::optional<FdbFiles> TryOpen(const FdbPaths& paths, FdbAccess access, FdbOpenError& failed) {
    // The update mode opens every file read-write, so it needs the same rights on all three.
    const OpenMode mode = access == FdbAccess::Update ? OpenMode::ReadWrite : OpenMode::ReadOnly;
    FdbFiles files;
    // Files are opened in the order HDR, IDX, TXT; on a failure the local FdbFiles, with whatever
    // was already opened, goes out of scope.
    for (const auto& [path, file] : {std::pair{&paths.hdr, &files.hdr}, {&paths.idx, &files.idx}, {&paths.txt, &files.txt}}) {
        auto opened = Dos().open(*path, mode);
        // Only a missing TXT file is tolerated, because an area may have no description yet.
        if (!opened && file == &files.txt && opened.error() == DosError::FileNotFound) {
            // Reading leaves txt unopened, and ReadFdbDescription returns nothing for a file that
            // is not open.
            if (access == FdbAccess::Read) continue;  // no text yet
            opened = Dos().create_new(*path);
            // Another node may create the file between the failed open and create_new; its
            // FileExists leads to a second open.
            if (!opened && opened.error() == DosError::FileExists) opened = Dos().open(*path, mode);
        }
        if (!opened) {
            // The first file that fails is reported, and OpenFdbFiles decides from this error and
            // path whether to try again.
            failed = {opened.error(), *path};
            return std::nullopt;
        }
        *file = std::move(*opened);
    }
    return files;
}

}  // namespace

// IDX records take 41 bytes and HDR records 194. An IDX of 410 bytes gives 10 entries, and HDR may
// then hold 1940 to 2134 bytes. A torn IDX of 430 bytes also gives 10 entries, but HDR must hold
// exactly 2134 bytes: the whole eleventh header behind the cut index record.
FdbLayout JudgeFdbLayout(std::uint64_t idx_size, std::uint64_t hdr_size) {
    FdbLayout layout;
    const std::uint64_t n = idx_size / FdbIdxRecord::kSize;
    const bool idx_torn = idx_size % FdbIdxRecord::kSize != 0;
    const std::uint64_t hdr_min = n * FdbHdrRecord::kSize;
    const bool understood = idx_torn ? hdr_size == hdr_min + FdbHdrRecord::kSize
                                     : hdr_size >= hdr_min && hdr_size <= hdr_min + FdbHdrRecord::kSize;
    // Entries are set even for damaged sizes, but callers stop on the damage text.
    layout.entries = static_cast<std::size_t>(n);
    if (!understood) {
        layout.damage = "HDR holds " + std::to_string(hdr_size) + " bytes for " + std::to_string(idx_size) +
                        " bytes of IDX";
    }
    return layout;
}

std::optional<FdbFiles> OpenFdbFiles(const FdbPaths& paths, FdbAccess access, FdbOpenError& failed) {
    const auto start = ActiveTimeSource().steady_now();
    bool told = false;
    for (;;) {
        if (auto files = TryOpen(paths, access, failed)) {
            // After the wait message, the user is told the wait is over.
            if (told) Screen().SetMessie("Here we go again ! ;)");
            return files;
        }
        // Only AccessDenied on a file that held_open reports as held is retried; a failing
        // held_open counts as not held.
        const bool held = failed.error == DosError::AccessDenied && Dos().held_open(failed.path).value_or(false);
        if (!held) return std::nullopt;
        // The time is measured from the first try, so the limit covers the whole wait.
        const auto waited = ActiveTimeSource().steady_now() - start;
        if (waited >= std::chrono::seconds(ListWaitSeconds())) {
            LogLine("! " + failed.path + " is open in another program: gave up after " +
                    std::to_string(ListWaitSeconds()) + " s");
            return std::nullopt;
        }
        if (!told && waited >= std::chrono::milliseconds(kQuietWaitMs)) {
            told = true;
            Screen().SetMessie("Wait for other node or press [Esc] to abort...");
            LogLine("  ! " + failed.path + " is open in another program: waiting up to " +
                    std::to_string(ListWaitSeconds()) + " s");
        }
        // The cancel key is only read once the message has been shown.
        if (told && EscPressed()) {
            LogLine("! " + failed.path + " is open in another program: the wait was cancelled");
            return std::nullopt;
        }
        SleepMilliseconds(kRetryMs);
    }
}

FdbListing ReadFdbListing(FdbFiles& files, std::size_t first) {
    FdbListing listing;
    const auto idx_size = files.idx.size();
    const auto hdr_size = files.hdr.size();
    // A size that cannot be read makes the whole area unreadable.
    if (!idx_size || !hdr_size) {
        listing.damage = "cannot be read";
        return listing;
    }
    const FdbLayout layout = JudgeFdbLayout(*idx_size, *hdr_size);
    if (!layout.damage.empty()) {
        listing.damage = layout.damage;
        return listing;
    }
    // By default, next points past the last entry, which is also its value when first lies beyond
    // the entries.
    listing.next = layout.entries;
    if (first >= layout.entries) return listing;
    // With 20000 entries and first 16384, count is min(8192, 3616) = 3616.
    const std::size_t count = std::min(kFdbListingBlock, layout.entries - first);
    std::vector<std::uint8_t> block(count * FdbHdrRecord::kSize);
    const auto at = files.hdr.seek(static_cast<std::int64_t>(first * FdbHdrRecord::kSize));
    // A failed seek is folded into the read's result, so one check covers both.
    const auto got = at ? files.hdr.read(block) : Result<std::size_t>(at.error());
    if (!got) {
        listing.damage = "HDR cannot be read";
        return listing;
    }
    // Only the fields the walk needs are taken from each whole record.
    const std::size_t whole = std::min(count, *got / FdbHdrRecord::kSize);
    listing.entries.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i) {
        ByteReader record(std::span<const std::uint8_t>(block).subspan(i * FdbHdrRecord::kSize, FdbHdrRecord::kSize));
        FdbEntry entry;
        entry.record = first + i;
        record.seek(FdbHdrRecord::Offset::Name);
        // A length byte larger than the field can hold is cut to the capacity.
        const std::size_t length = std::min<std::size_t>(record.u8(), ShortStr<12>::kCapacity);
        std::array<std::uint8_t, ShortStr<12>::kCapacity> name{};
        record.bytes(std::span<std::uint8_t>(name).first(length));
        entry.name.assign(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
        record.seek(FdbHdrRecord::Offset::Attrib);
        entry.attrib = record.u8();
        record.seek(FdbHdrRecord::Offset::LongDescPtr);
        entry.desc = record.i32();
        // ok() fails when the reader ran past the record, and such records are dropped together
        // with nameless or marked ones.
        if (record.ok() && !entry.name.empty() && (entry.attrib & kFdbNotToCheck) == 0) {
            listing.entries.push_back(std::move(entry));
        }
    }
    // A file cut short ends the listing: the records that follow are gone.
    listing.more = whole == count && first + count < layout.entries;
    if (listing.more) listing.next = first + count;
    return listing;
}

// Returns an error when a seek or a read fails, and an empty optional when no key matches.
Result<std::optional<std::size_t>> FindFdbName(DosFile& idx, std::size_t entries, std::span<const std::string> keys) {
    constexpr std::size_t kBlock = 1024;  // records read at a time
    constexpr std::size_t kNameAt = FdbIdxRecord::Offset::Name;
    const bool debug = DebugLinesWanted();
    // Each key gets the index of its first matching record.
    std::vector<std::optional<std::size_t>> first(keys.size());
    std::vector<std::uint8_t> block(kBlock * FdbIdxRecord::kSize);
    if (auto at = idx.seek(0); !at) return at.error();
    for (std::size_t k0 = 0; k0 < entries; k0 += kBlock) {
        // The last block asks only for the records that remain.
        const std::size_t want = std::min(kBlock, entries - k0) * FdbIdxRecord::kSize;
        const auto got = idx.read(std::span(block).first(want));
        if (!got) return got.error();
        const std::size_t whole = *got / FdbIdxRecord::kSize;
        for (std::size_t i = 0; i < whole; ++i) {
            const std::uint8_t* record = block.data() + i * FdbIdxRecord::kSize + kNameAt;
            // The length byte is capped at 12, the bytes the field holds behind it.
            const std::string_view name(reinterpret_cast<const char*>(record + 1),
                                        std::min<std::size_t>(record[0], ShortStr<12>::kFieldSize - 1));
            // Only the first key is shown in the debug line.
            if (debug) EmitDebugLine("IDX:" + std::string(name) + "=?=" + keys.front());
            for (std::size_t n = 0; n < keys.size(); ++n) {
                // A key that has matched is skipped; comparing sizes first avoids the upper-casing
                // for most names.
                if (first[n] || name.size() != keys[n].size() || UpperCase(name) != keys[n]) continue;
                first[n] = k0 + i;
                // Records are scanned in order and key 0 ranks first, so its first hit cannot be
                // beaten.
                if (n == 0) return first[0];  // nothing comes before the first key's first record
            }
        }
        if (*got < want) break;  // the file ends before the entries the sizes tell
    }
    // Keys are ranked by their order in keys, not by which of them matched earlier in the file.
    for (const auto& found : first) {
        if (found) return found;
    }
    return std::optional<std::size_t>{};
}

template <typename Record>
std::optional<Record> ReadFdbRecord(DosFile& file, std::size_t index) {
    std::array<std::uint8_t, Record::kSize> bytes{};
    // The record's offset is index times the record size, so index counts records from 0.
    if (!file.seek(static_cast<std::int64_t>(index * Record::kSize))) return std::nullopt;
    const auto got = file.read(bytes);
    // A short read, at the end of the file or inside a torn record, gives nothing.
    if (!got || *got != bytes.size()) return std::nullopt;
    return Record::Decode(bytes);
}
// The template is defined here, so each record type callers use is instantiated here.
template std::optional<FdbIdxRecord> ReadFdbRecord<FdbIdxRecord>(DosFile&, std::size_t);
template std::optional<FdbHdrRecord> ReadFdbRecord<FdbHdrRecord>(DosFile&, std::size_t);

Status WriteFdbRecord(DosFile& file, std::size_t index, std::span<const std::uint8_t> bytes, bool cut_behind) {
    // The offset is computed from bytes.size(), so bytes must be exactly one record of the file's
    // kind.
    if (auto at = file.seek(static_cast<std::int64_t>(index * bytes.size())); !at) return at.error();
    const auto put = file.write(bytes);
    if (!put) return put.error();
    if (*put != bytes.size()) return DosError::WriteFault;  // the disk is full
    if (cut_behind) {
        // Cutting at the current position drops a torn record that an append at k == entries wrote
        // over.
        if (const Status cut = file.truncate_here(); !cut) return cut;
    }
    // The commit's status is the result, so a record that was not committed counts as failed.
    return file.commit();
}

Result<std::uint32_t> AppendFdbText(DosFile& file, std::span<const std::uint8_t> bytes) {
    // The end offset taken before the write is the text's pointer.
    const auto end = file.seek(0, SeekFrom::End);
    if (!end) return end.error();
    const auto put = file.write(bytes);
    if (!put) return put.error();
    if (*put != bytes.size()) {
        // A text cut short by a full disk is left unreferenced; it is cut
        // off again so that the file does not grow with every try.
        (void)file.seek(*end);
        (void)file.truncate_here();
        return DosError::WriteFault;
    }
    if (const Status committed = file.commit(); !committed) return committed.error();
    return *end;
}

std::vector<std::string> ReadFdbDescription(DosFile& txt, std::int32_t offset, std::uint8_t fill, std::size_t max_width) {
    // Any negative pointer means no description.
    if (!txt.is_open() || offset < 0) return {};
    const auto size = txt.size();
    if (!size || static_cast<std::uint32_t>(offset) >= *size) return {};
    // Reads at most kMaxDescriptionBytes, or what remains: offset 2900 of 3000 bytes reads 100.
    std::vector<std::uint8_t> bytes(std::min<std::size_t>(kMaxDescriptionBytes, *size - static_cast<std::uint32_t>(offset)));
    if (!txt.seek(offset)) return {};
    const auto got = txt.read(bytes);
    if (!got) return {};
    bytes.resize(*got);
    // The bytes start at the text, hence offset 0; an undecodable text gives no lines.
    return DecodeDescription(bytes, 0, fill, kMaxDescLines, max_width).value_or(std::vector<std::string>{});
}

}  // namespace mrv
