#pragma once

namespace mrv {

// The red window that asks the sysop to send the report and log files after
// an internal fault.
void ShowInternalError();

}  // namespace mrv
