#include "platform/directory_names.h"

#include <algorithm>
#include <unordered_set>

#include "base/cp437.h"
#include "base/string_helpers.h"
#include "platform/dos_name.h"

namespace mrv {

std::optional<std::string> PlainDosName(std::string_view host_name) {
    if (host_name == "." || host_name == "..") return std::nullopt;
    auto cp437 = Utf8ToCp437(host_name);
    if (!cp437) return std::nullopt;
    UpCaseAscii(*cp437);
    auto canonical = CanonicalDosName(*cp437, Wildcards::Refused, Truncation::Refused);
    if (!canonical || *canonical != *cp437) return std::nullopt;
    return canonical;
}

std::string HostSpelling(std::string_view dos_name) { return Cp437ToUtf8(dos_name, Controls::AsGlyphs); }

DirectoryNames DirectoryNames::FromHostNames(std::vector<std::string> host_names) {
    std::sort(host_names.begin(), host_names.end());
    DirectoryNames names;
    names.entries_.reserve(host_names.size());

    std::unordered_set<std::string> taken;
    taken.reserve(host_names.size() * 2);
    std::vector<std::size_t> need_alias;
    std::vector<std::optional<std::string>> dos(host_names.size());
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        auto plain = PlainDosName(host_names[i]);
        if (plain && taken.insert(*plain).second) {
            dos[i] = std::move(plain);
        } else {
            need_alias.push_back(i);
        }
    }
    // An alias comes from the host name alone; only when two names hash to
    // the same alias (or a real 8.3 name holds it) does the later one in byte
    // order take its next candidate.
    for (std::size_t i : need_alias) {
        for (int k = 1;; ++k) {
            std::string candidate = AliasCandidate(host_names[i], k);
            if (taken.insert(candidate).second) {
                dos[i] = std::move(candidate);
                break;
            }
        }
    }
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        names.entries_.push_back(Entry{std::move(host_names[i]), std::move(*dos[i])});
    }
    std::sort(names.entries_.begin(), names.entries_.end(),
              [](const Entry& a, const Entry& b) { return a.dos < b.dos; });
    names.by_dos_.reserve(names.entries_.size());
    for (std::size_t i = 0; i < names.entries_.size(); ++i) names.by_dos_.emplace(names.entries_[i].dos, i);
    return names;
}

const std::string* DirectoryNames::host_for(std::string_view dos_name) const {
    const auto it = by_dos_.find(std::string(dos_name));
    return it == by_dos_.end() ? nullptr : &entries_[it->second].host;
}

const std::string* DirectoryNames::dos_for_host(std::string_view host_name) const {
    for (const auto& e : entries_) {
        if (e.host == host_name) return &e.dos;
    }
    return nullptr;
}

}  // namespace mrv
