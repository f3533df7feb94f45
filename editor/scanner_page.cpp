#include <string>

#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kParamsWidth = 62;

struct Row {
    const char* label;
    const char* help;
    int column, inner_row, width;
};

const Row kRows[] = {
    {"SCAN.EXE", "Pfad und Name des VirenScanners (SCAN.EXE)", 1, 2, 76},
    {"Scan Par", "Parameter, die an den VirenScanner \x81" "bergeben werden sollen", 1, 3, 76},
    {"Virus ELvl 1 ", "Errorlevel bei Virus", 1, 5, 38},
    {"Virus ELvl 2 ", "Alternativer Errorlevel bei Virus", 39, 5, 38},
    {"Vorher auslagern", "Soll vor dem Scan der Speicher ger\x84umt werden ?", 1, 7, 25},
    {"Kann Subdirs    ", "Kann der Viren-Scanner Sub-Directories mit scannen ?", 26, 7, 25},
    {"Scanne immer    ", "Wenn angeschaltet, wird immer gescannt, sonst nur EXE/COM/SYS/OVL im Archiv", 51, 7, 25},
    {"Booten bei Virus", "Rechner gebootet werden bei geupptem Virus ?", 1, 8, 25},
    {"LogOut bei Virus", "User ausloggen bei geupptem Virus ?", 26, 8, 25},
};
constexpr int kRowCount = 9;

// A virus level typed at its place; a value above 255 is refused.
void EditLevel(std::uint8_t& level, int column) {
    if (const auto typed = EditNumberAt(column, 5, level, 3, 255)) level = static_cast<std::uint8_t>(*typed);
}

}  // namespace

void ScannerPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    Page page;
    page.rows = kRowCount;
    page.open = [] { OpenTitledWindow(2, 8, 79, 18, " Virus-Scanner : "); };
    page.draw = [&](int cur) {
        const std::string values[] = {
            cfg.ScannerPath.str().substr(0, 76 - 12),
            cfg.ScannerParams.str().substr(0, 76 - 12),
            std::to_string(cfg.VirusLevel1),
            std::to_string(cfg.VirusLevel2),
            Mark(cfg.SwapBeforeScan != 0),
            Mark(cfg.ScannerSubdirs != 0),
            Mark(cfg.ScanAlways != 0),
            Mark(cfg.BootOnVirus != 0),
            Mark(cfg.LogoutOnVirus != 0),
        };
        for (int i = 0; i < kRowCount; ++i) {
            const Row& r = kRows[i];
            Screen80().gotoxy(r.column, r.inner_row);
            MenuValueRow(r.label, values[i], i + 1, r.width, cur);
        }
    };
    page.help = [](int row) -> std::string { return kRows[row - 1].help; };
    page.act = [&](int row) {
        switch (row) {
            case 1: (void)ChooseFileInto(cfg.ScannerPath, state.config.HomeDir, "*.EXE"); break;
            case 2: {
                // The parameters are edited whole (up to 255 characters),
                // scrolling in the field; Esc keeps the old text.
                std::string text = cfg.ScannerParams.str();
                if (EditAt(13, 3, text, kParamsWidth, false, static_cast<int>(cfg.ScannerParams.kCapacity))) {
                    cfg.ScannerParams = text;
                }
                break;
            }
            case 3: EditLevel(cfg.VirusLevel1, 18); break;
            case 4: EditLevel(cfg.VirusLevel2, 56); break;
            case 5: cfg.SwapBeforeScan = cfg.SwapBeforeScan ? 0 : 1; break;
            case 6: cfg.ScannerSubdirs = cfg.ScannerSubdirs ? 0 : 1; break;
            case 7: cfg.ScanAlways = cfg.ScanAlways ? 0 : 1; break;
            case 8:
                // Rebooting after a virus always goes with logging the caller out.
                cfg.BootOnVirus = cfg.BootOnVirus ? 0 : 1;
                if (cfg.BootOnVirus) cfg.LogoutOnVirus = 1;
                break;
            default:
                cfg.LogoutOnVirus = cfg.LogoutOnVirus ? 0 : 1;
                if (!cfg.LogoutOnVirus) cfg.BootOnVirus = 0;
                break;
        }
        return true;
    };
    RunPage(state, page);
}

}  // namespace mrv
