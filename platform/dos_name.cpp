#include "platform/dos_name.h"

#include <array>
#include <cstring>

#include "base/string_helpers.h"

namespace mrv {

namespace {

constexpr std::size_t kNameLen = 8;
constexpr std::size_t kExtLen = 3;

using FcbName = std::array<char, kNameLen + kExtLen>;

// Spreads one part into its blank-padded field; "*" fills the rest with "?".
void SpreadPart(std::string_view part, char* field, std::size_t width) {
    std::memset(field, ' ', width);
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
        if (part[i] == '*') {
            std::memset(field + i, '?', width - i);
            return;
        }
        field[i] = part[i];
    }
}

FcbName ToFcb(std::string_view name) {
    FcbName fcb;
    if (name == "." || name == "..") {
        SpreadPart(name, fcb.data(), kNameLen);
        SpreadPart("", fcb.data() + kNameLen, kExtLen);
        return fcb;
    }
    const auto dot = name.find('.');
    SpreadPart(name.substr(0, dot), fcb.data(), kNameLen);
    SpreadPart(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1), fcb.data() + kNameLen,
               kExtLen);
    return fcb;
}

char AliasChar(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c < 0x80 && IsDosNameChar(c)) return static_cast<char>(c);
    return '_';
}

// Appends the alias characters of a host text: ASCII kept (upper-cased) where
// DOS allows it, blanks and dots dropped, anything else one "_" per character
// (a multi-byte UTF-8 sequence counts once).
void AppendAliasChars(std::string& out, std::string_view text, std::size_t limit) {
    for (std::size_t i = 0; i < text.size() && out.size() < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '.') continue;
        if ((c & 0xC0) == 0x80) continue;  // UTF-8 continuation byte
        out.push_back(AliasChar(c));
    }
}

}  // namespace

bool IsDosNameChar(unsigned char c) {
    if (c >= 0x80) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

std::optional<std::string> CanonicalDosName(std::string_view component, Wildcards wildcards,
                                            Truncation truncation) {
    if (component == "." || component == "..") return std::string(component);
    const auto dot = component.find('.');
    std::string_view name = component.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : component.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos) return std::nullopt;
    if (name.empty() && !(wildcards == Wildcards::Allowed && dot != std::string_view::npos)) return std::nullopt;
    auto valid = [&](std::string_view part) {
        for (char ch : part) {
            const auto c = static_cast<unsigned char>(ch);
            const bool wild = c == '*' || c == '?';
            if (wild ? wildcards == Wildcards::Refused : !IsDosNameChar(c)) return false;
        }
        return true;
    };
    if (!valid(name) || !valid(ext)) return std::nullopt;
    if (name.size() > kNameLen || ext.size() > kExtLen) {
        if (truncation == Truncation::Refused) return std::nullopt;
        name = name.substr(0, kNameLen);
        ext = ext.substr(0, kExtLen);
    }
    std::string out(name);
    if (!ext.empty()) {
        out.push_back('.');
        out.append(ext);
    } else if (wildcards == Wildcards::Allowed && dot != std::string_view::npos && name.empty()) {
        out.push_back('.');  // a bare ".": only as a pattern
    }
    UpCaseAscii(out);
    return out;
}

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
    const FcbName n = ToFcb(name);
    const FcbName p = ToFcb(pattern);
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (p[i] != '?' && p[i] != n[i]) return false;
    }
    return true;
}

std::string AliasCandidate(std::string_view host_name, int k) {
    std::string_view rest = host_name;
    while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    const auto dot = rest.rfind('.');
    const std::string_view base = rest.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);

    const std::string tail = "~" + std::to_string(k);
    std::string alias;
    AppendAliasChars(alias, base, kNameLen - tail.size() < 6 ? kNameLen - tail.size() : 6);
    if (alias.empty()) alias = "_";
    alias += tail;
    std::string alias_ext;
    AppendAliasChars(alias_ext, ext, kExtLen);
    if (!alias_ext.empty()) alias += "." + alias_ext;
    return alias;
}

}  // namespace mrv
