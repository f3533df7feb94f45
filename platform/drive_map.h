#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// Which host directory each DOS drive letter stands for.
//
// From the environment variable MRV_DRIVES, a list of LETTER=HOSTDIR joined
// by ";" (for example "C=/srv/bbs;D=/srv/files"); a letter given twice is
// an error. Without it: C: is a per-user directory
// ($XDG_DATA_HOME/morvante/drive_c, or ~/.local/share/morvante/drive_c),
// made when a path on it is first used, so that a run that never goes there
// (a usage text, an error in the arguments) leaves nothing behind. Z: is the
// host root unless the list names Z itself, so that every host path has a
// DOS name.
class DriveMap {
public:
    static constexpr const char* kEnvVar = "MRV_DRIVES";

    DriveMap() = default;

    // Parses a MRV_DRIVES value. The error text names the entry at fault.
    static std::optional<DriveMap> Parse(std::string_view spec, std::string* error);
    // C: the per-user directory (made on first use), Z: the host root.
    static DriveMap Default();
    // The map of this process: MRV_DRIVES or the default.
    static std::optional<DriveMap> FromEnvironment(std::string* error);

    // Roots are kept canonical (absolute, symbolic links resolved).
    void set(char letter, std::string host_root);
    void add_host_root_as_z_unless_mapped();

    // Nothing for an unmapped letter (either case).
    const std::string* root(char letter) const;
    // The root of a drive about to be used: a default drive's directory is
    // made here when it is missing. Nothing for an unmapped letter.
    const std::string* root_for_use(char letter);
    std::vector<char> letters() const;

    // The drive whose root contains host_path (canonical), longest root first.
    std::optional<char> drive_for(std::string_view canonical_host_path) const;

private:
    std::array<std::optional<std::string>, 26> roots_;
    std::array<bool, 26> make_on_use_{};
};

}  // namespace mrv
