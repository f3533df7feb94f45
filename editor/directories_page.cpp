/*
 * Builds the "Verzeichnisse & Dateien" page from the kRows table. Each entry names a ShortStr<79>
 * field of the record (or none) and one of five actions, and the loop turns entries into page rows
 * whose lambdas read and write the state's record. File rows use a chooser rooted at HomeDir,
 * typed rows pass through TakeTypedPath under a path rule, the drive row opens a letter picker,
 * and the CRC row calls AddUnwantedCrc. The lambdas keep references into kRows and into the state,
 * so the page must not outlive the state.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "base/dos_path_text.h"
#include "common/files/file_queries.h"
#include "editor/crc_list.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "editor/path_entry.h"
#include "platform/dos_filesystem.h"
#include "platform/message_catalog.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kWidth = 76;
constexpr int kValueColumn = 13;
constexpr std::size_t kValueRoom = kWidth - kValueColumn + 1;  // what fits behind the label
constexpr int kEditWidth = 62;

enum class Action { PickFile, AddCrc, TypeFile, TypeDir, Drive };

struct Row {
    const char* label;
    ShortStr<79> CfgRecord::*field;  // null for "Add CRC" and the drive
    Action action;
    const char* help;
};

// Table order is screen order: entry i is drawn on inner row 2 + i, and TrNoop texts are
// translated only when the page is built.
const Row kRows[] = {
    {TrNoop("Banner  "), &CfgRecord::BannerFile, Action::PickFile, TrNoop("Pfad und Name der Logo-Datei, die gestempelt wird")},
    {"Insert  ", &CfgRecord::InsertFile, Action::PickFile, TrNoop("Pfad und Name der Insert-Datei")},
    {TrNoop("Unerw.  "), &CfgRecord::UnwantedList, Action::PickFile, TrNoop("Pfad und Name der Unerw\x81nschten-Namen-Liste")},
    {"HackList", &CfgRecord::HackListPath, Action::PickFile, TrNoop("Pfad der zu benutztenden HackList HACK????.COL/IDX")},
    {"DummyLst", &CfgRecord::DummyList, Action::PickFile,
     TrNoop("Liste mit \"Dummy-Beschr.\", aus denen kein DIZ's erstellt wird.")},
    {"Add CRC ", nullptr, Action::AddCrc, TrNoop("Datei ausw\x84len, deren CRC-Summe als unerw\x81nscht gelten soll")},
    {"Log-File", &CfgRecord::LogFile, Action::TypeFile, TrNoop("Pfad und Name der LOG-Datei, wenn leer : MRVHK<Node>.LOG")},
    {"Vir-Dir ", &CfgRecord::VirDir, Action::TypeDir, TrNoop("Verzeichnis, in das Viren-befallene Dateien verschoben werden")},
    {"Bad-Dir ", &CfgRecord::BadDir, Action::TypeDir,
     TrNoop("Verzeichnis, in das schlechte/kaputte Dateien verschoben werden")},
    {TrNoop("Tmp-Drv."), nullptr, Action::Drive, TrNoop("Laufwerk auf dem entpackt werden soll (evtl. RAM-Drive)")},
};

// Stores a value when it differs; true when it did.
bool Store(ShortStr<79>& field, const std::string& value) {
    // Comparing before storing lets a retyped identical value report no change.
    if (value == field.view()) return false;
    field = value;
    return true;
}

// A typed path: an empty input clears the field; a path the rule refuses
// leaves it as it was and says why.
bool TypePath(ShortStr<79>& field, int inner_row, PathRule rule) {
    std::string text = field.str();
    // When EditAt returns false, the field is left alone and no change is reported.
    if (!EditAt(kValueColumn, inner_row, text, kEditWidth, false)) return false;
    const TakenPath taken = TakeTypedPath(text, rule);
    if (!taken.ok()) {
        // The alert shows the refusal and at most the first 40 characters of what was typed, and
        // the field keeps its old value.
        AlertOver(" " + std::string(RefusalTextOnScreen(taken.refusal)) + ": " + text.substr(0, 40) + " ");
        return false;
    }
    // The value that TakeTypedPath returns is stored, not the raw typed text.
    return Store(field, taken.value);
}

// The drive window: the letters of every drive in a row; Enter takes the
// current one (the colon stays), Esc keeps the drive.
bool ChooseDrive(ShortStr<2>& tmp_drive) {
    const std::vector<char> drives = Dos().drive_map().letters();
    const std::string letters(drives.begin(), drives.end());
    const int n = static_cast<int>(letters.size());
    // The match ignores case because only the first character is taken and upper-cased; an empty
    // field gives '\0', so no letter is looked up.
    const char configured = tmp_drive.empty() ? '\0' : static_cast<char>(std::toupper(tmp_drive.view()[0]));
    // A drive that is not there marks no letter; Enter then keeps the drive.
    const auto at = configured == '\0' ? std::string::npos : letters.find(configured);
    // Letters are numbered from 1 and 0 means none is marked: with letters "ACD" and 'D'
    // configured, find gives 2 and cur becomes 3.
    int cur = at == std::string::npos ? 0 : static_cast<int>(at) + 1;
    TextScreen& s = Screen80();
    PushScreen();
    // The window grows with the number of drives; three letters put its right edge at column 21.
    OpenWindow(15, 14, n + 18, 17);
    bool changed = false;
    for (;;) {
        s.gotoxy(1, 1);
        s.set_attr(Toolkit().ContentColour);
        s.write(" ");
        for (int i = 0; i < n; ++i) {
            s.set_attr(i + 1 == cur ? Toolkit().colours[ColourTable::CfgHighlight] : Toolkit().ContentColour);
            s.write(std::string(1, letters[static_cast<std::size_t>(i)]));
        }
        int key = ReadKey();
        // MenuKey moves cur over the n letters; this loop ends only on a select key or a leave
        // key.
        MenuKey(key, cur, n, false);
        if (IsSelectKey(key)) {
            // With cur still 0 (no known drive and no move), Enter closes the picker without
            // touching the field.
            if (cur >= 1) {
                std::string value = tmp_drive.str();
                // A value shorter than two characters becomes " :" so the chosen letter gets its
                // colon: an empty field with C chosen gives "C:".
                if (value.size() < 2) value = " :";
                value[0] = letters[static_cast<std::size_t>(cur - 1)];
                // The old and new values are compared before the store, so choosing the drive that
                // is already set reports no change.
                changed = value != tmp_drive.view();
                tmp_drive = value;
            }
            break;
        }
        if (IsLeaveKey(key)) break;
    }
    PopScreen();
    return changed;
}

}  // namespace

Page MakeDirectoriesPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    Page page;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& r = kRows[i];
        const int inner_row = 2 + static_cast<int>(i);
        RowText value;
        std::function<bool()> act;
        switch (r.action) {
            case Action::PickFile:
                value = [&cfg, &r] { return (cfg.*r.field).str(); };
                // ChooseFileInto writes the chosen file into the field itself, and its result is
                // passed on as the change flag.
                act = [&state, &r] { return ChooseFileInto(state.config.cfg.*r.field, state.config.HomeDir, "*.*"); };
                break;
            case Action::AddCrc:
                act = [&state] {
                    AddUnwantedCrc(state);
                    // False because the CRC list is a separate file; the record itself does not
                    // change.
                    return false;
                };
                break;
            case Action::TypeFile:
            case Action::TypeDir: {
                const PathRule rule = r.action == Action::TypeFile ? PathRule::FileInExistingDir : PathRule::ExistingDir;
                value = [&cfg, &r] { return (cfg.*r.field).str(); };
                act = [&cfg, &r, inner_row, rule] { return TypePath(cfg.*r.field, inner_row, rule); };
                break;
            }
            case Action::Drive:
                value = [&cfg] { return cfg.TmpDrive.str(); };
                act = [&cfg] { return ChooseDrive(cfg.TmpDrive); };
                break;
        }
        page.rows.push_back({Tr(r.label), std::move(value), Tr(r.help), std::move(act)});
    }
    page.open = [] { OpenTitledWindow(2, 5, 79, 19, Tr(" Verzeichnisse & Dateien ")); };
    page.draw = [](const std::vector<PageRow>& rows, int cur) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            // The Add CRC row has no value lambda, so an empty value is drawn for it.
            const std::string value = rows[i].value ? rows[i].value() : std::string();
            Screen80().gotoxy(1, 1 + number);
            MenuValueRow(rows[i].label, value.substr(0, kValueRoom), number, kWidth, cur);
        }
    };
    return page;
}

void DirectoriesPage(EditorState& state) { RunPage(state, MakeDirectoriesPage(state)); }

}  // namespace mrv
