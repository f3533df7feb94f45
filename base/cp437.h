#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mrv {

// Code page 437, the character set of every text the programs keep. Bytes 01h
// to 1Fh and 7Fh are the glyphs the PC shows for them (smileys, arrows, the
// house); byte 00h maps to U+0000.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The CP437 byte of a Unicode character, or nothing when CP437 has none.
// The glyph code points of the control bytes map back to those bytes, and the
// ASCII control characters map to themselves.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// CP437 text to UTF-8. Control bytes (below 20h, and 7Fh) stay control
// characters when keep_controls is set (for text lines with CR, LF, TAB);
// otherwise they become their glyphs (for screen cells).
enum class Controls { Keep, AsGlyphs };
std::string Cp437ToUtf8(std::string_view cp437, Controls controls = Controls::Keep);

// UTF-8 to CP437. Returns nothing when the input is not valid UTF-8 or holds
// a character CP437 cannot show.
std::optional<std::string> Utf8ToCp437(std::string_view utf8);

// UTF-8 to CP437 for text that must get through whole: a character CP437
// cannot show becomes `missing`. Nothing when the input is not valid UTF-8.
std::optional<std::string> Utf8ToCp437Replacing(std::string_view utf8, char missing);

}  // namespace mrv
