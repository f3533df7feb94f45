#include "platform/dos_filesystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "platform/dos_attributes.h"
#include "platform/host_clock.h"
#include "platform/host_error.h"
#include "platform/platform_notices.h"
#include "platform/share_lock.h"

namespace mrv {

namespace {

constexpr std::size_t kMaxCachedDirs = 256;
// A listing made less than this long after the directory last changed may
// miss a change made within the same time-stamp tick. Time stamps with a
// fraction of a second come from the kernel's coarse clock, whose tick is
// at most 10 ms: two ticks and a margin cover it. Whole seconds (and FAT's
// two seconds) need the long window.
constexpr long kRacyWindowNs = 2'000'000'000L;
constexpr long kFineRacyWindowNs = 50'000'000L;

// Most changes (a plain 8.3 name made or removed) move no other name and
// are taken in place; false when one would (the table is then to be built
// anew).
bool TakeInPlace(DirectoryNames& names, const std::vector<std::string>& added, const std::vector<std::string>& removed) {
    return std::all_of(removed.begin(), removed.end(), [&](const auto& r) { return names.remove(r); }) &&
           std::all_of(added.begin(), added.end(), [&](const auto& a) { return names.add(a); });
}

// A time stamp no directory has: a listing marked with it is read again.
constexpr timespec kNeverStamped{0, -1};

long RacyWindowNs(const timespec& stamp) { return stamp.tv_nsec != 0 ? kFineRacyWindowNs : kRacyWindowNs; }

int DriveIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

long long NsBetween(const timespec& earlier, const timespec& later) {
    return (static_cast<long long>(later.tv_sec) - earlier.tv_sec) * 1'000'000'000LL + (later.tv_nsec - earlier.tv_nsec);
}

std::optional<std::vector<std::string>> ReadHostDir(const std::string& host_dir) {
    DIR* d = opendir(host_dir.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        names.emplace_back(n);
    }
    closedir(d);
    return names;
}

std::string BaseName(const std::string& host_path) {
    const auto slash = host_path.rfind('/');
    return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

std::uint32_t Clamp32(off_t v) { return v > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(v); }

// DOS hides entries with the hidden, system or directory bit unless the
// search asks for them.
bool PassesAttributeMask(std::uint8_t entry_attr, std::uint8_t mask) {
    constexpr std::uint8_t kSpecial = attr::kHidden | attr::kSystem | attr::kDirectory;
    return (entry_attr & kSpecial & ~mask) == 0;
}

}  // namespace

DosFileSystem::DosFileSystem(DriveMap map) : map_(std::move(map)) {
    const auto letters = map_.letters();
    if (!letters.empty()) current_drive_ = map_.root('C') ? 'C' : letters.front();
}

std::unique_ptr<DosFileSystem> DosFileSystem::FromEnvironment(std::string* error) {
    auto map = DriveMap::FromEnvironment(error);
    if (!map) return nullptr;
    auto fs = std::make_unique<DosFileSystem>(std::move(*map));
    std::error_code ec;
    const auto host_cwd = std::filesystem::current_path(ec);
    if (!ec) {
        if (auto dos = fs->dos_path_of_host(host_cwd.string())) {
            if (auto p = fs->absolute(*dos)) {
                fs->current_drive_ = p->drive;
                fs->cwd(p->drive) = p->parts;
            }
        }
    }
    return fs;
}

std::vector<std::string>& DosFileSystem::cwd(char drive) {
    return cwd_[static_cast<std::size_t>(DriveIndex(drive))];
}

Status DosFileSystem::select_drive(char letter) {
    if (DriveIndex(letter) < 0 || !map_.root(letter)) return DosError::InvalidDrive;
    current_drive_ = static_cast<char>(DriveIndex(letter) + 'A');
    return Ok();
}

Result<std::string> DosFileSystem::current_dir(char drive) const {
    if (drive == 0) drive = current_drive_;
    const int i = DriveIndex(drive);
    if (i < 0 || !map_.root(drive)) return DosError::InvalidDrive;
    std::string out;
    for (const auto& part : cwd_[static_cast<std::size_t>(i)]) out += "\\" + part;
    return out.empty() ? std::string("\\") : out;
}

Result<DosPath> DosFileSystem::absolute(std::string_view text, Wildcards wildcards) const {
    if (text.empty()) return DosError::PathNotFound;
    DosPath path;
    path.drive = current_drive_;
    if (text.size() >= 2 && text[1] == ':') {
        if (DriveIndex(text[0]) < 0 || !map_.root(text[0])) return DosError::InvalidDrive;
        path.drive = static_cast<char>(DriveIndex(text[0]) + 'A');
        text.remove_prefix(2);
    }
    const bool rooted = !text.empty() && (text.front() == '\\' || text.front() == '/');
    if (!rooted) path.parts = cwd_[static_cast<std::size_t>(DriveIndex(path.drive))];
    if (rooted) text.remove_prefix(1);

    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view comp = text.substr(start, end - start);
        const bool last = end == text.size();
        if (comp.empty()) {
            if (!last) return DosError::PathNotFound;  // "\\" inside a path
        } else if (comp == ".") {
        } else if (comp == "..") {
            if (path.parts.empty()) return DosError::PathNotFound;
            path.parts.pop_back();
        } else {
            auto canonical = CanonicalDosName(comp, last ? wildcards : Wildcards::Refused, Truncation::LikeDos);
            if (!canonical) return DosError::PathNotFound;
            path.parts.push_back(std::move(*canonical));
        }
        start = end + 1;
    }
    return path;
}

const DosFileSystem::CachedNames* DosFileSystem::names_of(const std::string& host_dir, Freshness freshness) {
    struct stat st {};
    if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        forget(host_dir);
        return nullptr;
    }
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const auto recent = [&now](const timespec& t) { return NsBetween(t, now) < RacyWindowNs(t); };
    if (freshness == Freshness::Cached) {
        // A watched directory reports every change as it is made, by any
        // process, so its listing holds, whatever its time stamps say, until
        // a change that is not the program's own is reported: the watch
        // starts before the read, so a change the read missed is reported
        // after it. A directory without a watch (a network share) is checked
        // by its time stamps and the racy rule.
        if (const auto it = cache_.find(host_dir); it != cache_.end() && it->second.watch >= 0) {
            take_reports();
            const CachedNames& c = it->second;
            if (c.watch >= 0 && !c.changed && c.dev == st.st_dev && c.ino == st.st_ino) return &it->second;
        }
        const auto it = cache_.find(host_dir);
        if (it != cache_.end() && it->second.watch < 0 && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
            SameTime(it->second.mtime, st.st_mtim) && SameTime(it->second.ctime, st.st_ctim)) {
            // A racy listing is made again once the directory has been quiet
            // long enough; the new one can then be trusted.
            const bool quiet_now = !recent(st.st_mtim) && !recent(st.st_ctim);
            if (!(it->second.racy && quiet_now)) return &it->second;
        }
    }
    if (cache_.size() >= kMaxCachedDirs && !cache_.contains(host_dir)) drop_all();
    // The watch starts before the read: a change the read may miss is
    // reported afterwards. Reports already waiting are of changes the read
    // will see.
    std::optional<int> watch = watch_.add(host_dir);
    if (watch) {
        take_reports();
        if (const auto w = watched_.find(*watch); w != watched_.end() && w->second != host_dir) {
            watch.reset();  // the same directory under another name keeps the watch
        }
    }
    auto host_names = ReadHostDir(host_dir);
    if (!host_names) {
        forget(host_dir);
        return nullptr;
    }
    const auto [it, made] = cache_.try_emplace(host_dir);
    CachedNames& entry = it->second;
    // A listing that finds the names the table was built from keeps the
    // table: the DOS names follow from the host names alone.
    const bool same = !made && entry.dev == st.st_dev && entry.ino == st.st_ino && entry.names.same_hosts(*host_names);
    if (entry.watch >= 0 && entry.watch != watch.value_or(-1)) {
        watch_.remove(entry.watch);  // a directory that was moved away, or replaced
        watched_.erase(entry.watch);
    }
    entry.dev = st.st_dev;
    entry.ino = st.st_ino;
    entry.mtime = st.st_mtim;
    entry.ctime = st.st_ctim;
    entry.watch = watch.value_or(-1);
    entry.changed = false;
    if (watch) watched_[*watch] = host_dir;
    entry.racy = !watch && (recent(st.st_mtim) || recent(st.st_ctim));
    if (!same) entry.names = DirectoryNames::FromHostNames(std::move(*host_names));
    return &entry;
}

