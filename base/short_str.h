#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mrv {

// The length-prefixed CP437 string of every file format: one length byte, then
// N bytes of which the first "length" are the text. The field keeps its raw
// bytes, so a record read and written back is unchanged even when the length
// byte is out of range or the unused tail holds old data.
//
// Invariant: text() never reaches past the N data bytes, whatever the length
// byte says.
template <std::size_t N>
class ShortStr {
    static_assert(N >= 1 && N <= 255, "a length byte counts at most 255 characters");

public:
    static constexpr std::size_t kCapacity = N;
    static constexpr std::size_t kFieldSize = N + 1;

    ShortStr() { bytes_.fill(0); }
    explicit ShortStr(std::string_view text) : ShortStr() { assign(text); }

    // The length byte as stored, possibly above N.
    std::uint8_t stored_length() const { return bytes_[0]; }
    std::size_t size() const { return std::min<std::size_t>(bytes_[0], N); }
    bool empty() const { return size() == 0; }

    std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes_.data() + 1), size()};
    }
    std::string str() const { return std::string(view()); }

    // Text longer than N is cut to N characters, as assigning a longer string
    // to a fixed-size string always was. The unused tail is left as it was.
    void assign(std::string_view text) {
        const std::size_t n = std::min(text.size(), N);
        bytes_[0] = static_cast<std::uint8_t>(n);
        std::copy_n(text.begin(), n, bytes_.begin() + 1);
    }
    ShortStr& operator=(std::string_view text) { assign(text); return *this; }

    // Raw field bytes, exactly kFieldSize of them.
    std::span<const std::uint8_t, kFieldSize> raw() const { return bytes_; }
    void set_raw(std::span<const std::uint8_t, kFieldSize> field) {
        std::copy(field.begin(), field.end(), bytes_.begin());
    }

    friend bool operator==(const ShortStr& a, const ShortStr& b) { return a.bytes_ == b.bytes_; }

private:
    std::array<std::uint8_t, kFieldSize> bytes_;
};

}  // namespace mrv
