/*
 * The virus scanner page: nine rows for the scanner's path and parameters, two errorlevels and
 * four switches. They are laid out from a table of places rather than one row per line.
 * MakeScannerPage builds each row's value and act from small factories over member pointers of
 * CfgRecord. The draw callback writes every row with MenuValueRow at its kPlaces entry, so the
 * order of kPlaces must match the order of page.rows.
 */
#include <string>

#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/message_catalog.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kParamsWidth = 62;

// Where each row stands: its column and inner row, and its width.
struct Place {
    int column, inner_row, width;
};
// Indexed by row. Rows 3 and 4 share inner row 5, rows 5 to 7 share inner row 7, and rows 8 and 9
// share inner row 8.
constexpr Place kPlaces[] = {
    {1, 2, 76}, {1, 3, 76}, {1, 5, 38}, {39, 5, 38}, {1, 7, 25}, {26, 7, 25}, {51, 7, 25}, {1, 8, 25}, {26, 8, 25},
};

// A virus level typed at its place; a value above 255 is refused.
void EditLevel(std::uint8_t& level, int column) {
    // Opens on inner row 5, three columns wide. The limit 255 keeps the cast to std::uint8_t
    // exact, and Esc or a refused value keeps level unchanged.
    if (const auto typed = EditNumberAt(column, 5, level, 3, 255)) level = static_cast<std::uint8_t>(*typed);
}

}  // namespace

Page MakeScannerPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    // Each factory returns a new lambda that holds cfg by reference and the member pointer by
    // value, so one factory serves several rows.
    auto mark = [&cfg](std::uint8_t CfgRecord::*field) { return [&cfg, field] { return Mark(cfg.*field != 0); }; };
    auto toggle = [&cfg](std::uint8_t CfgRecord::*field) {
        return [&cfg, field] {
            // Stores only 0 or 1, so any non-zero value turns into 0.
            cfg.*field = cfg.*field ? 0 : 1;
            return true;
        };
    };
    auto level = [&cfg](std::uint8_t CfgRecord::*field, int column) {
        return [&cfg, field, column] {
            // The editor columns 18 and 56 are the places' columns 1 and 39 plus 17 columns for
            // the label.
            EditLevel(cfg.*field, column);
            return true;
        };
    };
    Page page;
    // Path and parameter values are shown cut to 64 characters: 76 columns less 12 for the label.
    page.rows = {
        {"SCAN.EXE", [&cfg] { return cfg.ScannerPath.str().substr(0, 76 - 12); },
         Tr("Pfad und Name des VirenScanners (SCAN.EXE)"),
         [&state] {
             (void)ChooseFileInto(state.config.cfg.ScannerPath, state.config.HomeDir, "*.EXE");
             // The picker's result is not used; act reports true either way.
             return true;
         }},
        {"Scan Par", [&cfg] { return cfg.ScannerParams.str().substr(0, 76 - 12); },
         Tr("Parameter, die an den VirenScanner \x81" "bergeben werden sollen"),
         [&cfg] {
             // The parameters are edited whole (up to 255 characters),
             // scrolling in the field; Esc keeps the old text.
             std::string text = cfg.ScannerParams.str();
             // The field opens at column 13 on inner row 3 and is kParamsWidth columns wide, while
             // the text may grow to the record's capacity.
             if (EditAt(13, 3, text, kParamsWidth, false, static_cast<int>(cfg.ScannerParams.kCapacity))) {
                 cfg.ScannerParams = text;
             }
             return true;
         }},
        {"Virus ELvl 1 ", [&cfg] { return std::to_string(cfg.VirusLevel1); }, Tr("Errorlevel bei Virus"),
         level(&CfgRecord::VirusLevel1, 18)},
        {"Virus ELvl 2 ", [&cfg] { return std::to_string(cfg.VirusLevel2); }, Tr("Alternativer Errorlevel bei Virus"),
         level(&CfgRecord::VirusLevel2, 56)},
        {Tr("Vorher auslagern"), mark(&CfgRecord::SwapBeforeScan), Tr("Soll vor dem Scan der Speicher ger\x84umt werden ?"),
         toggle(&CfgRecord::SwapBeforeScan)},
        {Tr("Kann Subdirs    "), mark(&CfgRecord::ScannerSubdirs), Tr("Kann der Viren-Scanner Sub-Directories mit scannen ?"),
         toggle(&CfgRecord::ScannerSubdirs)},
        {Tr("Scanne immer    "), mark(&CfgRecord::ScanAlways),
         Tr("Wenn angeschaltet, wird immer gescannt, sonst nur EXE/COM/SYS/OVL im Archiv"), toggle(&CfgRecord::ScanAlways)},
        {Tr("Booten bei Virus"), mark(&CfgRecord::BootOnVirus), Tr("Rechner gebootet werden bei geupptem Virus ?"),
         [&cfg] {
             // Rebooting after a virus always goes with logging the caller out.
             cfg.BootOnVirus = cfg.BootOnVirus ? 0 : 1;
             // Together with the LogOut row, this keeps BootOnVirus set only while LogoutOnVirus
             // is set, once that holds. Switching boot on sets logout, and switching logout off
             // clears boot.
             if (cfg.BootOnVirus) cfg.LogoutOnVirus = 1;
             return true;
         }},
        {Tr("LogOut bei Virus"), mark(&CfgRecord::LogoutOnVirus), Tr("User ausloggen bei geupptem Virus ?"),
         [&cfg] {
             cfg.LogoutOnVirus = cfg.LogoutOnVirus ? 0 : 1;
             if (!cfg.LogoutOnVirus) cfg.BootOnVirus = 0;
             return true;
         }},
    };
    // The title is used as written, without Tr.
    page.open = [] { OpenTitledWindow(2, 8, 79, 18, " Virus-Scanner : "); };
    page.draw = [](const std::vector<PageRow>& rows, int cur) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Place& r = kPlaces[i];
            Screen80().gotoxy(r.column, r.inner_row);
            // MenuValueRow gets the row number counted from 1 and the row's own width from
            // kPlaces.
            MenuValueRow(rows[i].label, rows[i].value(), static_cast<int>(i) + 1, r.width, cur);
        }
    };
    return page;
}

void ScannerPage(EditorState& state) { RunPage(state, MakeScannerPage(state)); }

}  // namespace mrv
