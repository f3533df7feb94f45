#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "platform/directory_names.h"
#include "platform/directory_watch.h"
#include "platform/dos_file.h"
#include "platform/dos_name.h"
#include "platform/dos_path.h"
#include "platform/drive_map.h"

namespace mrv {

// One entry found by a directory search.
struct DosDirEntry {
    std::string name;       // DOS name, CP437 ("." and ".." included)
    std::uint8_t attr = 0;  // DOS attribute bits
    std::uint32_t time = 0; // packed DOS date and time
    std::uint32_t size = 0; // bytes (clamped to 4 GiB - 1)
    std::string host_path;
};

// What a directory tree holds: every entry below it (files, directories,
// anything else) and the bytes of its regular files.
struct TreeUsage {
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
};

struct DiskSpace {
    std::uint64_t total_bytes = 0;
    std::uint64_t free_bytes = 0;
};

// Where a DOS path lands on the host.
struct HostLocation {
    std::string host_path;    // the entry, or the name a new entry would get
    std::string parent_host;  // its directory
    bool exists = false;
    bool is_dir = false;
    std::time_t mtime = 0;  // of an existing entry, as the lookup found it
};

// The DOS file system of this process, laid over the host file system: the
// drive map, the current drive and a current directory per drive, and the
// DOS services on files and directories with DOS names, rules and error
// codes. Everything above this layer reaches files only through here.
//
// Paths are CP437 text: "C:\MRV\FOO.ZIP", "FOO.ZIP" (current drive and
// directory), "D:FOO.ZIP" (D's current directory), "\MRV" (current drive's
// root); "/" counts as "\". Over-long names are cut to 8.3 as DOS does;
// names with bytes DOS refuses give "path not found".
class DosFileSystem {
public:
    explicit DosFileSystem(DriveMap map);

    // The map from MRV_DRIVES (or the default), with the host's current
    // directory as the current DOS drive and directory.
    static std::unique_ptr<DosFileSystem> FromEnvironment(std::string* error);

    const DriveMap& drive_map() const { return map_; }

    // Current drive and directories.
    char current_drive() const { return current_drive_; }
    Status select_drive(char letter);
    // "\" or "\MRV\WORK" for the drive (0 = current).
    Result<std::string> current_dir(char drive = 0) const;
    // Like DOS: changes the current directory of the path's drive, not the
    // current drive.
    Status change_dir(std::string_view dos_path);

    // Names.
    Result<DosPath> absolute(std::string_view dos_path, Wildcards wildcards = Wildcards::Refused) const;
    Result<HostLocation> locate(const DosPath& path);
    // The host path of an existing entry or of the one a create would make.
    Result<std::string> host_path_of(std::string_view dos_path);
    // The same, but directories that do not exist yet are spelled as the DOS
    // side gives them (for paths a child program will create).
    Result<std::string> host_path_for_child(std::string_view dos_path);
    // The DOS name of a host path (absolute, or relative to the host's
    // current directory); for a path that does not exist yet its missing
    // names must be valid 8.3 names.
    Result<std::string> dos_path_of_host(std::string_view host_path);

    // Files.
    Result<DosFile> open(std::string_view dos_path, OpenMode mode);
    Result<DosFile> create(std::string_view dos_path);
    // DOS "create new file": FileExists when the name is taken, by a file
    // or a directory; the test and the create are one step.
    // SharingViolation: the file was made, but another process opened it
    // before it was locked, and this process does not hold it.
    Result<DosFile> create_new(std::string_view dos_path);
    Status remove_file(std::string_view dos_path);
    Status rename(std::string_view from, std::string_view to);
    // Puts the file `from` in the place of `to` in one step, so that another
    // node sees either the old or the new file, never none. Unlike rename, an
    // existing target is replaced; it must be a plain file that is not
    // read-only and that no one holds open. Both names on one drive.
    Status replace(std::string_view from, std::string_view to);
    // Deletes a file this process holds open (a semaphore it keeps locked,
    // which remove_file would refuse as held): only while the name still
    // leads to that very file. The file is closed afterwards.
    Status remove_open_file(DosFile& file);
    // True when some open (in this process or another) holds a share lock on
    // the file, as a delete or rename would find it.
    Result<bool> held_open(std::string_view dos_path);
    Result<std::uint8_t> get_attributes(std::string_view dos_path);
    Status set_attributes(std::string_view dos_path, std::uint8_t attributes);
    // Takes every permission from the file (no one but root may read it
    // any more): the last way to keep a refused upload from callers.
    Status withdraw_access(std::string_view dos_path);
    Result<std::uint32_t> get_file_time(std::string_view dos_path);
    Status set_file_time(std::string_view dos_path, std::uint32_t packed);

