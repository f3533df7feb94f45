/*
 * Loads and saves configuration files from the editor's main menu and shows the results of the
 * shared value check. LoadCfgFile first offers to save unsaved changes, then lets the user pick a
 * file and reads it into the state. It puts the old file name back if the read fails, and shows
 * value problems if it succeeds. SaveCfgAs and SaveCfgDefault both write through Save. Save
 * changes the state's file name, CfgName and CfgChanged only after a successful write; a failure
 * shows an alert and leaves them as they were. FitPath shortens paths for the message boxes.
 */
#include "editor/cfg_files.h"

#include <algorithm>

#include "base/dos_path_text.h"
#include "base/fill_in.h"
#include "base/string_helpers.h"
#include "config/read_config.h"
#include "config/value_check.h"
#include "editor/page_kit.h"
#include "platform/dos_name.h"
#include "platform/message_catalog.h"
#include "platform/pc_hardware.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr std::size_t kMessageRoom = 70;  // the longest text a message box shows

// A base name the editor can save under: one to eight characters DOS takes
// in a file name (".CFG" is added, so no dot).
bool IsCfgBaseName(std::string_view name) {
    // One to eight characters with no dot, since ".CFG" is appended: "BBS" passes, "MY.CFG" and
    // "NINECHARS" fail.
    if (name.empty() || name.size() > 8 || name.find('.') != std::string_view::npos) return false;
    return CanonicalDosName(name, Wildcards::Refused, Truncation::Refused).has_value();
}

// Writes the record to path; on success the editor's file is that one.
SaveResult Save(EditorState& state, const std::string& path) {
    // The state is updated only after the write succeeds, so a failure keeps CfgChanged set.
    const Status written = WriteConfig(state.config.cfg, path);
    if (!written) {
        const std::string why = FillIn(Tr("DOS-Fehler %1, %2"),
                                       {std::to_string(code_of(written.error())), describe(written.error())});
        // The path is cut so that the alert fits the 70-character box: room is 70 − 22 − the
        // length of why, and FitPath raises any room below 8 to 8.
        AlertOver(FillIn(Tr(" Nicht gespeichert: %1 (%2) "), {FitPath(path, kMessageRoom - 22 - why.size()), why}));
        return SaveResult::Failed;
    }
    state.config.CfgFileName = path;
    state.CfgName = CfgNameOf(path);
    state.CfgChanged = false;
    return SaveResult::Saved;
}

}  // namespace

std::string FitPath(std::string_view path, std::size_t room) {
    // Room is at least 8; a 30-character path with room 10 becomes ".." plus its last 8
    // characters.
    room = std::max<std::size_t>(room, 8);
    if (path.size() <= room) return std::string(path);
    return ".." + std::string(path.substr(path.size() - (room - 2)));
}

void LoadCfgFile(EditorState& state) {
    PushScreen();
    if (state.CfgChanged && AskYesNo(Tr("Alte Konfiguration speichern ?"), true)) {
        // A save that did not happen keeps the question for the end of the run.
        (void)SaveCfgAs(state);
    }
    std::string path = state.config.HomeDir + "*.CFG";
    PickFile(path);
    // PickFile rewrites path with the choice; an empty path means nothing was chosen.
    if (path.empty()) {
        PopScreen();
        return;
    }
    const std::string shown = FitPath(path, kMessageRoom - 10);
    // READCONFIG works on state.config, so the old name is kept to put back if the read fails.
    const std::string previous = state.config.CfgFileName;
    if (READCONFIG(state.config, path, false)) {
        state.CfgChanged = false;
        state.CfgName = CfgNameOf(path);
        // Zoom and sound follow the settings of the loaded file.
        Toolkit().ZoomOn = state.config.ZoomOn;
        Toolkit().SoundOn = state.config.SoundOn;
        AlertBox(FillIn(Tr("%1 geladen."), {shown}));
        ShowValueProblems(state);
    } else {
        state.config.CfgFileName = previous;  // the record in memory is still the old file's
        AlertBox(FillIn(Tr("%1 ung\x81ltig !"), {shown}));
    }
    PopScreen();
}

SaveResult SaveCfgAs(EditorState& state) {
    TextScreen& s = Screen80();
    PushScreen();
    OpenWindow(5, 12, 50, 16);
    s.set_attr(Toolkit().FrameColour);
    s.writeln(Tr(" Wie soll die Cfg-Datei heissen ?"));
    s.write(Tr(" (Keine Erweiterung)   "));
    std::string name = CfgNameOf(state.config.CfgFileName);
    // The field starts with the current base name and takes at most 8 characters.
    const bool entered = EditAt(s.where_x(), s.where_y(), name, 8, false);
    // Upper-cased before the empty and name tests, so "bbs" is saved as BBS.CFG.
    name = UpperCase(name);
    if (!entered || name.empty()) {
        PopScreen();
        return SaveResult::Cancelled;
    }
    if (!IsCfgBaseName(name)) {
        AlertOver(FillIn(Tr(" Ung\x81ltiger Dateiname: %1 "), {name}));
        PopScreen();
        return SaveResult::Cancelled;
    }
    // Always saved in HomeDir with ".CFG" appended, whatever the current file's directory.
    const SaveResult result = Save(state, state.config.HomeDir + name + ".CFG");
    if (result == SaveResult::Saved) InfoBox(FillIn(Tr(" CFG gespeichert als :  %1.CFG"), {name}));
    PopScreen();
    return result;
}

SaveResult SaveCfgDefault(EditorState& state) {
    const SaveResult result = Save(state, state.config.HomeDir + "MORVANTE.CFG");
    // On failure Save has already shown its alert.
    if (result == SaveResult::Saved) AlertOver("   O.K.!   ");
    return result;
}

void ShowValueProblems(const EditorState& state, const std::vector<std::string>& extra_lines) {
    // Extra lines come before the report lines.
    std::vector<std::string> lines = extra_lines;
    for (const auto& line : ConfigValueReport(CfgFileNameOf(state.config.CfgFileName),
                                              state.config.cfg, state.config.packers)) {
        lines.push_back(line);
    }
    if (lines.empty()) return;
    constexpr std::size_t kShown = 13;
    constexpr std::size_t kWidth = 74;
    TextScreen& s = Screen80();
    PushScreen();
    // At most 13 lines are listed; the window grows with the count, so 13 lines take rows 4 to 24.
    const int shown = static_cast<int>(std::min(lines.size(), kShown));
    OpenTitledWindow(2, 4, 79, 4 + shown + 7, Tr(" Fehlerhafte Werte "));
    s.set_attr(Toolkit().ContentColour);
    s.gotoxy(1, 2);
    s.writeln(Tr(" Diese Werte schreibt kein Editor; bitte pr\x81" "fen und korrigieren:"));
    for (int i = 0; i < shown; ++i) {
        s.gotoxy(1, 3 + i);
        // Each line is cut to 74 characters to fit the window.
        s.write(" " + lines[static_cast<std::size_t>(i)].substr(0, kWidth));
    }
    s.gotoxy(1, 4 + shown);
    // With 20 lines, 13 are listed and " ... und 7 weitere." follows.
    if (lines.size() > kShown) s.write(FillIn(Tr(" ... und %1 weitere."), {std::to_string(lines.size() - kShown)}));
    s.gotoxy(1, 5 + shown);
    s.write(" [ENTER]");
    HideCursor();
    (void)ReadKey();
    PopScreen();
}

}  // namespace mrv
