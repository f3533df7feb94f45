/*
 * Wraps one host file descriptor as a DOS file handle. The three ways to open (an existing file,
 * create-or-truncate, create-new) check the host entry, refuse symbolic links when writing, and
 * take a share lock. Only then do they hand back a DosFile that owns the descriptor. Reads and
 * writes loop until the buffer is done or the file or disk ends, positions and sizes are clamped
 * to 32 bits, and host errors become DOS errors through DosErrorFromErrno. A closed or moved-from
 * DosFile holds -1, and the calls that use the descriptor answer InvalidHandle.
 */
#include "platform/dos_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_attributes.h"
#include "platform/host_clock.h"
#include "platform/host_error.h"
#include "platform/share_lock.h"

namespace mrv {

namespace {

int OpenFlags(OpenMode mode) {
    switch (mode) {
        case OpenMode::ReadOnly: return O_RDONLY;
        case OpenMode::WriteOnly: return O_WRONLY;
        case OpenMode::ReadWrite: return O_RDWR;
    }
    // Reached only for a value outside the enum.
    return O_RDONLY;
}

// DOS files end below 4 GiB; positions and sizes beyond are clamped.
std::uint32_t Clamp32(off_t v) {
    // For example, a 5 GiB file reports 4294967295 as its size.
    return v > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(v);
}

}  // namespace

DosFile::DosFile(int fd, OpenMode mode, std::string host_path)
    : fd_(fd), mode_(mode), host_path_(std::move(host_path)) {}

// Leaving -1 in the source keeps its destructor from closing the descriptor this object now owns.
DosFile::DosFile(DosFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), mode_(other.mode_), host_path_(std::move(other.host_path_)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first; otherwise it would stay open with nothing
        // owning it.
        close();
        fd_ = std::exchange(other.fd_, -1);
        mode_ = other.mode_;
        host_path_ = std::move(other.host_path_);
    }
    return *this;
}

DosFile::~DosFile() { close(); }

void DosFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Result<DosFile> DosFile::OpenHost(const std::string& host_path, OpenMode mode) {
    struct stat st {};
    if (stat(host_path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
    // Only regular files open; a directory or device answers AccessDenied.
    if (!S_ISREG(st.st_mode)) return DosError::AccessDenied;
    // A file without the owner's write bit is read-only to DOS, so write opens are refused before
    // the host is tried.
    if (mode != OpenMode::ReadOnly && !(st.st_mode & S_IWUSR)) return DosError::AccessDenied;  // read-only
    // Never write through a symbolic link: an unpacked archive may hold one
    // that points anywhere on the host.
    const int no_follow = mode == OpenMode::ReadOnly ? 0 : O_NOFOLLOW;
    // stat above follows links, so those checks apply to a link's target. On write opens,
    // O_NOFOLLOW then fails with ELOOP when the last component is a link.
    const int fd = ::open(host_path.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NOCTTY | no_follow);
    if (fd < 0 && errno == ELOOP) return DosError::AccessDenied;
    if (fd < 0) return DosErrorFromErrno(errno);
    // Read opens ask for a shared lock and the others for an exclusive one; on failure the
    // descriptor is closed and the lock's error returned.
    const Status locked = TakeShareLock(fd, mode == OpenMode::ReadOnly ? ShareMode::Shared : ShareMode::Exclusive);
    if (!locked) {
        ::close(fd);
        return locked.error();
    }
    return DosFile(fd, mode, host_path);
}

Result<DosFile> DosFile::CreateHost(const std::string& host_path) {
    struct stat st {};
    // lstat, unlike the stat in OpenHost, sees a link itself, and a link is not a regular file, so
    // it is refused here.
    const bool existed = lstat(host_path.c_str(), &st) == 0;
    if (existed && (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))) return DosError::AccessDenied;
    const int fd = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == ELOOP) return DosError::AccessDenied;  // a symbolic link: see OpenHost
    if (fd < 0) return DosErrorFromErrno(errno, DosError::PathNotFound);
    const Status locked = TakeShareLock(fd, ShareMode::Exclusive);
    if (!locked) {
        ::close(fd);
        return locked.error();
    }
    // Truncation waits for the lock, so a file another holder has locked is not emptied before the
    // lock fails.
    if (ftruncate(fd, 0) != 0) {
        const int e = errno;
        ::close(fd);
        return DosErrorFromErrno(e);
    }
    // Only a file that existed can carry a stored attribute to forget.
    if (existed) ClearStoredAttributes(host_path);  // a rewritten file is a fresh archive file
    return DosFile(fd, OpenMode::ReadWrite, host_path);
}

