#pragma once

#include "base/dos_error.h"

namespace mrv {

// The DOS error code for a host errno. Where DOS distinguishes a missing
// file from a missing directory, the caller knows which one it looked for.
DosError DosErrorFromErrno(int host_errno, DosError when_missing = DosError::FileNotFound);

}  // namespace mrv
