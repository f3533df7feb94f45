/*
 * Reads the numbers back out of the picture descriptions and compares them with the sysop's
 * minimum width, height and colours. A description holding fewer numbers, or none, yields zeros in
 * their place.
 */
#include "checker/checks/picture_minimums.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "checker/state/run_state.h"

namespace mrv {

namespace {

// The numbers of "(AxBxC)", read from behind the first "(": each is the run
// of digits up to the next "x" or ")", 0 where there is none.
template <std::size_t N>
std::array<std::uint32_t, N> NumbersBehindParen(std::string_view text) {
    std::array<std::uint32_t, N> numbers{};
    const auto open = text.find('(');
    if (open == std::string_view::npos) return numbers;
    std::size_t pos = open + 1;
    for (auto& n : numbers) {
        // For "(640x480x256)", the parts are "640" and "480" (each ended by x), then "256" (ended
        // by ")"), after which the loop breaks.
        const auto end = text.find_first_of("x)", pos);
        const std::string_view part = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        std::uint32_t value = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The whole part must be digits that fit in 32 bits. "12a", an empty part or an overflow
        // each yield 0.
        n = ec == std::errc() && ptr == part.data() + part.size() ? value : 0;
        // Breaking early leaves the remaining numbers at 0. For "VGA (640x480)", two numbers are
        // all the PCX test asks for.
        if (end == std::string_view::npos || text[end] == ')') break;
        pos = end + 1;
    }
    return numbers;
}

}  // namespace

bool GifTooLow(std::string_view description) {
    const CfgRecord& cfg = Checker().config.cfg;
    const auto [width, height, colours] = NumbersBehindParen<3>(description);
    // With every minimum at 0, even an empty description passes, because 0 >= 0.
    return !(width >= cfg.MinGifWidth && height >= cfg.MinGifHeight && colours >= cfg.MinGifColors);
}

bool PcxTooLow(std::string_view description) {
    const CfgRecord& cfg = Checker().config.cfg;
    const auto [width, height] = NumbersBehindParen<2>(description);
    return !(width >= cfg.MinPcxWidth && height >= cfg.MinPcxHeight);
}

}  // namespace mrv
