#include "checker/bases/ffidx_table.h"

#include <algorithm>
#include <bit>

#include "checker/bases/ezy_records.h"

namespace mrv {

namespace {

static_assert(FfidxRecord::Offset::Key == 0);

// A key without the blanks and NUL bytes it is filled with at the end: two
// keys match when these are equal.
std::string_view WithoutFill(std::string_view text) {
    const auto end = text.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::size_t HashOf(std::string_view key) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : key) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return h;
}

}  // namespace

FfidxTable::FfidxTable(std::string bytes) : bytes_(std::move(bytes)) {
    bytes_.resize(records() * kRecord);
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, records() * 2)), 0);
    for (std::size_t r = 0; r < records(); ++r) {
        if (static_cast<std::uint8_t>(bytes_[r * kRecord + FfidxRecord::Offset::Status]) == 0) insert(r);
    }
}

std::string_view FfidxTable::stored_key(std::size_t record) const {
    const char* at = bytes_.data() + record * kRecord + FfidxRecord::Offset::Key;
    const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(at[0]), 12);
    return WithoutFill({at + 1, length});
}

// The slot that holds the key, or the empty slot where it goes.
std::size_t FfidxTable::slot_of(std::string_view key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = HashOf(key) & mask;; s = (s + 1) & mask) {
        if (slots_[s] == 0 || stored_key(slots_[s] - 1) == key) return s;
    }
}

// Records are inserted in file order: a key already there keeps its first
// record.
void FfidxTable::insert(std::size_t record) {
    const std::size_t s = slot_of(stored_key(record));
    if (slots_[s] == 0) slots_[s] = static_cast<std::uint32_t>(record + 1);
}

std::optional<FfidxTable::Hit> FfidxTable::find(std::string_view key) const {
    const std::size_t s = slot_of(WithoutFill(key));
    if (slots_[s] == 0) return std::nullopt;
    const std::size_t record = slots_[s] - 1;
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes_.data()) + record * kRecord;
    return Hit{record, static_cast<std::uint16_t>(at[FfidxRecord::Offset::Area] | at[FfidxRecord::Offset::Area + 1] << 8)};
}

}  // namespace mrv
