#pragma once

#include "base/result.h"

namespace mrv {

// Share modes between processes, as DOS's SHARE gave them: a file open for
// reading takes a shared lock, a file open for writing an exclusive one, on
// the whole file. The locks belong to the open file description (OFD locks),
// so they conflict between two opens even inside one process, are never
// inherited by a child, and vanish when the file is closed.
enum class ShareMode { Shared, Exclusive };

// Pre: fd is open with read access for Shared, write access for Exclusive.
// AccessDenied when another open holds a conflicting lock.
Status TakeShareLock(int fd, ShareMode mode);

// True when some open of the host file holds a lock that would keep DOS
// from deleting or renaming it.
bool IsHeldByAnother(const char* host_path);

}  // namespace mrv
