/*
 * Finds the user's XDG configuration directory from the environment or the password database, and
 * prepares a host directory for use by creating it with its parents and, on request, checking
 * write access; failures come back as text naming the directory, not as exceptions.
 */
#include "platform/user_dirs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace mrv {

std::string XdgConfigHome() {
    // Only an absolute value counts, so a relative or empty XDG_CONFIG_HOME falls through to the
    // home directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env == '/') {
        home = env;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') {
        home = pw->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.config";
}

WritableDir MakeWritableDir(const std::string& host_dir, DirAccess need) {
    WritableDir out;
    std::error_code ec;
    if (!std::filesystem::is_directory(host_dir, ec)) {
        std::filesystem::create_directories(host_dir, ec);
        // A path that still is not a directory after creation fails even without an error code,
        // and the message then says "not a directory".
        if (ec || !std::filesystem::is_directory(host_dir, ec)) {
            out.error = host_dir + " cannot be made (" + (ec ? ec.message() : std::string("not a directory")) + ")";
            return out;
        }
        out.made = true;
    }
    // X_OK is asked for with W_OK because creating an entry in a directory also needs search
    // permission on it.
    if (need == DirAccess::Write && access(host_dir.c_str(), W_OK | X_OK) != 0) {
        out.error = host_dir + " cannot be written (" + std::strerror(errno) + ")";
    }
    return out;
}

}  // namespace mrv
