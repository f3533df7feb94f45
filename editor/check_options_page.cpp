/*
 * Builds the check-options page: a list of on/off switches, each flipping one byte of the
 * configuration record, and a last row that opens a dialog for the check depth.
 * MakeCheckOptionsPage fills a Page with rows of label, value text, help text and action, plus
 * hooks that open the window and draw it. CheckOptionsPage hands that page to RunPage. Every row
 * holds the record by reference, so changes go straight into state.config.cfg and the page must
 * not outlive the state.
 */
#include <string>

#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/message_catalog.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kWidth = 26;
// The highest depth the dialog accepts; it also fits the 8-bit CheckDepth field, so the cast below
// loses nothing.
constexpr unsigned kMaxDepth = 254;

// The depth dialog: a number of up to three digits; above 254 is refused
// with the range on the help line and edited again; Esc keeps the old depth.
void DepthDialog(CfgRecord& cfg) {
    PushScreen();
    OpenWindow(5, 10, 45, 13);
    Screen80().set_attr(Toolkit().ContentColour);
    Screen80().write(Tr(" Max. Check-Tiefe (0: Alles): "));
    // The cursor position after the prompt, so that each new try edits the number in the same
    // place.
    const int x = Screen80().where_x(), y = Screen80().where_y();
    // A refused number stays in the field, its range on the help line,
    // until a good one or Esc.
    for (;;) {
        // A value comes back only when the typed number is accepted; otherwise EditExit tells
        // whether Esc ended the edit or it must be tried again.
        if (const auto typed = EditNumberAt(x, y, cfg.CheckDepth, 3, kMaxDepth)) {
            cfg.CheckDepth = static_cast<std::uint8_t>(*typed);
            break;
        }
        if (Toolkit().EditExit == 1) break;  // Esc
    }
    PopScreen();
}

}  // namespace

Page MakeCheckOptionsPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    struct Toggle {
        const char* label;
        // A pointer to a byte member of the record lets one row shape serve all nine switches.
        std::uint8_t CfgRecord::*field;
        const char* help;
    };
    // Built once; the labels are only marked for translation here and are translated with Tr when
    // the rows are built.
    static const Toggle kToggles[] = {
        {TrNoop("  Viren scannen       "), &CfgRecord::VirusScan, TrNoop("Soll nach Viren gescannt werden ?")},
        {TrNoop("  Banner machen       "), &CfgRecord::StampBanner, TrNoop("Soll ein Logo auf das Archiv gestempelt werden ?")},
        {TrNoop("  Logo einf\x81gen       "), &CfgRecord::AddInsert, TrNoop("Soll das Insert ins Archiv gepackt werden ?")},
        {TrNoop("  Unerw. l\x94schen      "), &CfgRecord::RemoveUnwanted,
         TrNoop("Sollen unerw\x81nschte Dateinamen aus Archiv entfernt werden ?")},
        {TrNoop("  CRC Unerw. l\x94schen  "), &CfgRecord::RemoveUnwantedCrc,
         TrNoop("Sollen Dateien mit unerw\x81nschter CRC-Summe aus Archiv gel\x94scht werden ?")},
        {TrNoop("  Neue CRCs in Unerw. "), &CfgRecord::AddCrcNames,
         TrNoop("Sollen Dateien mit bekannter CRC aber unbek. Namen in die Namen Liste ?")},
        {TrNoop("  Touch Files         "), &CfgRecord::TouchFiles, TrNoop("Sollen neue Datein auf das Check-Datum gesetzt werden ?")},
        {TrNoop("  Verifiziere Archiv  "), &CfgRecord::VerifyArchive,
         TrNoop("Soll \x81" "berpr\x81" "ft werden, ob z.B. ein *.ZIP auch wirklich ein ZIP ist ?")},
        {TrNoop("  Bearbeite SFX       "), &CfgRecord::ProcessSfx, TrNoop("Sollen SFX-Archive konvertiert werden ?")},
    };
    Page page;
    for (const Toggle& t : kToggles) {
        // The member pointer is copied into a local so that both lambdas capture it by value,
        // while cfg is captured by reference.
        const auto field = t.field;
        page.rows.push_back({Tr(t.label), [&cfg, field] { return Mark(cfg.*field != 0, "\xFE ", "  "); }, Tr(t.help),
                             [&cfg, field] {
                                 // Any nonzero byte becomes 0 and zero becomes 1; a stored 2, for
                                 // example, turns off rather than staying on.
                                 cfg.*field = cfg.*field ? 0 : 1;
                                 return true;
                             }});
    }
    page.rows.push_back({Tr("  Check Tiefe :      "), [&cfg] { return RightAligned(cfg.CheckDepth, 2) + " "; },
                         Tr("Bis zur wievielten Stufe sollen Unter-Arcs gecheckt werden (0=Alle) ?"), [&cfg] {
                             DepthDialog(cfg);
                             return true;
                         }});
    page.upper_keys = true;
    page.open = [] { OpenTitledWindow(27, 3, 54, 21, Tr(" Check-Optionen ")); };
    // The two frame lines enclose the item rows: the top line is at row 2, and the bottom one is
    // at row 5 plus the row count, which is 15 for the ten rows here.
    page.draw = [](const std::vector<PageRow>& rows, int cur) {
        DrawFrameLine(2, kWidth, "-=(*)=-");
        DrawItemRows(rows, 4, kWidth, cur);
        DrawFrameLine(5 + static_cast<int>(rows.size()), kWidth, "-=(*)=-");
    };
    return page;
}

void CheckOptionsPage(EditorState& state) { RunPage(state, MakeCheckOptionsPage(state)); }

}  // namespace mrv
