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

void EmitDebugLine(std::string_view line) {
    if (auto& w = Writer()) w(line);
}

}  // namespace mrv
