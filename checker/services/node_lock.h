#pragma once

#include <string>
#include <string_view>

namespace mrv {

// One check per node at a time. The node number names the work directory
// and the work files (MRV-TMP.<node>, MRVDIZ.<node>, the node log); two runs
// under one number would unpack into, clear and judge each other's work.
// On DOS a node number is one machine; on Linux an upload hook may be
// started twice for one node at once.
//
// The node's lock is the file MRVNODE.<node> in the home directory, kept
// open with its exclusive lock for the whole run; the lock goes with the
// process however it ends. A second run for the node waits for it, saying
// so once; a cancel (Esc, or a signal without a terminal) ends the wait.
enum class NodeLockOutcome { Held, Cancelled, Failed };

NodeLockOutcome HoldNodeLock(const std::string& home_dir, std::string_view node_suffix, int node_number);

}  // namespace mrv
