#pragma once

#include <string>
#include <vector>

namespace mrv {

// A full DOS path: a drive and the canonical (upper-case 8.3) names below its
// root. The root itself has no parts.
struct DosPath {
    char drive = 'C';
    std::vector<std::string> parts;

    bool is_root() const { return parts.empty(); }
    DosPath parent() const;
    // "C:\MRV\FOO.ZIP", "C:\" for the root.
    std::string text() const;

    friend bool operator==(const DosPath&, const DosPath&) = default;
};

// The host path of a name inside a host directory.
std::string JoinHost(const std::string& host_dir, const std::string& name);

}  // namespace mrv
