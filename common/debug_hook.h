#pragma once

#include <functional>
#include <string_view>

namespace mrv {

// Low layers report what they do (a failed delete inside a wildcard delete,
// say) as debug lines; the debug file, when the run switched it on, installs
// the writer that puts them into the file. With no writer installed the
// lines go nowhere.
using DebugWriter = std::function<void(std::string_view line)>;

void SetDebugWriter(DebugWriter writer);
void EmitDebugLine(std::string_view line);
// Whether debug lines go anywhere (to spare building them on hot paths).
bool DebugLinesWanted();

}  // namespace mrv
