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

const Row kRows[] = {
    {"Banner  ", &CfgRecord::BannerFile, Action::PickFile, "Pfad und Name der Logo-Datei, die gestempelt wird"},
    {"Insert  ", &CfgRecord::InsertFile, Action::PickFile, "Pfad und Name der Insert-Datei"},
    {"Unerw.  ", &CfgRecord::UnwantedList, Action::PickFile, "Pfad und Name der Unerw\x81nschten-Namen-Liste"},
    {"HackList", &CfgRecord::HackListPath, Action::PickFile, "Pfad der zu benutztenden HackList HACK????.COL/IDX"},
    {"DummyLst", &CfgRecord::DummyList, Action::PickFile,
     "Liste mit \"Dummy-Beschr.\", aus denen kein DIZ's erstellt wird."},
    {"Add CRC ", nullptr, Action::AddCrc, "Datei ausw\x84len, deren CRC-Summe als unerw\x81nscht gelten soll"},
    {"Log-File", &CfgRecord::LogFile, Action::TypeFile, "Pfad und Name der LOG-Datei, wenn leer : MRVHK<Node>.LOG"},
    {"Vir-Dir ", &CfgRecord::VirDir, Action::TypeDir, "Verzeichnis, in das Viren-befallene Dateien verschoben werden"},
    {"Bad-Dir ", &CfgRecord::BadDir, Action::TypeDir,
     "Verzeichnis, in das schlechte/kaputte Dateien verschoben werden"},
    {"Tmp-Drv.", nullptr, Action::Drive, "Laufwerk auf dem entpackt werden soll (evtl. RAM-Drive)"},
};
constexpr int kRowCount = 10;

// Stores a value when it differs; true when it did.
bool Store(ShortStr<79>& field, const std::string& value) {
    if (value == field.view()) return false;
    field = value;
    return true;
}

// A typed path: an empty input clears the field; a path the rule refuses
// leaves it as it was and says why.
bool TypePath(ShortStr<79>& field, int inner_row, PathRule rule) {
    std::string text = field.str();
    if (!EditAt(kValueColumn, inner_row, text, kEditWidth, false)) return false;
    const TakenPath taken = TakeTypedPath(text, rule);
    if (!taken.ok()) {
        AlertOver(" " + std::string(RefusalTextGerman(taken.refusal)) + ": " + text.substr(0, 40) + " ");
        return false;
    }
    return Store(field, taken.value);
}

// The drive window: the letters of every drive in a row; Enter takes the
// current one (the colon stays), Esc keeps the drive.
bool ChooseDrive(ShortStr<2>& tmp_drive) {
    const std::vector<char> drives = Dos().drive_map().letters();
    const std::string letters(drives.begin(), drives.end());
    const int n = static_cast<int>(letters.size());
    const char configured = tmp_drive.empty() ? '\0' : static_cast<char>(std::toupper(tmp_drive.view()[0]));
    // A drive that is not there marks no letter; Enter then keeps the drive.
    const auto at = configured == '\0' ? std::string::npos : letters.find(configured);
    int cur = at == std::string::npos ? 0 : static_cast<int>(at) + 1;
    TextScreen& s = Screen80();
    PushScreen();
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
        MenuKey(key, cur, n, false);
        if (IsSelectKey(key)) {
            if (cur >= 1) {
                std::string value = tmp_drive.str();
                if (value.size() < 2) value = " :";
                value[0] = letters[static_cast<std::size_t>(cur - 1)];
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

void DirectoriesPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    Page page;
    page.rows = kRowCount;
    page.open = [] { OpenTitledWindow(2, 5, 79, 19, " Verzeichnisse & Dateien "); };
    page.draw = [&](int cur) {
        for (int i = 0; i < kRowCount; ++i) {
            const Row& r = kRows[i];
            std::string value;
            if (r.field) value = (cfg.*r.field).str();
            if (r.action == Action::Drive) value = cfg.TmpDrive.str();
            Screen80().gotoxy(1, 2 + i);
            MenuValueRow(r.label, value.substr(0, kValueRoom), i + 1, kWidth, cur);
        }
    };
    page.help = [](int row) -> std::string { return kRows[row - 1].help; };
    page.act = [&](int row) {
        const Row& r = kRows[row - 1];
        switch (r.action) {
            case Action::PickFile: return ChooseFileInto(cfg.*r.field, state.config.HomeDir, "*.*");
            case Action::AddCrc: AddUnwantedCrc(state); return false;
            case Action::TypeFile: return TypePath(cfg.*r.field, 1 + row, PathRule::FileInExistingDir);
            case Action::TypeDir: return TypePath(cfg.*r.field, 1 + row, PathRule::ExistingDir);
            case Action::Drive: return ChooseDrive(cfg.TmpDrive);
        }
        return false;
    };
    RunPage(state, page);
}

}  // namespace mrv
