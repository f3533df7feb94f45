/*
 * Keeps the debug file's state in a function-local static. OpenDebug names the file and installs
 * DebugLine as the debug writer; after that, each line is appended with its own open.
 */
#include "common/log/debug_file.h"

#include "common/debug_hook.h"
#include "common/log/append_file.h"
#include "common/log/log_file.h"
#include "common/log_text.h"
#include "platform/host_clock.h"
#include "base/dos_datetime.h"

namespace mrv {

DebugState& Debug() {
    static DebugState state;
    return state;
}

void OpenDebug(std::string_view dos_path, const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    Debug().path = std::string(dos_path);
    Debug().DebugNamed = true;
    SetDebugWriter([](std::string_view line) { DebugLine(line); });
    const DosDateTime now = LocalNow();
    // These head lines appear only when DebugOn is already set, because DebugLine needs both
    // flags.
    DebugLine("--- Debug file opend : " + TimeText(now) + " " + DateText(now));
    DebugLine("--- [ " + joined + " ]");
}

void DebugLine(std::string_view text) {
    if (!Debug().DebugOn || !Debug().DebugNamed) return;
    std::string line = OneLogLine(text);
    line += "\r\n";
    (void)AppendToFile(Debug().path, line);
}

}  // namespace mrv
