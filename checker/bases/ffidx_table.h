#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// FFIDX.EZY as read once, with a hash of its valid keys, so that looking up
// a file name costs the same however many files the board indexes. A lookup
// answers what a search from the first record would: the first valid record
// whose key matches (FfidxKeyMatches).
class FfidxTable {
public:
    struct Hit {
        std::size_t record = 0;  // from 0
        std::uint16_t area = 0;
    };

    // The index of the whole records of bytes (a torn tail is not looked at).
    explicit FfidxTable(std::string bytes);

    std::optional<Hit> find(std::string_view key) const;
    std::size_t records() const { return bytes_.size() / kRecord; }

private:
    static constexpr std::size_t kRecord = 16;
    std::string_view stored_key(std::size_t record) const;
    std::size_t slot_of(std::string_view key) const;
    void insert(std::size_t record);

    std::string bytes_;
    std::vector<std::uint32_t> slots_;  // record + 1; 0: empty
};

}  // namespace mrv
