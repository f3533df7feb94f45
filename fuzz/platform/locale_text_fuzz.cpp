// Text typed on the command line (DOS paths, the uploader's name) in the
// user's encoding, turned into CP437: never longer than the text, and text
// of ASCII alone stays as it is.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/locale_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string cp437 = mrv::LocaleTextToCp437(text);
    if (cp437.size() > size) std::abort();
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && cp437 != text) std::abort();
    return 0;
}
