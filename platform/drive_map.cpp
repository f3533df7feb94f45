/*
 * Maps drive letters to host directories, from a spec such as "C=/srv/dos;D:=/data" or from a
 * default. Each letter holds an optional root kept in canonical form. Z is "/" unless the spec
 * names Z. The default C lies under the user's data directory and is made on first use. drive_for
 * turns a canonical host path back into the letter of the longest root that contains it.
 */
#include "platform/drive_map.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace mrv {

namespace {

int Index(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return -1;
    return letter - 'A';
}

// weakly_canonical resolves the part of the path that exists; on error the path is only normalized
// lexically. Trailing slashes go, except for "/" itself: "/srv/dos/" becomes "/srv/dos".
std::string Canonical(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    std::string out = ec ? std::filesystem::path(path).lexically_normal().string() : p.string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string DefaultDriveC() {
    std::string base;
    // Tried in order: XDG_DATA_HOME, then HOME plus "/.local/share", each only when absolute;
    // otherwise a per-user directory under /tmp.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        base = "/tmp/morvante-" + std::to_string(getuid());
    }
    return base + "/morvante/drive_c";
}

bool IsUnder(std::string_view path, std::string_view root) {
    // A root must end at a name boundary, so "/srv/dosx" is not under "/srv/dos".
    if (root == "/") return !path.empty() && path.front() == '/';
    return path.size() >= root.size() && path.substr(0, root.size()) == root &&
           (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

std::optional<DriveMap> DriveMap::Parse(std::string_view spec, std::string* error) {
    DriveMap map;
    while (!spec.empty()) {
        const auto semi = spec.find(';');
        std::string_view entry = spec.substr(0, semi);
        spec = semi == std::string_view::npos ? std::string_view{} : spec.substr(semi + 1);
        // Empty entries from ";;" or a trailing ";" are skipped.
        if (entry.empty()) continue;
        const auto eq = entry.find('=');
        std::string_view letter = entry.substr(0, eq);
        // Both "C" and "C:" are accepted as the letter.
        if (letter.size() == 2 && letter[1] == ':') letter.remove_suffix(1);
        if (eq == std::string_view::npos || letter.size() != 1 || Index(letter[0]) < 0) {
            if (error) *error = "drive entry \"" + std::string(entry) + "\" is not LETTER=DIRECTORY";
            return std::nullopt;
        }
        const std::string_view dir = entry.substr(eq + 1);
        if (dir.empty() || dir.front() != '/') {
            if (error) *error = "drive " + std::string(letter) + ": needs an absolute host directory";
            return std::nullopt;
        }
        if (map.root(letter[0])) {
            // The last entry winning would send a board's paths to another
            // directory without a word.
            if (error) *error = "drive " + std::string(1, static_cast<char>('A' + Index(letter[0]))) + ": is given twice";
            return std::nullopt;
        }
        map.set(letter[0], std::string(dir));
    }
    // Runs after every entry, so an explicit Z entry is kept.
    map.add_host_root_as_z_unless_mapped();
    return map;
}

std::optional<DriveMap> DriveMap::FromEnvironment(std::string* error) {
    if (const char* spec = std::getenv(kEnvVar); spec && *spec) return Parse(spec, error);
    return Default();
}

DriveMap DriveMap::Default() {
    DriveMap map;
    map.set('C', DefaultDriveC());
    // Index 2 is drive C; its directory is created by root_for_use, not here.
    map.make_on_use_[2] = true;
    map.add_host_root_as_z_unless_mapped();
    return map;
}

void DriveMap::set(char letter, std::string host_root) {
    const int i = Index(letter);
    // A letter outside A..Z is ignored.
    if (i >= 0) roots_[static_cast<std::size_t>(i)] = Canonical(host_root);
}

void DriveMap::add_host_root_as_z_unless_mapped() {
    if (!roots_[25]) roots_[25] = "/";
}

const std::string* DriveMap::root(char letter) const {
    const int i = Index(letter);
    if (i < 0 || !roots_[static_cast<std::size_t>(i)]) return nullptr;
    return &*roots_[static_cast<std::size_t>(i)];
}

const std::string* DriveMap::root_for_use(char letter) {
    const int i = Index(letter);
    if (i < 0 || !roots_[static_cast<std::size_t>(i)]) return nullptr;
    if (make_on_use_[static_cast<std::size_t>(i)]) {
        std::error_code ec;
        std::filesystem::create_directories(*roots_[static_cast<std::size_t>(i)], ec);
        // The flag clears only when the create succeeds, so a failed create is tried again on the
        // next use.
        if (!ec) make_on_use_[static_cast<std::size_t>(i)] = false;
    }
    return &*roots_[static_cast<std::size_t>(i)];
}

std::vector<char> DriveMap::letters() const {
    std::vector<char> out;
    for (int i = 0; i < 26; ++i) {
        if (roots_[static_cast<std::size_t>(i)]) out.push_back(static_cast<char>('A' + i));
    }
    return out;
}

std::optional<char> DriveMap::drive_for(std::string_view canonical_host_path) const {
    std::optional<char> best;
    std::size_t best_len = 0;
    for (int i = 0; i < 26; ++i) {
        const auto& r = roots_[static_cast<std::size_t>(i)];
        if (!r || !IsUnder(canonical_host_path, *r)) continue;
        // Only a strictly longer root wins, so ties keep the earlier letter; with C=/home/u/dos
        // and Z=/, "/home/u/dos/x" gives C.
        if (!best || r->size() > best_len) {
            best = static_cast<char>('A' + i);
            best_len = r->size();
        }
    }
    return best;
}

}  // namespace mrv
