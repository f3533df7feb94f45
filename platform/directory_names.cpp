/*
 * Builds and keeps the table that pairs each host name of one directory with its DOS name. One
 * vector sorted by DOS name holds the pairs, and two hash maps of indexes into it give lookup both
 * ways. FromHostNames assigns names in two passes: plain 8.3 names first, in host byte order, then
 * hashed aliases for the rest, so an alias never displaces a real name. add and remove patch the
 * table in place only where that gives what a rebuild would give. They then re-index every entry
 * from the changed position on.
 */
#include "platform/directory_names.h"

#include <algorithm>
#include <unordered_set>

#include "base/cp437.h"
#include "base/string_helpers.h"
#include "platform/dos_name.h"

namespace mrv {

// A name counts only when its upper-cased CP437 form comes back from CanonicalDosName unchanged;
// any name that would need altering is refused here and later gets an alias.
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
    // Sorting first decides which case twin keeps a shared 8.3 name: the first one the loop below
    // meets wins the insert into taken.
    std::sort(host_names.begin(), host_names.end());
    DirectoryNames names;
    names.entries_.reserve(host_names.size());

    std::unordered_set<std::string> taken;
    taken.reserve(host_names.size() * 2);
    std::vector<std::size_t> need_alias;
    std::vector<std::optional<std::string>> dos(host_names.size());
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        auto plain = PlainDosName(host_names[i]);
        // insert fails for the second spelling of a taken name. That name is marked contested, so
        // remove knows another host name would claim it.
        if (plain && taken.insert(*plain).second) {
            dos[i] = std::move(plain);
        } else {
            if (plain) names.contested_.insert(*plain);
            need_alias.push_back(i);
        }
    }
    // An alias comes from the host name alone; only when two names hash to
    // the same alias (or a real 8.3 name holds it) does the later one in byte
    // order take its next candidate.
    for (std::size_t i : need_alias) {
        // Candidates are tried for k = 1, 2, ... until one is free. Every plain name is already in
        // taken, so an alias never lands on a real 8.3 name.
        for (int k = 1;; ++k) {
            std::string candidate = AliasCandidate(host_names[i], k);
            if (taken.insert(candidate).second) {
                dos[i] = std::move(candidate);
                break;
            }
        }
    }
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        // Every dos slot is filled by now, by the first loop or by the alias loop, so the
        // dereference is always of a set optional.
        names.entries_.push_back(Entry{std::move(host_names[i]), std::move(*dos[i])});
    }
    // The indexes are built only after this sort, so they point at final positions.
    std::sort(names.entries_.begin(), names.entries_.end(),
              [](const Entry& a, const Entry& b) { return a.dos < b.dos; });
    names.by_dos_.reserve(names.entries_.size());
    names.by_host_.reserve(names.entries_.size());
    names.index_from(0);
    return names;
}

// The maps hold positions, so every entry from first to the end is re-indexed after an insert or
// erase shifts them; insert_or_assign overwrites the stale positions.
void DirectoryNames::index_from(std::size_t first) {
    for (std::size_t i = first; i < entries_.size(); ++i) {
        by_dos_.insert_or_assign(entries_[i].dos, i);
        by_host_.insert_or_assign(entries_[i].host, i);
    }
}

bool DirectoryNames::same_hosts(const std::vector<std::string>& host_names) const {
    if (host_names.size() != entries_.size()) return false;
    return std::all_of(host_names.begin(), host_names.end(), [this](const std::string& h) { return by_host_.contains(h); });
}

bool DirectoryNames::add(const std::string& host_name) {
    // A known name is already in place, so the table is right as it stands.
    if (by_host_.contains(host_name)) return true;
    // A free 8.3 name is no alias's either (every name is given before the
    // first alias), so taking it moves no one.
    auto plain = PlainDosName(host_name);
    // A name that needs an alias, or whose 8.3 name is already held, could move another entry's
    // name, so false sends the caller to a rebuild.
    if (!plain || by_dos_.contains(*plain)) return false;
    // lower_bound finds the slot that keeps entries_ sorted. For example, adding "B.TXT" to
    // "A.TXT" and "C.TXT" inserts at 1, and entries 1 and 2 are re-indexed.
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), *plain,
                                     [](const Entry& e, const std::string& dos) { return e.dos < dos; });
    const auto first = static_cast<std::size_t>(at - entries_.begin());
    entries_.insert(at, Entry{host_name, std::move(*plain)});
    index_from(first);
    return true;
}

bool DirectoryNames::remove(const std::string& host_name) {
    const auto it = by_host_.find(host_name);
    // An unknown name is already absent, so the table is right as it stands.
    if (it == by_host_.end()) return true;
    const std::size_t i = it->second;
    const std::string& dos = entries_[i].dos;
    // Its name goes to no one else: no case twin waits for it, and as it
    // has no "~" no alias was pushed off it.
    if (dos.find('~') != std::string::npos || contested_.contains(dos) || PlainDosName(host_name) != dos) return false;
    // by_dos_ is erased before the entry goes, because dos refers into entries_[i] and would
    // dangle after the erase.
    by_dos_.erase(dos);
    by_host_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    // Entries after i moved down one, so re-indexing from i corrects their positions.
    index_from(i);
    return true;
}

const std::string* DirectoryNames::host_for(std::string_view dos_name) const {
    const auto it = by_dos_.find(std::string(dos_name));
    // The pointer points into entries_, so it lasts only until the next add, remove or rebuild of
    // the table.
    return it == by_dos_.end() ? nullptr : &entries_[it->second].host;
}

const std::string* DirectoryNames::dos_for_host(std::string_view host_name) const {
    const auto it = by_host_.find(std::string(host_name));
    return it == by_host_.end() ? nullptr : &entries_[it->second].dos;
}

}  // namespace mrv
