#include "platform/dos_name.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/string_helpers.h"

namespace mrv {

namespace {

constexpr std::size_t kNameLen = 8;
constexpr std::size_t kExtLen = 3;
// An alias: up to three characters of the name, "~", four base-36 digits of
// the name's hash (1.7 million values, so that even hundreds of names that
// share their first characters seldom meet).
constexpr std::size_t kAliasBasis = 3;
constexpr std::size_t kAliasHashChars = 4;
constexpr std::uint32_t kAliasHashRange = 36 * 36 * 36 * 36;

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

// FNV-1a over the host name's bytes, then a final mix so that names that
// differ in one character spread over the whole range. The function must
// never change: the aliases it makes are stored in file lists and
// check databases.
std::uint32_t AliasHash(std::string_view host_name, int k) {
    std::uint32_t h = 2166136261u;
    for (const char ch : host_name) {
        h ^= static_cast<unsigned char>(ch);
        h *= 16777619u;
    }
    h ^= static_cast<std::uint32_t>(k) * 0x9E3779B9u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

std::string AliasCandidate(std::string_view host_name, int k) {
    // DOS reads a name without its trailing dots and blanks ("x.com." is
    // X.COM), so they take no part in choosing the extension.
    std::string_view rest = host_name;
    while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == '.' || rest.back() == ' ')) rest.remove_suffix(1);
    const auto dot = rest.rfind('.');
    const std::string_view base = rest.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);

    std::string alias;
    AppendAliasChars(alias, base, kAliasBasis);
    if (alias.empty()) alias.push_back('_');
    alias.push_back('~');
    constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::uint32_t h = AliasHash(host_name, k) % kAliasHashRange;
    std::string hash(kAliasHashChars, '0');
    for (std::size_t i = kAliasHashChars; i > 0; --i) {
        hash[i - 1] = kDigits[h % 36];
        h /= 36;
    }
    alias += hash;
    std::string alias_ext;
    AppendAliasChars(alias_ext, ext, kExtLen);
    if (!alias_ext.empty()) alias += "." + alias_ext;
    return alias;
}

}  // namespace mrv
