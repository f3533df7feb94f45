#include "platform/directory_watch.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace mrv {

namespace {

constexpr std::uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kSelfChanges = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// File systems whose every change passes through this kernel, so that the
// watch sees it. Network file systems (NFS, SMB, FUSE, ...) and layered ones
// are left out: a change made below them or on another machine goes unseen.
bool ChangesAllSeenHere(long type) {
    switch (static_cast<unsigned long>(type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x58465342UL:  // XFS
        case 0x9123683EUL:  // Btrfs
        case 0x01021994UL:  // tmpfs
        case 0xF2F52010UL:  // F2FS
        case 0x2FC12FC1UL:  // ZFS
        case 0xCA451A4EUL:  // bcachefs
        case 0x4D44UL:      // FAT
        case 0x2011BAB0UL:  // exFAT
            return true;
        default:
            return false;
    }
}

}  // namespace

DirectoryWatch::~DirectoryWatch() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<int> DirectoryWatch::add(const std::string& host_dir) {
    if (unavailable_) return std::nullopt;
    struct statfs fs {};
    if (statfs(host_dir.c_str(), &fs) != 0 || !ChangesAllSeenHere(fs.f_type)) return std::nullopt;
    if (fd_ < 0) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            unavailable_ = true;  // no more instances: the caller checks the other way
            return std::nullopt;
        }
    }
    const int wd = inotify_add_watch(fd_, host_dir.c_str(), kNameChanges | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (wd < 0) return std::nullopt;
    return wd;
}

void DirectoryWatch::remove(int watch) {
    if (fd_ >= 0 && watch >= 0) (void)inotify_rm_watch(fd_, watch);
}

std::vector<DirectoryWatch::Event> DirectoryWatch::take() {
    std::vector<Event> events;
    if (fd_ < 0) return events;
    alignas(inotify_event) std::array<char, 16384> buf;
    for (;;) {
        const ssize_t got = ::read(fd_, buf.data(), buf.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // EAGAIN: nothing more
        std::size_t at = 0;
        const auto end = static_cast<std::size_t>(got);
        while (at + sizeof(inotify_event) <= end) {
            inotify_event e;
            std::memcpy(&e, buf.data() + at, sizeof e);
            const std::size_t next = at + sizeof(inotify_event) + e.len;
            if (next > end) break;
            Event out;
            out.watch = e.wd;
            if (e.mask & IN_Q_OVERFLOW) {
                out.watch = -1;
                out.kind = Kind::Overflow;
            } else if (e.mask & kSelfChanges) {
                out.kind = Kind::Gone;
            } else if (e.mask & kNameChanges) {
                out.kind = (e.mask & (IN_CREATE | IN_MOVED_TO)) ? Kind::Added : Kind::Removed;
                const char* name = buf.data() + at + sizeof(inotify_event);
                out.name.assign(name, strnlen(name, e.len));
            } else {
                at = next;
                continue;
            }
            events.push_back(std::move(out));
            at = next;
        }
    }
    return events;
}

}  // namespace mrv
