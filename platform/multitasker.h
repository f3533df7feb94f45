#pragma once

#include <string_view>

namespace mrv {

// Which DOS multitasker the program runs under. A Linux process runs under
// none of them (it may share the machine, but no DESQview, DoubleDOS or
// Windows 386 answers its calls), so the detection finds none.
struct MultitaskerFlags {
    bool MultitaskerPresent = true;  // true until DetectMultitasker ran
    bool DesqView226 = false;
    bool DesqView200 = false;
    bool DoubleDos = false;
    bool Win386 = false;
};

MultitaskerFlags& Multitasker();
void DetectMultitasker();

// The log's name for the multitasker found, or "" when there is none.
std::string_view MultitaskerName(const MultitaskerFlags& flags);

}  // namespace mrv
