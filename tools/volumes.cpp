/*
 * Finds the volumes of a multi-volume ARJ archive. It reads each volume's main header and, while
 * that header's volume flag is set, looks for the next name ArjVolumeName builds, in any case on
 * disk. ArjVolumes stops at the first volume without the flag, at a missing name, or at an
 * unreadable header, and records which of these it met.
 */
#include "tools/volumes.h"

#include <cctype>
#include <cstdio>
#include <strings.h>

#include <dirent.h>
#include <unistd.h>

#include "formats/arj_headers.h"
#include "tools/tool_support.h"

namespace mrv::tools {

namespace {

// Bounds the chain: after this many volumes the set is reported as damaged.
constexpr int kMaxVolumes = 999;

// The file of that name in its directory, in any case.
std::optional<std::string> FindAnyCase(const std::string& path) {
    // The exact name is tried first; otherwise the first directory entry that equals it ignoring
    // case is taken.
    if (access(path.c_str(), F_OK) == 0) return path;
    const std::string dir = DirOf(path), want = BaseOf(path);
    DIR* d = opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, want.c_str()) == 0) {
            found = dir + "/" + e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

std::string ArjVolumeName(const std::string& archive, int n) {
    const std::string base = BaseOf(archive);
    const auto dot = base.rfind('.');
    // The stem keeps the directory and the name without its extension, and the extension's first
    // letter leads the number: "D/FOO.ARJ" with n 1 gives "D/FOO.A01", with n 100 gives
    // "D/FOO.100"; "FOO" without an extension gives "FOO.A01".
    const std::string stem = archive.substr(0, archive.size() - (dot == std::string::npos ? 0 : base.size() - dot));
    const char first = dot != std::string::npos && dot + 1 < base.size() ? base[dot + 1] : 'A';
    char ext[16];
    if (n < 100) std::snprintf(ext, sizeof ext, "%c%02d", first, n);
    else std::snprintf(ext, sizeof ext, "%03d", n);
    return stem + "." + ext;
}

VolumeSet ArjVolumes(const std::string& archive) {
    VolumeSet set;
    std::string current = archive;
    for (int n = 1; n <= kMaxVolumes; ++n) {
        set.volumes.push_back(current);
        auto file = MappedFile::Open(current);
        if (!file) {
            set.damaged = "cannot read " + BaseOf(current);
            return set;
        }
        const auto flags = formats::ArjArchiveFlags(file->bytes());
        if (!flags) {
            set.damaged = "no ARJ main header in " + BaseOf(current);
            return set;
        }
        if (!(*flags & formats::arj_flag::kVolume)) return set;
        // The next name is always built from the first archive's name, not from the name found on
        // disk.
        const std::string next = ArjVolumeName(archive, n);
        const auto found = FindAnyCase(next);
        if (!found) {
            set.missing = next;
            return set;
        }
        current = *found;
    }
    set.damaged = "too many volumes";
    return set;
}

}  // namespace mrv::tools