void DosFileSystem::drop(std::unordered_map<std::string, CachedNames>::iterator it) {
    if (it->second.watch >= 0) {
        watch_.remove(it->second.watch);
        watched_.erase(it->second.watch);
    }
    cache_.erase(it);
}

void DosFileSystem::drop_all() {
    while (!cache_.empty()) drop(cache_.begin());
}

void DosFileSystem::forget(const std::string& host_dir) {
    if (const auto it = cache_.find(host_dir); it != cache_.end()) drop(it);
}

void DosFileSystem::take_reports(const std::vector<DirChange>& own) {
    // The program's own changes, each expected once; the kernel reports
    // them as they are made, so they are all waiting by now.
    std::vector<std::tuple<const std::string*, bool, const std::string*>> expected;
    for (const auto& c : own) {
        for (const auto& a : c.added) expected.emplace_back(&c.dir, true, &a);
        for (const auto& r : c.removed) expected.emplace_back(&c.dir, false, &r);
    }
    for (const auto& e : watch_.take()) {
        if (e.kind == DirectoryWatch::Kind::Overflow) {
            for (auto& [dir, c] : cache_) c.changed = true;
            continue;
        }
        const auto w = watched_.find(e.watch);
        if (w == watched_.end()) continue;  // a watch already let go
        const auto it = cache_.find(w->second);
        if (it == cache_.end()) {
            watched_.erase(w);
            continue;
        }
        CachedNames& c = it->second;
        if (e.kind == DirectoryWatch::Kind::Gone) {
            watch_.remove(e.watch);
            watched_.erase(w);
            c.watch = -1;
            c.mtime = c.ctime = kNeverStamped;
            continue;
        }
        const bool added = e.kind == DirectoryWatch::Kind::Added;
        const auto mine = std::find_if(expected.begin(), expected.end(), [&](const auto& x) {
            return *std::get<0>(x) == w->second && std::get<1>(x) == added && *std::get<2>(x) == e.name;
        });
        if (mine != expected.end()) {
            expected.erase(mine);
        } else {
            c.changed = true;
        }
    }
}

