#pragma once

#include <string>

#include "base/result.h"
#include "platform/dos_file.h"

namespace mrv {

// Appends everything from the file's position to its end to out. A read
// fault stops the reading: out keeps what came before it, and the fault is
// returned, so a caller may use the part or refuse it.
Status ReadRest(DosFile& file, std::string& out);

}  // namespace mrv
