/*
 * Takes whole-file OFD locks for DOS share modes and checks whether another open holds one.
 */
#include "platform/share_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/host_error.h"

namespace mrv {

Status TakeShareLock(int fd, ShareMode mode) {
    struct flock lock {};
    lock.l_type = mode == ShareMode::Exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however it grows
    // F_OFD_SETLK does not wait: a conflicting lock fails at once instead of blocking.
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return Ok();
    // Either errno means a conflicting lock, which DOS callers see as access denied.
    if (errno == EAGAIN || errno == EACCES) return DosError::AccessDenied;
    return DosErrorFromErrno(errno);
}

bool IsHeldByAnother(const char* host_path) {
    const int fd = open(host_path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A file that cannot be opened counts as not held.
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // A write-lock probe conflicts with any read or write lock of another open; GETLK sets F_UNLCK
    // when none would block.
    const bool held = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return held;
}

}  // namespace mrv
