#include "platform/identity_mark.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <sys/xattr.h>

#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr const char* kMarkName = "user.MRV.CHECKED";

bool XattrUnsupported(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

// The mark's text for the file as it is: a version, then size, modification
// time to the nanosecond and inode.
std::string MarkText(const struct stat& st) {
    return "1 " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino);
}

}  // namespace

MarkStore StoreIdentityMark(std::string_view dos_path) {
    auto host = Dos().host_path_of(dos_path);
    struct stat st {};
    if (!host || stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return MarkStore::Failed;
    const std::string text = MarkText(st);
    // A user attribute needs write permission: a read-only file gets it for
    // the moment (which changes neither its size nor its time).
    const bool read_only = !(st.st_mode & S_IWUSR);
    if (read_only && chmod(host->c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) return MarkStore::Failed;
    const int stored = setxattr(host->c_str(), kMarkName, text.data(), text.size(), 0);
    const int error = errno;
    if (read_only) (void)chmod(host->c_str(), st.st_mode & 07777);
    if (stored == 0) return MarkStore::Stored;
    return XattrUnsupported(error) ? MarkStore::NotKept : MarkStore::Failed;
}

IdentityMark CompareIdentityMark(std::string_view dos_path) {
    auto host = Dos().host_path_of(dos_path);
    struct stat st {};
    if (!host || stat(host->c_str(), &st) != 0) return IdentityMark::Missing;
    char buf[128];
    const ssize_t n = getxattr(host->c_str(), kMarkName, buf, sizeof buf);
    if (n < 0) return XattrUnsupported(errno) ? IdentityMark::NotKept : IdentityMark::Missing;
    return std::string_view(buf, static_cast<std::size_t>(n)) == MarkText(st) ? IdentityMark::Matches
                                                                              : IdentityMark::Changed;
}

}  // namespace mrv
