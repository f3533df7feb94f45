/*
 * Text and parent of a DosPath, and the joining of a host directory with a name; the root has no
 * parts, so its parent is the root itself.
 */
#include "platform/dos_path.h"

namespace mrv {

DosPath DosPath::parent() const {
    DosPath p = *this;
    if (!p.parts.empty()) p.parts.pop_back();
    return p;
}

std::string DosPath::text() const {
    std::string out{drive, ':', '\\'};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.push_back('\\');
        out += parts[i];
    }
    return out;
}

std::string JoinHost(const std::string& host_dir, const std::string& name) {
    // A directory already ending in "/" (the host root) gets no second slash.
    if (!host_dir.empty() && host_dir.back() == '/') return host_dir + name;
    return host_dir + "/" + name;
}

}  // namespace mrv
