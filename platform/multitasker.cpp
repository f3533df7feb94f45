#include "platform/multitasker.h"

namespace mrv {

MultitaskerFlags& Multitasker() {
    static MultitaskerFlags flags;
    return flags;
}

void DetectMultitasker() {
    // None of the four installation checks has an answer on Linux.
    Multitasker() = MultitaskerFlags{false, false, false, false, false};
}

std::string_view MultitaskerName(const MultitaskerFlags& flags) {
    if (flags.DesqView226) return "DESQview 2.26+";
    if (flags.DesqView200) return "DESQview 2.00-2.25";
    if (flags.DoubleDos) return "DoubleDOS";
    if (flags.Win386) return "Win386";
    return "";
}

}  // namespace mrv
