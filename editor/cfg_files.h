#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_state.h"

namespace mrv {

// Loading and saving the configuration from the main menu. Saving writes the
// whole record through a temp file renamed over the old one; a failure says
// why and keeps the old file and CfgChanged.

enum class SaveResult { Saved, Cancelled, Failed };

// "Lese CFG-Datei": offers to save unsaved changes, then a file picker over
// HomeDir + "*.CFG"; the chosen file replaces the record (and its area
// list) or is refused with " ungültig !".
void LoadCfgFile(EditorState& state);
// "Speichere CFG-Datei": asks for a name (upper-cased, ".CFG" added, always
// in HomeDir) and saves under it.
SaveResult SaveCfgAs(EditorState& state);
// "Speichere Default": saves as HomeDir + "MORVANTE.CFG".
SaveResult SaveCfgDefault(EditorState& state);

// What the shared value check finds in the record and the packer table, in
// a box the user closes with a key; nothing when all is well.
void ShowValueProblems(const EditorState& state, const std::vector<std::string>& extra_lines = {});

// A path cut from the front ("..\X\Y.CFG") so that it fits room characters.
std::string FitPath(std::string_view path, std::size_t room);

}  // namespace mrv
