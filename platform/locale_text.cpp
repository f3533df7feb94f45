/*
 * Turns text in the user's locale encoding into CP437. The locale comes from the environment
 * through newlocale. UTF-8, ASCII or an unknown codeset goes through a UTF-8 scan, and any other
 * encoding goes through mbrtowc in that locale. A character CP437 lacks, or a byte that starts no
 * valid character, is copied unchanged.
 */
#include "platform/locale_text.h"

#include <cstring>
#include <cwchar>

#include <langinfo.h>
#include <locale.h>

#include "base/cp437.h"

namespace mrv {

namespace {

// The length of the UTF-8 sequence starting at text[i], 0 when none does.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Lead bytes C2–DF start two bytes, E0–EF three and F0–F4 four; ASCII, continuation bytes, C0,
    // C1 and F5–FF give 0. Example: "é" is C3 A9, length 2.
    const std::size_t len = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // A sequence cut off by the end of the text counts as no sequence.
    if (len == 0 || i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    }
    return len;
}

std::string Utf8ToCp437Lenient(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : Utf8SequenceAt(text, i);
        if (len == 0) {
            // A stray byte, for example a CP437 byte handed in by the caller, is copied as it is.
            out.push_back(text[i++]);
            continue;
        }
        const std::string_view piece = text.substr(i, len);
        if (const auto cp = Utf8ToCp437(piece)) {
            out += *cp;
        } else {
            out += piece;
        }
        i += len;
    }
    return out;
}

// Any other multibyte encoding, through the C library's conversion to wide
// characters (Unicode in glibc).
std::string LocaleToCp437(std::string_view text, locale_t locale) {
    // The thread's locale is swapped so that mbrtowc decodes in the user's encoding; the previous
    // one is put back after the loop.
    const locale_t previous = uselocale(locale);
    std::string out;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        wchar_t wc = 0;
        const std::size_t len = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
        // 0 means a null character, -1 an invalid byte and -2 an incomplete one; the state is
        // reset so that decoding starts fresh at the next byte, and the byte is copied so that i
        // always advances.
        if (len == 0 || len == static_cast<std::size_t>(-1) || len == static_cast<std::size_t>(-2)) {
            state = std::mbstate_t{};
            out.push_back(text[i++]);
            continue;
        }
        const auto cp = UnicodeToCp437(static_cast<char32_t>(wc));
        if (cp) {
            out.push_back(static_cast<char>(*cp));
        } else {
            out.append(text.substr(i, len));
        }
        i += len;
    }
    uselocale(previous);
    return out;
}

}  // namespace

std::string LocaleTextToCp437(std::string_view text) {
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    // When the locale cannot be made (for example, it is not installed), the text is read as
    // UTF-8.
    if (locale == static_cast<locale_t>(nullptr)) return Utf8ToCp437Lenient(text);
    const char* codeset = nl_langinfo_l(CODESET, locale);
    // A null codeset is treated as UTF-8, and the C locale's ASCII codeset is also read as UTF-8.
    const bool utf8_or_plain = codeset == nullptr || std::strcmp(codeset, "UTF-8") == 0 ||
                               std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
    std::string out = utf8_or_plain ? Utf8ToCp437Lenient(text) : LocaleToCp437(text, locale);
    freelocale(locale);
    return out;
}

}  // namespace mrv
