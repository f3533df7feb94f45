#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mrv {

// The DOS names of the entries of one host directory.
//
// A host name that is a valid 8.3 name (after UTF-8 -> CP437) in any case
// appears upper cased. Several host names may upper-case to the same DOS name
// ("README.TXT" and "readme.txt"): the first in byte order keeps it, and as
// upper-case letters sort before lower-case ones, an all-upper spelling always
// wins. Every other host name (too long, characters DOS refuses, or a case
// twin that lost) gets a hashed alias computed from the host name alone
// ("Linux Upload 2026.zip" -> "LIN~xxxx.ZIP", see AliasCandidate).
//
// Stability: an alias does not depend on the other names of the directory,
// so it stays the same while files come and go (while a directory is being
// emptied, too). The one exception is a clash: when two host names hash to
// the same alias, or a real 8.3 name holds it, the later name in byte order
// takes its next candidate.
class DirectoryNames {
public:
    struct Entry {
        std::string host;  // the host file name, as the host spells it
        std::string dos;   // its DOS name, CP437, upper case
    };

    static DirectoryNames FromHostNames(std::vector<std::string> host_names);

    const std::string* host_for(std::string_view dos_name) const;
    const std::string* dos_for_host(std::string_view host_name) const;
    // Sorted by DOS name.
    const std::vector<Entry>& entries() const { return entries_; }
    // Whether the directory holds exactly these host names (no order).
    bool same_hosts(const std::vector<std::string>& host_names) const;

    // A change taken in place, the table then being what FromHostNames
    // would build for the new names: only when it moves no other entry's
    // DOS name, otherwise false and the table stays as it was (the caller
    // builds it anew). Added is a new name that is its own 8.3 name, held by
    // no entry; removed is one that had its own 8.3 name without a "~",
    // which no other host name claimed.
    bool add(const std::string& host_name);
    bool remove(const std::string& host_name);

private:
    void index_from(std::size_t first);

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> by_dos_;
    std::unordered_map<std::string, std::size_t> by_host_;
    // 8.3 names that more than one host name spells (case twins): removing
    // the holder would hand the name on.
    std::unordered_set<std::string> contested_;
};

// The DOS name a host name has on its own, without looking at its
// neighbours: nothing when the name is not a valid 8.3 name.
std::optional<std::string> PlainDosName(std::string_view host_name);

// The host spelling of a DOS name for a new entry: its CP437 bytes as UTF-8.
std::string HostSpelling(std::string_view dos_name);

}  // namespace mrv
