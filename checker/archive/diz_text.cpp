#include "checker/archive/diz_text.h"

#include <algorithm>

#include "base/cp437.h"

namespace mrv {

namespace {

constexpr char kEndOfFile = '\x1A';  // the DOS end-of-file mark

bool IsHigh(char c) { return static_cast<unsigned char>(c) > 0x7F; }

// The length of the UTF-8 sequence a lead byte starts (1 for ASCII, 0 for a
// byte no sequence starts with).
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// The bytes without a sequence broken off at their end.
std::string_view WithoutBrokenTail(std::string_view bytes) {
    // A sequence is at most four bytes: its lead stands among the last four.
    for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = SequenceLength(c);
        if (length > back) return bytes.substr(0, bytes.size() - back);
        break;
    }
    return bytes;
}

void TrimBlanks(std::string& line) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) {
        line.clear();
        return;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    line.erase(0, first);
}

}  // namespace

std::string DizTextAsCp437(std::string_view bytes, bool cut) {
    const bool multi_byte = std::any_of(bytes.begin(), bytes.end(), IsHigh);
    if (!multi_byte) return std::string(bytes);
    std::string_view text = cut ? WithoutBrokenTail(bytes) : bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (auto converted = Utf8ToCp437Replacing(text, '?')) return *converted;
    return std::string(bytes);
}

std::vector<std::string> DizSourceLines(std::string_view text, std::size_t max_lines) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size() && lines.size() < max_lines) {
        std::string line;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') {
            if (line.size() < kDizLineMax) line.push_back(text[i] == '\0' ? ' ' : text[i]);
            ++i;
        }
        if (i < text.size()) {
            // CR LF, LF or a lone CR.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++i;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool FilterHiBit(std::string& line, bool on, std::string_view keep) {
    if (!on) return false;
    bool changed = false;
    for (char& c : line) {
        if (IsHigh(c) && keep.find(c) == std::string_view::npos) {
            c = ' ';
            changed = true;
        }
    }
    if (changed && line.find_first_not_of(' ') == std::string::npos) line.clear();
    return changed;
}

namespace {

// A source line as the filter leaves it; false when the filter emptied it
// (the line is dropped).
bool TakeLine(std::string& line, const DizReadRules& rules) {
    std::erase(line, kEndOfFile);
    // Control characters (escape sequences, bell, form feed, backspace)
    // would reach every caller who lists the area: they become blanks.
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    const bool changed = FilterHiBit(line, rules.filter, rules.keep);
    return !(changed && line.empty());
}

}  // namespace

std::array<std::string, kDizLines> DescriptionLines(const std::vector<std::string>& source, const DizReadRules& rules) {
    std::array<std::string, kDizLines> out;
    std::size_t written = 0;
    for (std::size_t next = 0; written < kDizLines && next < source.size(); ++next) {
        std::string line = source[next];
        if (!TakeLine(line, rules)) continue;
        if (written == 0 && rules.trim_first) TrimBlanks(line);
        out[written++] = std::move(line);
    }
    return out;  // lines after the source's end stay empty
}

std::string FirstDescriptionLine(const std::vector<std::string>& source, const DizReadRules& rules) {
    for (std::string line : source) {
        if (TakeLine(line, rules) && !line.empty()) return line;
    }
    return {};
}

std::vector<std::string> PreparedDizLines(const std::array<std::string, kDizLines>& base_desc,
                                          std::string_view pic_desc, std::string_view tag,
                                          const std::function<bool(const std::string&)>& is_ok) {
    std::array<std::string, kDizLines> desc = base_desc;
    std::size_t n = kDizLines;
    while (n > 0 && desc[n - 1].empty()) --n;
    // A generated picture or module description stands for a description
    // of one line or none.
    if (n <= 1 && !pic_desc.empty()) {
        desc[0] = std::string(pic_desc.substr(0, 70));
        n = 1;
    }
    std::vector<std::string> lines;
    for (std::size_t j = 0; j < n; ++j) {
        if (is_ok(desc[j])) lines.push_back(desc[j]);
    }
    if (!tag.empty() && n < kDizLines && !lines.empty() && desc[n - 1].find(tag) == std::string::npos) {
        lines.emplace_back(tag);
    }
    return lines;
}

}  // namespace mrv
