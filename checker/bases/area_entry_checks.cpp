/*
 * Checks for area entries: IsPlainFileName validates the names a board's list gives, and
 * TellNoAreaSelected reports a base-mode run that selected no area.
 */
#include "checker/bases/area_entry_checks.h"

#include <string>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/screens/checker_screen.h"
#include "checker/state/run_state.h"
#include "common/log/log_file.h"

namespace mrv {

bool IsPlainFileName(std::string_view name, std::string_view ext) {
    if (name.empty()) return false;
    for (const std::string_view part : {name, ext}) {
        // Separators, the drive colon and the two wildcards are refused in both parts; an empty
        // extension is allowed.
        if (part.find_first_of("\\/:*?") != std::string_view::npos) return false;
    }
    return true;
}

void TellNoAreaSelected(std::string_view area_file) {
    // The area file is named after the config file: its base name uppercased and cut to 8
    // characters, e.g. "mycfg.cfg" gives "MYCFG.ARE".
    const std::string text = "! No area of " + std::string(area_file) + " is selected in " +
                             UpperCase(SplitDosPath(Checker().config.CfgFileName).name).substr(0, 8) +
                             ".ARE: not checked.";
    Screen().write_line(text);
    LogLine(text);
}

}  // namespace mrv
