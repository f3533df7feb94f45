/*
 * Converts between code page 437 bytes and Unicode through one 256-entry table. Decoding looks
 * each byte up and encodes its code point as UTF-8. Encoding decodes the UTF-8 one sequence at a
 * time and looks each code point up in a reverse map built once, on first use, from the same
 * table. The two public UTF-8-to-CP437 calls share one loop; they differ only in whether an
 * unmapped character aborts or becomes a given byte.
 */
#include "base/cp437.h"

#include <array>
#include <unordered_map>

namespace mrv {

namespace {

// Indexed by the CP437 byte. Every entry is below 0x10000, so AppendUtf8 writes at most three
// bytes for it.
constexpr std::array<char16_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Encodes a code point in one, two or three bytes: U+00E9 gives C3 A9, and U+2591 gives E2 96 91.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at text[i]; advances i. Nothing on a malformed,
// overlong or surrogate sequence.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i) {
    // Relies on i being inside text, which the caller's loop condition ensures.
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) { ++i; return lead; }
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; }
    else return std::nullopt;
    // All continuation bytes must lie inside text: at i with two extra bytes, the size must exceed
    // i+2.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point each length may encode. C0 80 yields 0, which is below 0x80, so it is
    // rejected as overlong.
    constexpr char32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    // Advances only on success; on failure i stays at the lead byte.
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kCp437[byte]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t ch) {
    // All of ASCII, control characters included, maps to itself before the map is consulted, so
    // CR, LF and TAB survive.
    if (ch < 0x80) return static_cast<std::uint8_t>(ch);
    // Built on the first call only; initialising a function-local static is thread-safe from C++11
    // on.
    static const std::unordered_map<char32_t, std::uint8_t> reverse = [] {
        std::unordered_map<char32_t, std::uint8_t> m;
        // Starting at 1 leaves U+0000 to the ASCII branch. Skipping 20h to 7Eh leaves the glyphs
        // of 01h to 1Fh and 7Fh, plus all of 80h to FFh. emplace keeps the first byte if two bytes
        // shared a code point.
        for (int b = 1; b < 256; ++b) {
            if (b >= 0x20 && b < 0x7F) continue;  // ASCII maps to itself
            m.emplace(kCp437[static_cast<std::size_t>(b)], static_cast<std::uint8_t>(b));
        }
        return m;
    }();
    const auto it = reverse.find(ch);
    if (it == reverse.end()) return std::nullopt;
    return it->second;
}

std::string Cp437ToUtf8(std::string_view cp437, Controls controls) {
    std::string out;
    // The extra quarter is only a guess for multi-byte characters; the string grows past it as
    // needed.
    out.reserve(cp437.size() + cp437.size() / 4);
    for (char c : cp437) {
        const auto b = static_cast<std::uint8_t>(c);
        const bool control = b < 0x20 || b == 0x7F;
        // With Keep, a CR byte stays CR; with AsGlyphs, it becomes the UTF-8 of its glyph from the
        // table.
        if (control && controls == Controls::Keep) {
            out.push_back(c);
        } else {
            AppendUtf8(out, kCp437[b]);
        }
    }
    return out;
}

namespace {

// UTF-8 to CP437; a character CP437 lacks becomes missing, or fails the
// whole text when there is no stand-in. Malformed UTF-8 always fails.
std::optional<std::string> Utf8ToCp437With(std::string_view utf8, std::optional<char> missing) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto cp = DecodeUtf8(utf8, i);
        // Malformed UTF-8 aborts even when a replacement byte is given.
        if (!cp) return std::nullopt;
        auto b = UnicodeToCp437(*cp);
        // An unmapped code point aborts only without a replacement; with one, each such character
        // becomes that single byte.
        if (!b && !missing) return std::nullopt;
        out.push_back(b ? static_cast<char>(*b) : *missing);
    }
    return out;
}

}  // namespace

// Strict form: any character outside CP437 makes the whole result empty.
std::optional<std::string> Utf8ToCp437(std::string_view utf8) { return Utf8ToCp437With(utf8, std::nullopt); }

// Lossy form: only malformed UTF-8 fails.
std::optional<std::string> Utf8ToCp437Replacing(std::string_view utf8, char missing) {
    return Utf8ToCp437With(utf8, missing);
}

}  // namespace mrv
