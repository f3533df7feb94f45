/*
 * Runs the main menu of twelve items, each opening a page or a load or save function on the shared
 * EditorState. Beside it, a settings box sums up the record and is redrawn after each item
 * returns. On leaving, a changed record leads to a save prompt, and only a save that did not fail
 * ends the menu. ExternalPrograms is a two-item submenu with the same key handling.
 */
#include "editor/main_menu.h"

#include <string>
#include <vector>

#include "editor/cfg_files.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/message_catalog.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kItemWidth = 30;
// kMainMenu is sized by this constant, and the draw and key loops use it as the item count.
constexpr int kItems = 12;

// A menu item: its text, its help line and what Enter opens.
struct MenuEntry {
    const char* item;
    const char* help;
    void (*open)(EditorState& state);
};

void ExternalPrograms(EditorState& state);

// Items are translated when this is called, so the texts follow the current message catalog.
template <std::size_t N>
std::vector<std::string> ItemsOf(const MenuEntry (&entries)[N]) {
    std::vector<std::string> items;
    for (const MenuEntry& entry : entries) items.emplace_back(Tr(entry.item));
    return items;
}

// Items 11 and 12: the outcome is shown by the save itself.
void SaveAs(EditorState& state) { (void)SaveCfgAs(state); }
void SaveDefault(EditorState& state) { (void)SaveCfgDefault(state); }

const MenuEntry kMainMenu[kItems] = {
    {TrNoop("Allgemeine Optionen"), TrNoop("Globale Optionen (Port, Krach, FastScan, Hidden Dateien)"), GlobalPage},
    {TrNoop("Check-Optionen"), TrNoop("Wie soll sich Morvante beim File/Archiv-Check verhalten?"), CheckOptionsPage},
    {TrNoop("Umpack-Optionen"), TrNoop("Einstellungen f\x81r die Archiv-Konvertierung"), RepackPage},
    {TrNoop("Dateien abweisen"), TrNoop("Dateien, die abgewiesen (als schlecht angesehen) werden sollen"), RejectPage},
    {TrNoop("Beschreibungen"), TrNoop("Untermen\x81 f\x81r die Beschreibungen"), DescriptionsPage},
    {TrNoop("Verzeichnisse"), TrNoop("Verzeichnisse und Dateien angeben, CRC-File editieren"), DirectoriesPage},
    {TrNoop("Externe Programme"), TrNoop("Externe Programme konfigurieren, Packer, Scanner,..."), ExternalPrograms},
    {TrNoop("File-Base"), TrNoop("FileBase-Typ einstellen und Areas f\x81r Check definieren"), FileBasePage},
    {TrNoop("File-Door"), TrNoop("FileDoor angeben, das Sie benutzen"), FileDoorPage},
    {TrNoop("Lese CFG-Datei"), TrNoop("Eine vorher gespeicherte Konfiguration einlesen"), LoadCfgFile},
    {TrNoop("Speichere CFG-Datei"), TrNoop("Die aktuelle Konfiguration abspeichern, evtl. unter anderem Namen"), SaveAs},
    {TrNoop("Speichere Default"), TrNoop("Aktuelle Konfiguration so abspeichern, da\xE1 sie \"Normal-Zustand\" wird"), SaveDefault},
};

// An unknown mode gives an empty text, and DrawSettingsBox then leaves out the base line.
std::string BaseText(std::uint8_t mode) {
    switch (mode) {
        case base_mode::Ra111: return "  Base: RA 1.11";
        case base_mode::Ra200: return "  Base: RA 2.00";
        case base_mode::Rafm120: return "  Base: RAFM 1.20";
        case base_mode::Sbbs116: return "  Base: SBBS 1.16";
        case base_mode::Ezy102: return "  Base: Ezy 1.02";
        case base_mode::Wme100: return "  Base: WME 1.00\xE1";
        default: return {};
    }
}

const MenuEntry kExternalPrograms[] = {
    {TrNoop("Viren Scanner"), TrNoop("Viren Scanner konfigurieren"), ScannerPage},
    {TrNoop("Pack Programme"), TrNoop("Packer konfigurieren, ist nur was f\x81r Fortgeschrittene :)"), PackerPage},
};

