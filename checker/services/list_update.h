#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/dos_file.h"

namespace mrv {

// One writer at a time for the lists several nodes share in a directory:
// FILES.BBS and PFILES.BBS, MV-UAC.DAT, FILES.BAK, and the lists of the file
// bases. A ListUpdate holds the directory's list lock from before the list is
// read until the new list is in place, so no node's change is lost between
// another node's read and write:
//
//   if (auto update = ListUpdate::Begin(dir)) {
//       std::string bytes = update->read("FILES.BBS").value_or("");
//       ... change bytes ...
//       if (!update->replace("FILES.BBS", bytes)) ... the old list stands ...
//   }
//
// The lock is an exclusive lock on the hidden file "MRVDO.LCK" in the
// directory (made when missing, never deleted), held by the open file, so it
// ends with the process however that ends. A list is replaced as DOS nodes
// and callers must see it: written whole under this node's temp name
// "Files.<node>" beside it, committed to the disk, renamed over the old list
// in one step, and the directory committed. Another node or a caller reads
// either the old list or the new one, whole, at every moment, also after a
// crash or a power cut.
//
// Waits: for the lock (another node is replacing a list) and for a list that
// a reader holds open (a caller's download listing: its shared lock keeps
// the list from being replaced, as DOS's SHARE would), trying again every
// kListRetryMs for at most ListWaitSeconds(), with a message on the screen
// and a log line once. When the limit passes, or a cancel ends the wait,
// nothing is changed and the log says why.
class ListUpdate {
public:
    static constexpr const char* kLockName = "MRVDO.LCK";
    static constexpr int kListRetryMs = 250;

    // Nothing when the lock could not be had within the limit, or the lock
    // file cannot be made (the directory is missing or read-only).
    static std::optional<ListUpdate> Begin(std::string_view dos_dir);

    const std::string& dir() const { return dir_; }

    // The list's bytes as they are now: FileNotFound when it does not exist.
    Result<std::string> read(std::string_view name) const;
    // Puts bytes in the place of the list (made when missing). With a time,
    // the new list carries that date from the moment it takes the name.
    Status replace(std::string_view name, std::string_view bytes, std::optional<std::uint32_t> time = std::nullopt);

private:
    ListUpdate(std::string dir, DosFile lock) : dir_(std::move(dir)), lock_(std::move(lock)) {}

    std::string dir_;  // with trailing backslash
    DosFile lock_;
};

// The longest wait for the list lock or for a reader of a list: 120 seconds,
// or MRV_LIST_WAIT seconds when set.
int ListWaitSeconds();

// This node's temp name for a list of the directory: "Files.<node>".
std::string ListTempName(std::string_view dos_dir);

// The directories where this node makes temp lists are noted in its home
// directory ("MRVTMP.<node>", one directory a line) before the first temp
// list is made there, so that a run that is killed while it replaces a list
// leaves nothing the next run of the node does not find: at its start, the
// next run removes the temp lists of the noted directories and the note,
// whether or not it has anything else to do. A run that ends normally
// removes its note (every temp list it made has become a list).
void RemoveTempListsLeftBehind();
void RemoveTempListNote();

}  // namespace mrv
