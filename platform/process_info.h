#pragma once

#include <string>

namespace mrv {

// Who this process is, and whether another one still runs, for telling a
// live node's semaphore from one left behind by a node that died.
int CurrentProcessId();
std::string HostName();
// False only when the process certainly does not exist on this host.
bool ProcessMayBeAlive(int pid);

}  // namespace mrv
