#pragma once

#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/page_kit.h"

namespace mrv {

// The option pages behind the main menu. Each edits fields of the record in
// memory and sets CfgChanged; nothing is written to a file here. A page's
// rows are described once, by its Make...Page (they refer to state, which
// outlives the page); the page function runs it.
Page MakeGlobalPage(EditorState& state);
Page MakeCheckOptionsPage(EditorState& state);
Page MakeRepackPage(EditorState& state);
Page MakeRejectPage(EditorState& state);
Page MakeDescriptionsPage(EditorState& state);
Page MakeDirectoriesPage(EditorState& state);
Page MakeFileBasePage(EditorState& state);
Page MakeFileDoorPage(EditorState& state);
Page MakeScannerPage(EditorState& state);

void GlobalPage(EditorState& state);        // item 1: colours, zoom, noise, DAT attribute, port, ANSI, nodes
void CheckOptionsPage(EditorState& state);  // item 2: what a check does
void RepackPage(EditorState& state);        // item 3: conversion packer, old archives, FILES.BBS
void RejectPage(EditorState& state);        // item 4: minimum picture and module sizes, hack flags
void DescriptionsPage(EditorState& state);  // item 5: description lists and DIZ handling
void DirectoriesPage(EditorState& state);   // item 6: files, directories and the temp drive
void FileBasePage(EditorState& state);      // item 8: the file-base type
void FileDoorPage(EditorState& state);      // item 9: the file door

// The pages that write their own files (each through a temp file; a failed
// save keeps the page open with the edits).
void ScannerPage(EditorState& state);  // "Viren Scanner": the scanner fields of the record
void PackerPage(EditorState& state);   // "Pack Programme": MORVANTE.PKI
void AreaPage(EditorState& state);     // Ins on the File-Base page: the checked areas, <name>.ARE
void ColourPage(EditorState& state);   // "Farb-Konfig": MORVANTE.CLR
// The colour page's items in their order: the 16 colours, then the save.
std::vector<std::string> ColourItems();

}  // namespace mrv
