/*
 * Maps DOS attribute bits onto a host entry. Read-only goes onto the owner's write permission, and
 * hidden, system and archive go onto the Samba-style "user.DOSATTRIB" extended attribute. Reading
 * merges the entry's type, its mode and the stored text. Writing changes mode and stored text in
 * an order that keeps the entry writable while the attribute is stored. A file system without
 * extended attributes is reported once per process and is otherwise treated as having nothing
 * stored.
 */
#include "platform/dos_attributes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/xattr.h>

#include "platform/host_error.h"
#include "platform/platform_notices.h"

namespace mrv {

namespace {

constexpr const char* kXattrName = "user.DOSATTRIB";
// Only these bits are taken from the stored value; directory and read-only always come from the
// host entry itself.
constexpr std::uint8_t kStoredBits = attr::kHidden | attr::kSystem | attr::kArchive;

bool XattrUnsupported(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

// The static flag shows the notice once per process, naming only the first path that met the
// problem.
void NoteNoXattrOnce(const std::string& host_path) {
    static bool noted = false;
    if (noted) return;
    noted = true;
    AddPlatformNotice("! No extended attributes on the file system of " + host_path +
                      ": hidden, system and archive flags are not kept");
}

// Reads the stored attribute: "0x" and hex digits, perhaps followed by a zero
// byte and Samba's binary tail. Nothing when absent or unreadable.
std::optional<std::uint8_t> ReadStored(const std::string& host_path) {
    char buf[128];
    // One byte is held back for the terminating zero written below; a longer value makes getxattr
    // fail and counts as nothing stored.
    const ssize_t n = getxattr(host_path.c_str(), kXattrName, buf, sizeof buf - 1);
    if (n < 0) {
        if (XattrUnsupported(errno)) NoteNoXattrOnce(host_path);
        return std::nullopt;
    }
    buf[n] = '\0';
    // At least "0x" and one more byte are needed.
    if (n < 3 || buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return std::nullopt;
    char* end = nullptr;
    // strtoul stops at the zero byte before any binary tail. For example, "0x22" gives 0x22, which
    // is archive plus hidden.
    const unsigned long v = std::strtoul(buf + 2, &end, 16);
    if (end == buf + 2) return std::nullopt;
    // Only the low byte is kept; higher bits of a larger value are dropped.
    return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

std::uint8_t DosAttributesOf(const std::string& host_path, const struct stat& st) {
    const bool dir = S_ISDIR(st.st_mode);
    std::uint8_t a = dir ? attr::kDirectory : 0;
    // Only the owner's write bit decides read-only; the group and other bits play no part.
    if (!(st.st_mode & S_IWUSR)) a |= attr::kReadOnly;
    if (auto stored = ReadStored(host_path)) {
        a |= static_cast<std::uint8_t>(*stored & kStoredBits);
    } else if (!dir) {
        a |= attr::kArchive;
    }
    return a;
}

Status SetDosAttributes(const std::string& host_path, std::uint8_t attributes) {
    // Directory, volume and the top two bits cannot be set, and asking for them gives AccessDenied
    // before anything on the host changes.
    if (attributes & (attr::kDirectory | attr::kVolume | 0xC0)) return DosError::AccessDenied;
    struct stat st {};
    if (stat(host_path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
    const mode_t old_mode = st.st_mode & 07777;
    // Setting read-only clears write for owner, group and others; clearing it gives write back to
    // the owner only.
    const mode_t new_mode = (attributes & attr::kReadOnly)
                                ? static_cast<mode_t>(old_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                : static_cast<mode_t>(old_mode | S_IWUSR);
    // User extended attributes need write permission: make the entry writable
    // before storing them, read-only only afterwards.
    const bool gains_write = (new_mode & S_IWUSR) && !(old_mode & S_IWUSR);
    // When the entry goes from read-only to writable, the chmod comes first so that the setxattr
    // below is allowed.
    if (gains_write && chmod(host_path.c_str(), new_mode) != 0) return DosErrorFromErrno(errno);

    // Samba stores the whole attribute, directory and read-only bits included.
    const unsigned whole = attributes | (S_ISDIR(st.st_mode) ? attr::kDirectory : 0);
    // whole stays below 0x40, so "0x" and at most two hex digits plus the zero fit in eight bytes.
    char text[8];
    const int len = std::snprintf(text, sizeof text, "0x%x", whole);
    if (setxattr(host_path.c_str(), kXattrName, text, static_cast<std::size_t>(len), 0) != 0) {
        // Missing extended attribute support is not an error: the mode change still goes through,
        // and only hidden, system and archive are lost.
        if (!XattrUnsupported(errno)) return DosErrorFromErrno(errno);
        NoteNoXattrOnce(host_path);
    }
    // Removing write waits until after setxattr. A failure here leaves the new attribute stored
    // with the old mode.
    if (!gains_write && new_mode != old_mode && chmod(host_path.c_str(), new_mode) != 0) {
        return DosErrorFromErrno(errno);
    }
    return Ok();
}

// A failure, such as there being no attribute to remove, is ignored; the entry then reads as a
// fresh archive file either way.
void ClearStoredAttributes(const std::string& host_path) { removexattr(host_path.c_str(), kXattrName); }

}  // namespace mrv
