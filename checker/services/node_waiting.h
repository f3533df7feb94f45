#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "checker/services/run_end.h"
#include "platform/dos_file.h"

namespace mrv {

// Co-operation between nodes that work on one board. With MultiLine on, an
// open or delete that another node keeps from working ("access denied") is
// tried again once a second until it works or a cancel key ends the wait.
Result<DosFile> OpenWithRetry(std::string_view path, OpenMode mode);
Status DeleteWithRetry(std::string_view path);

// Semaphore files guard a directory's work (MultiLine and Semaphores on).
// WaitSemaphore creates the file (test and create in one step) with this
// node's name in it and keeps it open, locked, until ReleaseSemaphore deletes
// it; taken again while held, it only counts up. A file that exists is
// waited for while its holder is alive: while a node keeps it open, or, for
// a file no node keeps open (a DOS node's), until it is kStaleSemaphoreSeconds
// old. A file left by a node of this host that is gone is taken over at once,
// an old one after the limit; the log names the old holder. The wait shows
// who holds the file; a signal ends the wait without the semaphore and is
// handed back as the run's cancel, the cancel key (Esc) goes on without the
// semaphore as on DOS.
[[nodiscard]] MaybeRunEnd WaitSemaphore(std::string_view path);
void ReleaseSemaphore(std::string_view path);
// Every semaphore this node still holds (at the end of a run).
void ReleaseAllSemaphores();

// A semaphore file that no node keeps open counts as left behind once it is
// this old: far beyond the longest check a DOS node does under it.
constexpr int kStaleSemaphoreSeconds = 30 * 60;

// What a semaphore file tells about its holder.
struct SemaphoreState {
    bool exists = false;
    bool live = false;   // a node keeps it open
    bool stale = false;  // its holder is gone (why says how that is known)
    std::string holder_text;  // the file's first line
    std::string holder;       // "node 2 (process 4711 on bbs)", for the screen and the log
    std::string why;
};
SemaphoreState LookAtSemaphore(std::string_view path);

// The holder line written into a semaphore file.
std::string SemaphoreHolderText();

}  // namespace mrv
