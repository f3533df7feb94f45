#pragma once

#include <string>
#include <string_view>

namespace mrv {

// The lines under a FILES.BBS entry that continue its description. Lists
// write them in two styles: with the LongDescChar marker after any leading
// blanks (" +more text"), or indented with blanks alone, as many lists do
// that carry the upload date and size on the entry line. Both belong to the
// entry above them; a line that starts in column 1 is an entry of its own,
// and a line of nothing or blanks alone ends the description.

// Whether the line continues the description of the entry above it.
bool IsContinuationLine(std::string_view line, char marker);

// The description text a continuation line holds: behind its marker, or
// behind its leading blanks when it has none.
std::string ContinuationText(std::string_view line, char marker);

// How the list writes the continuation lines of an entry, taken from the
// first one it has: its leading blanks and the marker (and the blank behind
// the marker, where the list puts one), or its leading blanks alone. An
// entry with none gets the checker's own form, one blank and the marker.
std::string ContinuationPrefix(std::string_view first_continuation, char marker);

}  // namespace mrv
