// An upload's FILE_ID.DIZ over any bytes: the UTF-8 decision and the
// conversion to CP437, the line split, the high-bit filter and the 20
// description lines, and the FILE_ID.DIZ made back from them. No line may
// hold a line end or a NUL, nor be longer than DOS reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checker/archive/diz_text.h"

namespace {

void CheckLine(const std::string& line) {
    if (line.size() > mrv::kDizLineMax || line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > mrv::kDizReadMax) size = mrv::kDizReadMax;  // the checker reads no more
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool cut : {false, true}) {
        const std::string text = mrv::DizTextAsCp437(bytes, cut);
        const auto source = mrv::DizSourceLines(text);
        if (source.size() > mrv::kDizSourceLinesMax) std::abort();
        for (const auto& line : source) CheckLine(line);
        mrv::DizReadRules rules;
        rules.filter = cut;
        rules.keep = "\x84\x8E\x94\x99\x81\x9A\xE1";
        rules.trim_first = cut;
        const auto lines = mrv::DescriptionLines(source, rules);
        for (const auto& line : lines) {
            CheckLine(line);
            if (line.find('\x1A') != std::string::npos) std::abort();
        }
        CheckLine(mrv::FirstDescriptionLine(source, rules));
        const auto diz = mrv::PreparedDizLines(lines, source.empty() ? "" : source.front(), "TAG",
                                               [](const std::string& l) { return l.size() % 7 != 3; });
        if (diz.size() > mrv::kDizLines) std::abort();
    }
    return 0;
}
