#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// Where FFIDX.EZY puts a known set of file keys (an area's list), found in
// one pass over the index, so that looking up a file costs the same however
// many files the board indexes, and the memory used follows the keys asked
// for, not the index. A key's answer is what a search from the first record
// gives: the first valid record whose key matches (FfidxKeyMatches).
class FfidxTable {
public:
    struct Hit {
        std::size_t record = 0;  // from 0
        std::uint16_t area = 0;
    };

    explicit FfidxTable(const std::vector<std::string>& keys);

    // The next whole records of the index, in file order, from record
    // `first` on; a torn tail is not looked at.
    void scan(std::span<const std::uint8_t> records, std::size_t first);

    // Whether the key was asked for, so that find answers for it.
    bool knows(std::string_view key) const;
    std::optional<Hit> find(std::string_view key) const;

    // The record `changed` names, which held old_key, now holds new_key:
    // new_key's answer follows it, and old_key, whose next record may not
    // be known, is no longer answered for unless an earlier record has it.
    void rekey(Hit changed, std::string_view old_key, std::string_view new_key);

private:
    struct Slot {
        std::string key;  // without its fill; empty slot: no entry
        bool used = false;
        bool stale = false;  // the answer is not known any more
        std::optional<Hit> hit;
    };
    std::size_t slot_of(std::string_view key) const;

    std::vector<Slot> slots_;
};

}  // namespace mrv
