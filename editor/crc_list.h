#pragma once

#include "editor/editor_state.h"

namespace mrv {

// "Add CRC": a file picked by the user is added to HomeDir + "MORVANTE.CRC"
// by its size and CRC-32, unless the list has them already. The list is
// written whole through a temp file; a file that cannot be read, one of
// 2 GiB or more, or a list that cannot be read or written is refused with a
// box and changes nothing.
void AddUnwantedCrc(const EditorState& state);

}  // namespace mrv