void DosFileSystem::note_move(const HostLocation& src, bool src_current, const HostLocation& dst, bool dst_current) {
    if (src.parent_host == dst.parent_host) {
        note_change(src.parent_host, src_current, {BaseName(dst.host_path)}, {BaseName(src.host_path)});
    } else {
        note_changes({DirChange{src.parent_host, src_current, {}, {BaseName(src.host_path)}},
                      DirChange{dst.parent_host, dst_current, {BaseName(dst.host_path)}, {}}});
    }
}

bool DosFileSystem::listing_current(const std::string& host_dir) {
    const auto it = cache_.find(host_dir);
    if (it == cache_.end()) return false;
    if (it->second.watch >= 0) return true;  // the reports taken with the change decide
    struct stat st {};
    return stat(host_dir.c_str(), &st) == 0 && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
           SameTime(it->second.mtime, st.st_mtim) && SameTime(it->second.ctime, st.st_ctim);
}

void DosFileSystem::note_change(const std::string& host_dir, bool was_current, const std::vector<std::string>& added,
                                const std::vector<std::string>& removed) {
    note_changes({DirChange{host_dir, was_current, added, removed}});
}

void DosFileSystem::note_changes(const std::vector<DirChange>& changes) {
    take_reports(changes);
    for (const auto& change : changes) {
        const auto it = cache_.find(change.dir);
        if (it == cache_.end()) continue;
        CachedNames& entry = it->second;
        DirectoryNames& names = entry.names;
        if (entry.watch >= 0 ? entry.changed : !change.was_current) {
            // Someone else changed the directory too: the next look reads it
            // again. The table, with this change, is kept for that look to
            // compare with, as most of the directory is still as it was.
            if (!TakeInPlace(names, change.added, change.removed)) {
                drop(it);
                continue;
            }
            entry.mtime = entry.ctime = kNeverStamped;
            entry.racy = true;
            continue;
        }
        // The listing as it was, with this change.
        if (!TakeInPlace(names, change.added, change.removed)) {
            std::vector<std::string> hosts;
            hosts.reserve(names.entries().size() + change.added.size());
            for (const auto& e : names.entries()) {
                if (std::find(change.removed.begin(), change.removed.end(), e.host) == change.removed.end()) {
                    hosts.push_back(e.host);
                }
            }
            for (const auto& a : change.added) {
                if (std::find(hosts.begin(), hosts.end(), a) == hosts.end()) hosts.push_back(a);
            }
            names = DirectoryNames::FromHostNames(std::move(hosts));
        }
        if (entry.watch >= 0) continue;  // the reports tell of any other change
        // Another process may have changed the directory between the look
        // that found the listing current and this change, unseen in the time
        // stamps taken now: the listing counts as racy, so that a name it
        // lacks is looked for in the directory itself until the directory
        // has been quiet long enough.
        struct stat st {};
        if (stat(change.dir.c_str(), &st) != 0) {
            drop(it);
            continue;
        }
        entry.mtime = st.st_mtim;
        entry.ctime = st.st_ctim;
        entry.racy = true;
    }
}

