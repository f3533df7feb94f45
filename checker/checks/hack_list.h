#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checker/state/upload.h"

namespace mrv {

// The hack list: uploads known bad by their base name alone (hacked,
// cracked or pirated releases that circulate under fixed names), in the
// sysop's text file HackListPath. A line is a comment (first character
// ";"), a base name, "name,flags", or "name,text,flags" (the middle field is
// passed over; the flags are everything behind the second comma). Names and
// flags compare in upper case; blanks count.

struct HackLine {
    std::string name;   // upper case
    std::string flags;  // upper case; empty when the line has none
};
// One line of the list; nothing for a comment.
std::optional<HackLine> ParseHackLine(std::string_view line);

// True when a listed upload with these flags is refused: the flags are
// empty, or equal one of the ten HackFlags exactly.
bool HackFlagRejected(std::string_view flags);

// Compares the upload's name with the list. A listed upload gets its reason in the
// log ("in HackList [flags]"); one whose flags are refused is disposed of
// as bad (and counted), and the result is true. A missing list is reported
// and refuses nothing.
bool HackListCheck(Upload& upload);

}  // namespace mrv
