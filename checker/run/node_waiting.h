#pragma once

#include <string_view>

#include "base/result.h"
#include "platform/dos_file.h"

namespace mrv {

// Co-operation between nodes that work on one board. With MultiLine on, an
// open or delete that another node keeps from working ("access denied") is
// tried again once a second until it works or a cancel key ends the wait.
Result<DosFile> OpenWithRetry(std::string_view path, OpenMode mode);
Status DeleteWithRetry(std::string_view path);

// Semaphore files guard a directory's lists (MultiLine and Semaphores on).
// WaitSemaphore waits while another node holds the file, then creates it
// (test and create in one step) with this node's name in it; a file whose
// holder is a process of this host that no longer runs is taken over at once,
// so a crashed node does not make the next one wait for ever.
// ReleaseSemaphore deletes it, waiting out a node that is reading it.
void WaitSemaphore(std::string_view path);
void ReleaseSemaphore(std::string_view path);

// The holder line written into a semaphore file, and whether a file's text
// names a holder that is certainly gone.
std::string SemaphoreHolderText();
bool SemaphoreHolderGone(std::string_view text);

}  // namespace mrv