// The sub-menu "Externe Programme": the scanner page and the packer editor.
void ExternalPrograms(EditorState& state) {
    PushScreen();
    OpenTitledWindow(10, 9, 41, 15, Tr(" Externe Programme : "));
    int cur = 1;
    for (;;) {
        for (int i = 0; i < 2; ++i) DrawItem(2 + i, Tr(kExternalPrograms[i].item), i + 1, kItemWidth, cur);
        HelpLine(Tr(kExternalPrograms[cur - 1].help));
        int key = ReadKey();
        // After the sub-page returns, continue redraws at once, and the key is not passed to
        // MenuKey.
        if (IsSelectKey(key)) {
            kExternalPrograms[cur - 1].open(state);
            continue;
        }
        MenuKey(key, cur, 2, true);
        if (IsLeaveKey(key)) break;
    }
    PopScreen();
}

}  // namespace

std::vector<std::string> MainMenuItems() { return ItemsOf(kMainMenu); }
std::vector<std::string> ExternalProgramsItems() { return ItemsOf(kExternalPrograms); }

void DrawSettingsBox(const EditorState& state) {
    TextScreen& s = Screen80();
    const CfgRecord& cfg = state.config.cfg;
    // The current window is saved and restored around the box, so the menu's window stays active
    // after the box is drawn.
    SaveWindowState();
    s.window(57, 7, 76, 16);
    s.set_attr(Toolkit().ContentColour);
    s.clrscr();
    s.gotoxy(1, 2);
    WriteCentred("-=*Settings*=-", 20);
    // Five slots are enough: the CFG line, the pack line, the base line and at most one line for
    // each door.
    std::string lines[5];
    int n = 0;
    lines[n++] = "  CFG : " + state.CfgName.substr(0, 12);
    const std::uint8_t cvt = cfg.CvtPackIndex;
    // An index of 0, one outside the table or an inactive row shows "---".
    const bool packer = cvt != 0 && cvt < PackerTable::kRows && state.config.packers.rows[cvt].active();
    lines[n++] = "  Pack: " + (packer ? state.config.packers.rows[cvt].Extension.str() : std::string("---"));
    if (const std::string base = BaseText(cfg.BaseMode); !base.empty()) lines[n++] = base;
    if (cfg.EftDoor & 1) lines[n++] = "  Door: Eft 2.00+";
    if (cfg.XfdDoor & 1) lines[n++] = "  Door: Xfd 3.01+";
    for (int i = 0; i < n; ++i) {
        s.gotoxy(1, 3 + i);
        s.write(lines[i]);
    }
    // The star at column 17, row 9 marks unsaved changes.
    s.gotoxy(17, 9);
    s.write(state.CfgChanged ? "*" : " ");
    RestoreWindowState();
}

void MainMenu(EditorState& state) {
    int item = 1;
    OpenTitledWindow(13, 5, 44, 21, Tr(" Haupt-Menue "));
    DrawSettingsBox(state);
    for (;;) {
        for (;;) {
            for (int i = 0; i < kItems; ++i) DrawItem(2 + i, Tr(kMainMenu[i].item), i + 1, kItemWidth, item);
            HelpLine(Tr(kMainMenu[item - 1].help));
            int key = ReadKey();
            MenuKey(key, item, kItems, true);
            if (IsSelectKey(key)) {
                // The box is redrawn after every item, because any item may have changed the
                // record or its name.
                kMainMenu[item - 1].open(state);
                DrawSettingsBox(state);
            }
            if (IsLeaveKey(key)) break;
        }
        // An unchanged record, or a No answer, leaves without saving.
        if (!state.CfgChanged || !AskYesNo(Tr("Konfiguration speichern ?"), true)) return;
        // A save that failed keeps the editor open, so that nothing is lost.
        if (SaveCfgAs(state) != SaveResult::Failed) return;
    }
}

}  // namespace mrv
