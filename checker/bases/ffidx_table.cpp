/*
 * Builds an open-addressing hash table of the wanted keys, with the blank and NUL fill stripped.
 * Scan then records, for each key, the first valid index record that carries it. Scan runs can
 * follow one another in file order, with `first` numbering the records. Rekey keeps those answers
 * right after one record changes its key, and find and knows read them back.
 */
#include "checker/bases/ffidx_table.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "checker/bases/ezy_records.h"

namespace mrv {

namespace {

// A key without the blanks and NUL bytes it is filled with at the end: two
// keys match when these are equal.
std::string_view WithoutFill(std::string_view text) {
    const auto end = text.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

FfidxTable::FfidxTable(const std::vector<std::string>& keys) {
    // Slots come in a power of two, at least 16 and at least twice the key count, so at most half
    // are used and every probe reaches an empty slot; e.g. 20 keys give bit_ceil(40) = 64 slots.
    slots_.resize(std::bit_ceil(std::max<std::size_t>(16, keys.size() * 2)));
    for (const std::string& key : keys) {
        // A duplicate key finds the slot already holding it, so it shares one entry.
        Slot& slot = slots_[slot_of(WithoutFill(key))];
        slot.key = WithoutFill(key);
        slot.used = true;
    }
}

// The slot that holds the key, or the empty slot where it goes.
std::size_t FfidxTable::slot_of(std::string_view key) const {
    const std::size_t mask = slots_.size() - 1;
    // Linear probing; masking wraps around because the size is a power of two.
    for (std::size_t s = std::hash<std::string_view>{}(key) & mask;; s = (s + 1) & mask) {
        if (!slots_[s].used || slots_[s].key == key) return s;
    }
}

void FfidxTable::scan(std::span<const std::uint8_t> records, std::size_t first) {
    constexpr std::size_t size = FfidxRecord::kSize;
    for (std::size_t i = 0; i < records.size() / size; ++i) {
        const std::uint8_t* at = records.data() + i * size;
        if (at[FfidxRecord::Offset::Status] != 0) continue;
        // The stored length byte is capped at 12, so a larger value never reads past the key
        // field.
        const std::size_t length = std::min<std::size_t>(at[FfidxRecord::Offset::Key], 12);
        const std::string_view key = WithoutFill({reinterpret_cast<const char*>(at) + 1, length});
        Slot& slot = slots_[slot_of(key)];
        // An unwanted key probes to an empty slot; it is filtered here without ever being stored.
        if (!slot.used || slot.hit) continue;  // not asked for, or an earlier record has it
        // Two bytes, low byte first: 0x05 then 0x01 give area 0x0105 = 261.
        const auto area = static_cast<std::uint16_t>(at[FfidxRecord::Offset::Area] | at[FfidxRecord::Offset::Area + 1] << 8);
        slot.hit = Hit{first + i, area};
    }
}

bool FfidxTable::knows(std::string_view key) const {
    const Slot& slot = slots_[slot_of(WithoutFill(key))];
    return slot.used && !slot.stale;
}

void FfidxTable::rekey(Hit changed, std::string_view old_key, std::string_view new_key) {
    if (WithoutFill(old_key) == WithoutFill(new_key)) return;
    Slot& old_slot = slots_[slot_of(WithoutFill(old_key))];
    // An earlier hit still answers for old_key; a hit at or after the changed record, or none,
    // leaves the answer unknown.
    if (old_slot.used && (!old_slot.hit || old_slot.hit->record >= changed.record)) old_slot.stale = true;
    Slot& new_slot = slots_[slot_of(WithoutFill(new_key))];
    // Only a missing or later hit is replaced, since the first matching record is the answer.
    if (new_slot.used && (!new_slot.hit || new_slot.hit->record > changed.record)) new_slot.hit = changed;
}

std::optional<FfidxTable::Hit> FfidxTable::find(std::string_view key) const {
    return slots_[slot_of(WithoutFill(key))].hit;
}

}  // namespace mrv
