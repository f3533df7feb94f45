#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// The trace file written with "/DEB": every operation with a debug name
// writes it here on entry. Each line is its own open-append-close.
struct DebugState {
    bool DebugOn = false;
    bool DebugNamed = false;
    std::string path;
};
DebugState& Debug();

// Names the debug file, writes its head (the time, the date and the
// program's parameters) and routes the debug lines of all layers into it.
void OpenDebug(std::string_view dos_path, const std::vector<std::string>& args);

// Appends text + CR LF when the debug file is on and named.
void DebugLine(std::string_view text);

}  // namespace mrv