std::optional<std::string> DosFileSystem::lookup(const std::string& host_dir, const std::string& dos_name) {
    // A listing of a directory that has not changed since, and had not
    // changed just before it was made, answers for itself.
    const CachedNames* cached = nullptr;
    if (const auto it = cache_.find(host_dir); it != cache_.end()) {
        cached = names_of(host_dir, Freshness::Cached);
        if (cached && !cached->racy) {
            const std::string* host = cached->names.host_for(dos_name);
            return host ? std::optional<std::string>(*host) : std::nullopt;
        }
    }
    // An entry spelled exactly as the DOS name always owns that name (an
    // all-upper spelling sorts before its case variants), so no listing is
    // needed for it.
    std::string spelled = HostSpelling(dos_name);
    struct stat st {};
    if (lstat(JoinHost(host_dir, spelled).c_str(), &st) == 0) return spelled;

    // Otherwise a listing decides; one that may have missed a change in the
    // same time-stamp tick is checked against the directory itself.
    if (!cached) cached = names_of(host_dir, Freshness::Cached);
    if (!cached) return std::nullopt;
    if (const std::string* host = cached->names.host_for(dos_name)) {
        if (!cached->racy || lstat(JoinHost(host_dir, *host).c_str(), &st) == 0) return *host;
    } else if (!cached->racy) {
        return std::nullopt;
    }
    cached = names_of(host_dir, Freshness::Fresh);
    if (!cached) return std::nullopt;
    if (const std::string* host = cached->names.host_for(dos_name)) return *host;
    return std::nullopt;
}

