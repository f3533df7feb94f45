/*
 * Holds one process-wide debug writer, empty until set; while empty, EmitDebugLine drops every
 * line and DebugLinesWanted is false.
 */
#include "common/debug_hook.h"

#include <utility>

namespace mrv {

namespace {
DebugWriter& Writer() {
    static DebugWriter writer;
    return writer;
}
}  // namespace

void SetDebugWriter(DebugWriter writer) { Writer() = std::move(writer); }

bool DebugLinesWanted() { return static_cast<bool>(Writer()); }

void EmitDebugLine(std::string_view line) {
    if (auto& w = Writer()) w(line);
}

}  // namespace mrv
