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
// by ";" (for example "C=/srv/bbs;D=/srv/files"). Without it: C: is a
// per-user directory ($XDG_DATA_HOME/morvante/drive_c, or
// ~/.local/share/morvante/drive_c), created when missing. Z: is the host root
// unless the list names Z itself, so that every host path has a DOS name.
class DriveMap {
public:
    static constexpr const char* kEnvVar = "MRV_DRIVES";

    DriveMap() = default;

    // Parses a MRV_DRIVES value. The error text names the entry at fault.
    static std::optional<DriveMap> Parse(std::string_view spec, std::string* error);
    // C: the per-user directory (created when missing), Z: the host root.
    static DriveMap Default();
    // The map of this process: MRV_DRIVES or the default.
    static std::optional<DriveMap> FromEnvironment(std::string* error);

    // Roots are kept canonical (absolute, symbolic links resolved).
    void set(char letter, std::string host_root);
    void add_host_root_as_z_unless_mapped();

    // Nothing for an unmapped letter (either case).
    const std::string* root(char letter) const;
    std::vector<char> letters() const;

    // The drive whose root contains host_path (canonical), longest root first.
    std::optional<char> drive_for(std::string_view canonical_host_path) const;

private:
    std::array<std::optional<std::string>, 26> roots_;
};

}  // namespace mrv