Result<HostLocation> DosFileSystem::locate(const DosPath& path) {
    const std::string* root = map_.root_for_use(path.drive);
    if (!root) return DosError::InvalidDrive;
    HostLocation loc;
    loc.host_path = *root;
    loc.parent_host = *root;
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        const bool last = i + 1 == path.parts.size();
        auto host_name = lookup(loc.host_path, path.parts[i]);
        if (!host_name) {
            if (!last) return DosError::PathNotFound;
            struct stat st {};
            if (stat(loc.host_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosError::PathNotFound;
            loc.parent_host = loc.host_path;
            loc.host_path = JoinHost(loc.host_path, HostSpelling(path.parts[i]));
            loc.exists = false;
            return loc;
        }
        loc.parent_host = loc.host_path;
        loc.host_path = JoinHost(loc.host_path, *host_name);
    }
    struct stat st {};
    if (stat(loc.host_path.c_str(), &st) != 0) {
        if (path.is_root()) return DosError::PathNotFound;  // the drive's directory is gone
        loc.exists = false;  // a dangling link: the name is taken but leads nowhere
        return loc;
    }
    // Every name on the way was found inside its directory, so the
    // directory part is made of directories.
    loc.exists = true;
    loc.is_dir = S_ISDIR(st.st_mode);
    loc.mtime = st.st_mtime;
    return loc;
}

Result<HostLocation> DosFileSystem::locate_text(std::string_view dos_path, DosPath* out) {
    auto path = absolute(dos_path);
    if (!path) return path.error();
    if (out) *out = *path;
    return locate(*path);
}

Result<std::string> DosFileSystem::host_path_of(std::string_view dos_path) {
    auto loc = locate_text(dos_path);
    if (!loc) return loc.error();
    return loc->host_path;
}

Result<std::string> DosFileSystem::host_path_for_child(std::string_view dos_path) {
    auto path = absolute(dos_path, Wildcards::Allowed);
    if (!path) return path.error();
    const std::string* root = map_.root_for_use(path->drive);
    if (!root) return DosError::InvalidDrive;
    std::string host = *root;
    bool existing = true;
    for (const auto& part : path->parts) {
        std::optional<std::string> name;
        if (existing) name = lookup(host, part);
        existing = name.has_value();
        host = JoinHost(host, name ? *name : HostSpelling(part));
    }
    return host;
}

Result<std::string> DosFileSystem::dos_path_of_host(std::string_view host_path) {
    std::error_code ec;
    std::filesystem::path p(host_path);
    if (p.is_relative()) p = std::filesystem::current_path(ec) / p;
    p = p.lexically_normal();
    if (p.has_filename() == false && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    // Links on the way are resolved; the last name is kept, so that a link
    // keeps its own name (a tool installed as a link under several names).
    std::filesystem::path canonical = p;
    if (p != p.root_path()) {
        auto parent = std::filesystem::weakly_canonical(p.parent_path(), ec);
        canonical = ec ? p : parent / p.filename();
    }
    std::string full = canonical.string();
    while (full.size() > 1 && full.back() == '/') full.pop_back();

    const auto drive = map_.drive_for(full);
    if (!drive) return DosError::InvalidDrive;
    std::string host_dir = *map_.root(*drive);
    std::string rest = full.substr(host_dir == "/" ? 1 : host_dir.size());
    DosPath path{*drive, {}};
    std::size_t start = rest.empty() || rest.front() != '/' ? 0 : 1;
    while (start < rest.size()) {
        auto end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        const std::string comp = rest.substr(start, end - start);
        start = end + 1;
        if (comp.empty()) continue;
        const std::string* dos = nullptr;
        if (const CachedNames* names = names_of(host_dir, Freshness::Cached)) dos = names->names.dos_for_host(comp);
        if (dos) {
            path.parts.push_back(*dos);
        } else if (auto plain = PlainDosName(comp)) {
            path.parts.push_back(*plain);  // not there (yet): its own name
        } else {
            return DosError::PathNotFound;
        }
        host_dir = JoinHost(host_dir, comp);
    }
    return path.text();
}

Status DosFileSystem::change_dir(std::string_view dos_path) {
    DosPath path;
    auto loc = locate_text(dos_path, &path);
    if (!loc) return loc.error();
    if (!loc->exists || !loc->is_dir) return DosError::PathNotFound;
    cwd(path.drive) = path.parts;
    return Ok();
}

Result<DosFile> DosFileSystem::open(std::string_view dos_path, OpenMode mode) {
    auto loc = locate_text(dos_path);
    if (!loc) return loc.error();
    if (!loc->exists) return DosError::FileNotFound;
    if (loc->is_dir) return DosError::AccessDenied;
    return DosFile::OpenHost(loc->host_path, mode);
}

Result<DosFile> DosFileSystem::create(std::string_view dos_path) {
    DosPath path;
    auto loc = locate_text(dos_path, &path);
    if (!loc) return loc.error();
    if (path.is_root() || loc->is_dir) return DosError::AccessDenied;
    const bool current = !loc->exists && listing_current(loc->parent_host);
    auto file = DosFile::CreateHost(loc->host_path);
    if (file && !loc->exists) note_change(loc->parent_host, current, {BaseName(loc->host_path)}, {});
    return file;
}

Result<DosFile> DosFileSystem::create_new(std::string_view dos_path) {
    DosPath path;
    auto loc = locate_text(dos_path, &path);
    if (!loc) return loc.error();
    if (path.is_root() || loc->exists) return DosError::FileExists;
    const bool current = listing_current(loc->parent_host);
    auto file = DosFile::CreateNewHost(loc->host_path);
    if (file) note_change(loc->parent_host, current, {BaseName(loc->host_path)}, {});
    return file;
}

Status DosFileSystem::remove_file(std::string_view dos_path) {
    auto loc = locate_text(dos_path);
    if (!loc) return loc.error();
    if (!loc->exists) return DosError::FileNotFound;
    struct stat st {};
    if (lstat(loc->host_path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode)) return DosError::AccessDenied;
    if (!S_ISLNK(st.st_mode)) {
        if (!(st.st_mode & S_IWUSR)) return DosError::AccessDenied;  // read-only
        if (IsHeldByAnother(loc->host_path.c_str())) return DosError::AccessDenied;
    }
    const bool current = listing_current(loc->parent_host);
    if (unlink(loc->host_path.c_str()) != 0) return DosErrorFromErrno(errno);
    note_change(loc->parent_host, current, {}, {BaseName(loc->host_path)});
    return Ok();
}

Status DosFileSystem::rename(std::string_view from, std::string_view to) {
    DosPath from_path, to_path;
    auto src = locate_text(from, &from_path);
    if (!src) return src.error();
    auto target_abs = absolute(to);
    if (!target_abs) return target_abs.error();
    if (target_abs->drive != from_path.drive) return DosError::NotSameDevice;
    if (!src->exists) return DosError::FileNotFound;
    if (from_path.is_root()) return DosError::AccessDenied;
    auto dst = locate(*target_abs);
    if (!dst) return dst.error();
    if (dst->exists || target_abs->is_root()) return DosError::AccessDenied;
    if (src->is_dir && dst->parent_host != src->parent_host) return DosError::AccessDenied;
    if (!src->is_dir && IsHeldByAnother(src->host_path.c_str())) return DosError::AccessDenied;

    const bool one_dir = src->parent_host == dst->parent_host;
    const bool src_current = listing_current(src->parent_host);
    const bool dst_current = one_dir ? src_current : listing_current(dst->parent_host);
    if (renameat2(AT_FDCWD, src->host_path.c_str(), AT_FDCWD, dst->host_path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return DosErrorFromErrno(errno, DosError::PathNotFound);
        // A file system without no-replace renames: the target was checked above.
        if (::rename(src->host_path.c_str(), dst->host_path.c_str()) != 0) {
            return DosErrorFromErrno(errno, DosError::PathNotFound);
        }
    }
    note_move(*src, src_current, *dst, dst_current);
    forget(src->host_path);
    return Ok();
}

Status DosFileSystem::replace(std::string_view from, std::string_view to) {
    DosPath from_path, to_path;
    auto src = locate_text(from, &from_path);
    if (!src) return src.error();
    auto dst = locate_text(to, &to_path);
    if (!dst) return dst.error();
    if (to_path.drive != from_path.drive) return DosError::NotSameDevice;
    if (!src->exists) return DosError::FileNotFound;
    if (src->is_dir || from_path.is_root() || to_path.is_root()) return DosError::AccessDenied;
    if (IsHeldByAnother(src->host_path.c_str())) return DosError::AccessDenied;
    if (dst->exists) {
        struct stat st {};
        if (lstat(dst->host_path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
        if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return DosError::AccessDenied;
        if (IsHeldByAnother(dst->host_path.c_str())) return DosError::AccessDenied;
        // The new file keeps the old one's permissions (a board's group may
        // share its lists).
        (void)chmod(src->host_path.c_str(), st.st_mode & 07777);
    }
    const bool one_dir = src->parent_host == dst->parent_host;
    const bool src_current = listing_current(src->parent_host);
    const bool dst_current = one_dir ? src_current : listing_current(dst->parent_host);
    if (::rename(src->host_path.c_str(), dst->host_path.c_str()) != 0) {
        return DosErrorFromErrno(errno, DosError::PathNotFound);
    }
    note_move(*src, src_current, *dst, dst_current);
    return Ok();
}

Status DosFileSystem::remove_open_file(DosFile& file) {
    if (!file.is_open()) return DosError::InvalidHandle;
    const std::string host_path = file.host_path();
    if (!file.still_named()) {
        file.close();
        return DosError::FileNotFound;
    }
    const std::string parent = host_path.substr(0, host_path.rfind('/') == 0 ? 1 : host_path.rfind('/'));
    const bool current = listing_current(parent);
    const int rc = unlink(host_path.c_str());
    const int e = errno;
    file.close();
    if (rc != 0) return DosErrorFromErrno(e);
    note_change(parent, current, {}, {BaseName(host_path)});
    return Ok();
}

Result<bool> DosFileSystem::held_open(std::string_view dos_path) {
    auto loc = locate_text(dos_path);
    if (!loc) return loc.error();
    if (!loc->exists) return DosError::FileNotFound;
    return IsHeldByAnother(loc->host_path.c_str());
}

Result<std::uint8_t> DosFileSystem::get_attributes(std::string_view dos_path) {
    auto loc = locate_text(dos_path);
    if (!loc) return loc.error();
    if (!loc->exists) return DosError::FileNotFound;
    struct stat st {};
    if (stat(loc->host_path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
    return DosAttributesOf(loc->host_path, st);
}

Status DosFileSystem::set_attributes(std::string_view dos_path, std::uint8_t attributes) {
    auto loc = locate_text(dos_path);
    if (!loc) return loc.error();
    if (!loc->exists) return DosError::FileNotFound;
    return SetDosAttributes(loc->host_path, attributes);
}

Status DosFileSystem::withdraw_access(std::string_view dos_path) {
    auto loc = locate_text(dos_path);
    if (!loc) return loc.error();
    if (!loc->exists || loc->is_dir) return DosError::FileNotFound;
    if (fchmodat(AT_FDCWD, loc->host_path.c_str(), 0, 0) != 0) return DosErrorFromErrno(errno);
    return Ok();
}

Result<std::uint32_t> DosFileSystem::get_file_time(std::string_view dos_path) {
    auto loc = locate_text(dos_path);
    if (!loc) return loc.error();
    if (!loc->exists) return DosError::FileNotFound;
    return PackedFromHostTime(loc->mtime);  // the lookup's own look at the entry
}

Status DosFileSystem::set_file_time(std::string_view dos_path, std::uint32_t packed) {
    auto loc = locate_text(dos_path);
    if (!loc) return loc.error();
    if (!loc->exists) return DosError::FileNotFound;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = HostTimeFromPacked(packed);
    times[1].tv_nsec = 0;
    if (utimensat(AT_FDCWD, loc->host_path.c_str(), times, 0) != 0) return DosErrorFromErrno(errno);
    return Ok();
}

Status DosFileSystem::make_dir(std::string_view dos_path) {
    DosPath path;
    auto loc = locate_text(dos_path, &path);
    if (!loc) return loc.error();
    if (path.is_root() || loc->exists) return DosError::AccessDenied;
    const bool current = listing_current(loc->parent_host);
    if (mkdir(loc->host_path.c_str(), 0777) != 0) return DosErrorFromErrno(errno, DosError::PathNotFound);
    note_change(loc->parent_host, current, {BaseName(loc->host_path)}, {});
    return Ok();
}

Status DosFileSystem::remove_dir(std::string_view dos_path) {
    DosPath path;
    auto loc = locate_text(dos_path, &path);
    if (!loc) return loc.error();
    if (!loc->exists || !loc->is_dir) return DosError::PathNotFound;
    if (path.is_root()) return DosError::AccessDenied;
    if (path.parts == cwd(path.drive)) return DosError::CurrentDirectory;
    const bool current = listing_current(loc->parent_host);
    if (rmdir(loc->host_path.c_str()) != 0) return DosErrorFromErrno(errno, DosError::PathNotFound);
    note_change(loc->parent_host, current, {}, {BaseName(loc->host_path)});
    forget(loc->host_path);
    return Ok();
}

Status DosFileSystem::remove_tree(std::string_view dos_path) {
    DosPath path;
    auto loc = locate_text(dos_path, &path);
    if (!loc) return loc.error();
    if (!loc->exists || !loc->is_dir) return DosError::PathNotFound;
    if (path.is_root()) return DosError::AccessDenied;
    if (path.parts == cwd(path.drive)) return DosError::CurrentDirectory;
    struct stat st {};
    if (lstat(loc->host_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosError::PathNotFound;
    const bool current = listing_current(loc->parent_host);
    // remove_all deletes a symbolic link itself, never what it points to,
    // and needs no permission bits on the files (only on their directories,
    // which it cannot change: a directory without write permission stays).
    std::error_code ec;
    std::filesystem::remove_all(loc->host_path, ec);
    if (ec) {
        // A directory someone made read-only: given write permission back
        // once, then tried again.
        std::error_code walk;
        for (auto it = std::filesystem::recursive_directory_iterator(loc->host_path, walk);
             !walk && it != std::filesystem::recursive_directory_iterator(); it.increment(walk)) {
            if (it->is_directory(walk) && !it->is_symlink(walk)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, walk);
            }
        }
        std::filesystem::permissions(loc->host_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, walk);
        ec.clear();
        std::filesystem::remove_all(loc->host_path, ec);
    }
    // Every listing of the tree is gone.
    for (auto it = cache_.begin(); it != cache_.end();) {
        const auto here = it++;
        if (here->first == loc->host_path || here->first.rfind(loc->host_path + "/", 0) == 0) drop(here);
    }
    note_change(loc->parent_host, current, {}, {BaseName(loc->host_path)});
    if (ec) return DosErrorFromErrno(ec.value());
    return Ok();
}

Status DosFileSystem::flush_dir(std::string_view dos_path) {
    auto loc = locate_text(dos_path);
    if (!loc) return loc.error();
    if (!loc->exists || !loc->is_dir) return DosError::PathNotFound;
    const int fd = ::open(loc->host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DosErrorFromErrno(errno, DosError::PathNotFound);
    const int rc = fsync(fd);
    const int e = errno;
    ::close(fd);
    if (rc != 0 && e != EINVAL) return DosErrorFromErrno(e);
    return Ok();
}

std::optional<DosDirEntry> DosFileSystem::entry_for(const std::string& host_dir, const std::string& host_name,
                                                    const std::string& dos_name) {
    DosDirEntry e;
    e.host_path = JoinHost(host_dir, host_name);
    struct stat st {};
    if (stat(e.host_path.c_str(), &st) != 0) return std::nullopt;  // vanished, or a dangling link
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;  // devices, pipes, sockets
    e.name = dos_name;
    e.attr = DosAttributesOf(e.host_path, st);
    e.time = PackedFromHostTime(st.st_mtime);
    e.size = S_ISDIR(st.st_mode) ? 0 : Clamp32(st.st_size);
    return e;
}

Result<std::vector<DosDirEntry>> DosFileSystem::find_all(std::string_view pattern, std::uint8_t attr_mask) {
    auto abs = absolute(pattern, Wildcards::Allowed);
    if (!abs) return abs.error();
    if (abs->is_root()) return DosError::PathNotFound;
    const std::string name_pattern = abs->parts.back();
    auto dir = locate(abs->parent());
    if (!dir) return dir.error();
    if (!dir->exists || !dir->is_dir) return DosError::PathNotFound;

    std::vector<DosDirEntry> found;
    if (!abs->parent().is_root() && (attr_mask & attr::kDirectory)) {
        for (const char* dot : {".", ".."}) {
            if (!MatchesDosPattern(dot, name_pattern)) continue;
            if (auto e = entry_for(dir->host_path, dot, dot)) {
                e->attr = attr::kDirectory;
                found.push_back(std::move(*e));
            }
        }
    }
    if (!HasWildcard(name_pattern)) {
        if (auto host_name = lookup(dir->host_path, name_pattern)) {
            if (auto e = entry_for(dir->host_path, *host_name, name_pattern); e && PassesAttributeMask(e->attr, attr_mask)) {
                found.push_back(std::move(*e));
            }
        }
    } else {
        // A listing that still matches the directory's time stamps answers,
        // unless a change in the same time-stamp tick could have escaped it.
        const CachedNames* names = names_of(dir->host_path, Freshness::Cached);
        if (names && names->racy) names = names_of(dir->host_path, Freshness::Fresh);
        if (!names) return DosError::PathNotFound;  // vanished while we looked
        for (const auto& n : names->names.entries()) {
            if (!MatchesDosPattern(n.dos, name_pattern)) continue;
            auto e = entry_for(dir->host_path, n.host, n.dos);
            if (e && PassesAttributeMask(e->attr, attr_mask)) found.push_back(std::move(*e));
        }
    }
    if (found.empty()) return DosError::NoMoreFiles;
    return found;
}

Result<int> DosFileSystem::delete_matching(std::string_view pattern) {
    auto entries = find_all(pattern, 0);
    if (!entries) return entries.error() == DosError::NoMoreFiles ? DosError::FileNotFound : entries.error();
    auto abs = absolute(pattern, Wildcards::Allowed);
    std::optional<std::string> dir;
    if (abs) {
        if (auto loc = locate(abs->parent())) dir = loc->host_path;
    }
    const bool current = dir && listing_current(*dir);
    int deleted = 0;
    std::vector<std::string> removed;
    for (const auto& e : *entries) {
        if (e.attr & (attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kDirectory)) continue;
        if (IsHeldByAnother(e.host_path.c_str())) continue;
        if (unlink(e.host_path.c_str()) == 0) {
            ++deleted;
            removed.push_back(BaseName(e.host_path));
        }
    }
    if (dir) note_change(*dir, current, {}, removed);
    if (deleted == 0) return DosError::FileNotFound;
    return deleted;
}

Result<DiskSpace> DosFileSystem::disk_space(char drive) {
    if (drive == 0) drive = current_drive_;
    const std::string* root = map_.root_for_use(drive);
    if (!root) return DosError::InvalidDrive;
    struct statvfs vfs {};
    if (statvfs(root->c_str(), &vfs) != 0) return DosErrorFromErrno(errno, DosError::InvalidDrive);
    return DiskSpace{static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize,
                     static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize};
}

TreeUsage DosFileSystem::tree_usage(std::string_view dos_dir, std::uint64_t stop_after_entries) {
    TreeUsage usage;
    auto loc = locate_text(dos_dir);
    if (!loc || !loc->exists || !loc->is_dir) return usage;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(loc->host_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        ++usage.entries;
        // The type comes with the directory read; only files need a stat.
        std::error_code type_ec;
        if (it->is_regular_file(type_ec) && !it->is_symlink(type_ec)) {
            std::error_code size_ec;
            const auto size = it->file_size(size_ec);
            if (!size_ec) usage.bytes += size;
        }
        if (usage.entries > stop_after_entries) break;
    }
    return usage;
}

int DosFileSystem::remove_links_below(std::string_view dos_dir) {
    auto loc = locate_text(dos_dir);
    if (!loc || !loc->exists || !loc->is_dir) return 0;
    int removed = 0;
    std::error_code ec;
    std::vector<std::filesystem::path> links;
    for (auto it = std::filesystem::recursive_directory_iterator(loc->host_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_symlink(ec)) links.push_back(it->path());
    }
    for (const auto& link : links) {
        if (::unlink(link.c_str()) == 0) ++removed;
        forget(link.parent_path().string());
    }
    return removed;
}

namespace {
std::unique_ptr<DosFileSystem>& Installed() {
    static std::unique_ptr<DosFileSystem> fs;
    return fs;
}
}  // namespace

DosFileSystem& Dos() {
    auto& fs = Installed();
    if (!fs) {
        std::string error;
        fs = DosFileSystem::FromEnvironment(&error);
        if (!fs) {
            // A broken MRV_DRIVES must not leave the program without drives.
            AddPlatformNotice("! " + std::string(DriveMap::kEnvVar) + ": " + error + "; using the default drives");
            fs = std::make_unique<DosFileSystem>(DriveMap::Default());
        }
    }
    return *fs;
}

std::unique_ptr<DosFileSystem> InstallDos(std::unique_ptr<DosFileSystem> fs) {
    return std::exchange(Installed(), std::move(fs));
}

}  // namespace mrv
