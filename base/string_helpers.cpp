/*
 * Helpers for CP437 byte strings and flag bytes: ASCII-only upper-casing, a strict 32-bit integer
 * check, fixed-width hex, zero-terminated blocks, and 1-based bit access.
 */
#include "base/string_helpers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace mrv {

void UpCaseAscii(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

std::string UpperCase(std::string_view text) {
    std::string copy(text);
    UpCaseAscii(copy);
    return copy;
}

bool IsNumber(std::string_view text) {
    // std::from_chars accepts a minus but no plus, so a leading plus is dropped here; a minus
    // right after it is refused, or "+-5" would pass.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    std::int32_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end;
}

std::string Hex4(std::uint16_t word) {
    // Four hex digits plus the terminating zero; a 16-bit value never needs more.
    char buf[5];
    std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(word));
    return buf;
}

std::string Hex2(std::uint8_t byte) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(byte));
    return buf;
}

std::string AsciizToShort(std::span<const std::uint8_t> bytes) {
    // With no zero byte among the first 255, all 255 are taken.
    const auto limit = bytes.first(std::min<std::size_t>(bytes.size(), 255));
    const auto zero = std::find(limit.begin(), limit.end(), std::uint8_t{0});
    return std::string(limit.begin(), zero);
}

void SetBit(std::uint8_t& flags, int n) {
    if (n < 1 || n > 8) return;
    // For n = 3 this sets 0x04.
    flags = static_cast<std::uint8_t>(flags | (1u << (n - 1)));
}

int GetBit(std::uint8_t flags, int n) {
    if (n < 1 || n > 8) return 0;
    return (flags >> (n - 1)) & 1;
}

}  // namespace mrv
