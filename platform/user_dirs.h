#pragma once

#include <optional>
#include <string>

namespace mrv {

// The user's configuration directory by the XDG rules: $XDG_CONFIG_HOME when
// it is an absolute path, else ".config" in the user's home directory ($HOME,
// or the password database's entry); "" when there is no home directory.
std::string XdgConfigHome();

struct WritableDir {
    bool made = false;               // the directory (or a parent) did not exist and was made
    std::optional<std::string> error;  // why it cannot be used, naming the directory
};

enum class DirAccess { Read, Write };

// Makes a host directory with its parents when it is missing; with
// DirAccess::Write, checks that this process may create files in it.
WritableDir MakeWritableDir(const std::string& host_dir, DirAccess access = DirAccess::Write);

}  // namespace mrv