Result<DosFile> DosFile::CreateNewHost(const std::string& host_path) {
    // O_EXCL makes the open fail when the name exists, which becomes FileExists.
    const int fd = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EEXIST) return DosError::FileExists;
    if (fd < 0) return DosErrorFromErrno(errno, DosError::PathNotFound);
    const Status locked = TakeShareLock(fd, ShareMode::Exclusive);
    if (!locked) {
        // Another process opened the new file between its making and its
        // lock: the file stands, made by this process but not held.
        ::close(fd);
        return DosError::SharingViolation;
    }
    return DosFile(fd, OpenMode::ReadWrite, host_path);
}

Result<std::size_t> DosFile::read(std::span<std::uint8_t> out) {
    if (fd_ < 0) return DosError::InvalidHandle;
    if (mode_ == OpenMode::WriteOnly) return DosError::AccessDenied;
    std::size_t done = 0;
    while (done < out.size()) {
        // read may return fewer bytes than asked for. The loop goes on until end of file (n == 0)
        // or an error, so a short count always means the file ended.
        const ssize_t n = ::read(fd_, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return DosErrorFromErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Result<std::size_t> DosFile::write(std::span<const std::uint8_t> in) {
    if (fd_ < 0) return DosError::InvalidHandle;
    if (mode_ == OpenMode::ReadOnly) return DosError::AccessDenied;
    std::size_t done = 0;
    while (done < in.size()) {
        const ssize_t n = ::write(fd_, in.data() + done, in.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Bytes already written before the limit still count, and done may be 0.
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;  // DOS: a short count
            return DosErrorFromErrno(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Result<std::uint32_t> DosFile::seek(std::int64_t offset, SeekFrom from) {
    if (fd_ < 0) return DosError::InvalidHandle;
    const int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    // A position before the start makes lseek fail and gives a DOS error. A position past 4 GiB
    // succeeds but is reported clamped.
    const off_t pos = lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos < 0) return DosErrorFromErrno(errno);
    return Clamp32(pos);
}

Result<std::uint32_t> DosFile::size() {
    if (fd_ < 0) return DosError::InvalidHandle;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
    return Clamp32(st.st_size);
}

Status DosFile::commit() {
    if (fd_ < 0) return DosError::InvalidHandle;
    // EINVAL comes from a descriptor that cannot be synced and counts as success; other failures
    // default to WriteFault.
    if (::fsync(fd_) != 0 && errno != EINVAL) return DosErrorFromErrno(errno, DosError::WriteFault);
    return Ok();
}

Status DosFile::truncate_here() {
    if (fd_ < 0) return DosError::InvalidHandle;
    if (mode_ == OpenMode::ReadOnly) return DosError::AccessDenied;
    // Cuts at the current position. For example, after a seek to 100 in a 500-byte file, the file
    // becomes 100 bytes long.
    const off_t pos = lseek(fd_, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(fd_, pos) != 0) return DosErrorFromErrno(errno);
    return Ok();
}

Status DosFile::share_lock() {
    if (fd_ < 0) return DosError::InvalidHandle;
    // Always a shared lock, whatever the open mode.
    return TakeShareLock(fd_, ShareMode::Shared);
}

// Compares device and inode of the open descriptor with what the path names now, so a file
// deleted, renamed or replaced since opening gives false.
bool DosFile::still_named() const {
    struct stat open_st {}, named_st {};
    return fd_ >= 0 && fstat(fd_, &open_st) == 0 && lstat(host_path_.c_str(), &named_st) == 0 &&
           open_st.st_dev == named_st.st_dev && open_st.st_ino == named_st.st_ino;
}

Result<std::uint32_t> DosFile::get_time() {
    if (fd_ < 0) return DosError::InvalidHandle;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
    // Reads the modification time through the descriptor rather than the path, so a renamed open
    // file still answers.
    return PackedFromHostTime(st.st_mtime);
}

Status DosFile::set_time(std::uint32_t packed) {
    if (fd_ < 0) return DosError::InvalidHandle;
    struct timespec times[2];
    // UTIME_OMIT leaves the access time as it is; only the modification time is set, in whole
    // seconds.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = HostTimeFromPacked(packed);
    times[1].tv_nsec = 0;
    if (futimens(fd_, times) != 0) return DosErrorFromErrno(errno);
    return Ok();
}

}  // namespace mrv
