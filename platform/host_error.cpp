/*
 * Maps a host errno to the nearest DOS error code; a missing entry (ENOENT) becomes whichever
 * error the caller passes, and anything unlisted becomes a general failure.
 */
#include "platform/host_error.h"

#include <cerrno>

namespace mrv {

DosError DosErrorFromErrno(int host_errno, DosError when_missing) {
    switch (host_errno) {
        case 0: return DosError::None;
        // A caller looking for a directory passes PathNotFound here, and the default is
        // FileNotFound.
        case ENOENT: return when_missing;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG: return DosError::PathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ENOTEMPTY:
        case EEXIST:
        case EBUSY:
        case ETXTBSY: return DosError::AccessDenied;
        case EROFS: return DosError::WriteProtected;
        case EMFILE:
        case ENFILE: return DosError::TooManyOpenFiles;
        case EXDEV: return DosError::NotSameDevice;
        case ENOMEM: return DosError::InsufficientMemory;
        // EAGAIN, for example from a lock already held, is reported as a sharing violation.
        case EAGAIN: return DosError::SharingViolation;
        case ENOSPC:
        case EDQUOT: return DosError::WriteFault;
        case EBADF: return DosError::InvalidHandle;
        case ENOEXEC: return DosError::InvalidFormat;
        case EINVAL: return DosError::InvalidAccess;
        default: return DosError::GeneralFailure;
    }
}

}  // namespace mrv
