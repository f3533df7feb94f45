#pragma once

#include <string>
#include <vector>

#include "editor/editor_state.h"

namespace mrv {

// The main menu over the editor's desktop, with the settings box beside it;
// on leaving with unsaved changes it asks whether to save them.
void MainMenu(EditorState& state);
// The main menu's items in their order, as shown.
std::vector<std::string> MainMenuItems();
// The items of its sub-menu "Externe Programme".
std::vector<std::string> ExternalProgramsItems();

// The settings box: the configuration's name, the conversion packer, the
// file base, the file door and the "*" of unsaved changes.
void DrawSettingsBox(const EditorState& state);

}  // namespace mrv