    // Directories.
    Status make_dir(std::string_view dos_path);
    Status remove_dir(std::string_view dos_path);
    // Removes a directory with everything below it, whatever the entries are
    // called (also names no DOS program could spell) and whatever their
    // attributes; symbolic links are removed, never followed. For the
    // program's own work directories only.
    Status remove_tree(std::string_view dos_path);
    // DOS "commit" for a directory: its entries as they are now (a rename or
    // a delete just done) are on the disk when it returns.
    Status flush_dir(std::string_view dos_path);

    // Directory search: every entry matching the pattern under the DOS
    // attribute rules (hidden, system and directory entries only when the
    // mask asks for them), "." and ".." first where they exist, then the
    // others in byte order of their DOS names. NoMoreFiles when nothing
    // matches, PathNotFound when the directory does not exist.
    Result<std::vector<DosDirEntry>> find_all(std::string_view pattern, std::uint8_t attr_mask);

    // DOS's delete by wildcard: removes every plain file matching the
    // pattern (hidden, system and read-only files are left). FileNotFound
    // when nothing was deleted.
    Result<int> delete_matching(std::string_view pattern);

    Result<DiskSpace> disk_space(char drive = 0);

    // Counts what lies below a directory, links not followed; the count
    // stops soon after it passes stop_after_entries (what is beyond that is
    // not needed to know a limit is passed). An empty usage when the
    // directory does not exist.
    TreeUsage tree_usage(std::string_view dos_dir, std::uint64_t stop_after_entries = UINT64_MAX);

    // Removes every symbolic link in the tree below a directory (an unpacked
    // archive must not point outside its work directory); how many went.
    int remove_links_below(std::string_view dos_dir);

private:
    struct CachedNames {
        dev_t dev = 0;
        ino_t ino = 0;
        struct timespec mtime {};
        struct timespec ctime {};
        bool racy = true;  // built so soon after a change that a later one may share its time stamp
        // A watched directory reports every change: its listing holds
        // until a change that is not the program's own is reported.
        int watch = -1;
        bool changed = false;
        DirectoryNames names;
    };
    // One change the program made to a directory.
    struct DirChange {
        const std::string& dir;
        bool was_current;
        std::vector<std::string> added;
        std::vector<std::string> removed;
    };
    enum class Freshness { Cached, Fresh };

    std::vector<std::string>& cwd(char drive);
    const CachedNames* names_of(const std::string& host_dir, Freshness freshness);
    std::optional<std::string> lookup(const std::string& host_dir, const std::string& dos_name);
    void forget(const std::string& host_dir);
    // The program's own changes keep a cached listing up to date, so that a
    // directory it has just changed is not read again on every lookup of a
    // missing name. Before a change: whether the listing still matches the
    // directory. After it: the listing takes the change (and the directory's
    // new time stamps), or is dropped when it did not match before.
    bool listing_current(const std::string& host_dir);
    void note_change(const std::string& host_dir, bool was_current, const std::vector<std::string>& added,
                     const std::vector<std::string>& removed);
    void note_changes(const std::vector<DirChange>& changes);
    // A file moved from src to dst (one directory or two), as one change.
    void note_move(const HostLocation& src, bool src_current, const HostLocation& dst, bool dst_current);
    // Takes the reports of the watched directories: a change not among
    // `own` marks its directory's listing as changed.
    void take_reports(const std::vector<DirChange>& own = {});
    void drop(std::unordered_map<std::string, CachedNames>::iterator it);
    void drop_all();
    Result<HostLocation> locate_text(std::string_view dos_path, DosPath* out = nullptr);
    std::optional<DosDirEntry> entry_for(const std::string& host_dir, const std::string& host_name,
                                         const std::string& dos_name);

    DriveMap map_;
    char current_drive_ = 'C';
    std::array<std::vector<std::string>, 26> cwd_;
    std::unordered_map<std::string, CachedNames> cache_;
    DirectoryWatch watch_;
    std::unordered_map<int, std::string> watched_;  // watch -> the cache_ key it serves
};

// The DOS file system of the process. Built from the environment on first
// use unless a program or test installed its own.
DosFileSystem& Dos();
// Installs fs as the process's DOS file system; returns the one it replaces.
std::unique_ptr<DosFileSystem> InstallDos(std::unique_ptr<DosFileSystem> fs);

}  // namespace mrv
