/*
 * Builds the "Global" page, whose rows mix on/off toggles, multi-state cycles and two dialogs
 * (colours and COM port). Each action changes the state's record at once, and DatAttr and AnsiMode
 * step through fixed cycles that DatAttrText and AnsiText turn into text. The MultiLine and
 * Semaphores rows depend on each other, so Semaphores can be on only while MultiLine is on.
 */
#include <string>

#include "base/fill_in.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/message_catalog.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kWidth = 30;

std::string DatAttrText(std::uint8_t attr) {
    switch (attr) {
        case 2: return "DOS";
        case 34: return "OS2";
        case 32: return "   ";
        default: return "???";  // no editor writes it; the start-up check names it
    }
}

std::string AnsiText(std::uint8_t mode) {
    switch (mode) {
        case 0: return "ASCII";
        case 1: return " ANSI";
        case 2: return " Auto";
        default: return "  ???";
    }
}

// The port dialog: digits 1 to 8 are taken at once; Enter, Esc, "+" or "-"
// end it (Esc does not undo).
void PortDialog(CfgRecord& cfg) {
    TextScreen& s = Screen80();
    PushScreen();
    OpenWindow(50, 6, 75, 9);
    s.set_attr(Toolkit().FrameColour);
    s.write(Tr(" Neuer COM-P. (1-8): "));
    const int x = s.where_x(), y = s.where_y();
    // In a byte attribute, adding 128 sets bit 7, the text-mode blink bit: 31 becomes 159, and an
    // attribute that already has the bit set wraps and loses it.
    const auto blink = static_cast<std::uint8_t>((Toolkit().ContentColour + 128) % 256);
    for (;;) {
        s.gotoxy(x, y);
        s.set_attr(blink);
        // The port is redrawn on every pass, so a typed digit shows up at once.
        s.write(std::to_string(cfg.ComPort));
        s.gotoxy(x, y);
        int key = ReadKey();
        if (key == 0) {
            (void)ReadKey();  // an extended key's scan code: nothing here
            continue;
        }
        // Digits outside 1 to 8 and any other keys are ignored.
        if (key >= '1' && key <= '8') cfg.ComPort = static_cast<std::uint8_t>(key - '0');
        if (IsSelectKey(key) || IsLeaveKey(key)) break;
    }
    PopScreen();
}

}  // namespace

Page MakeGlobalPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    auto toggle = [&cfg](std::uint8_t CfgRecord::*field) {
        return [&cfg, field] {
            cfg.*field = cfg.*field ? 0 : 1;
            return true;
        };
    };
    auto mark = [&cfg](std::uint8_t CfgRecord::*field) { return [&cfg, field] { return Mark(cfg.*field != 0); }; };
    Page page;
    page.rows = {
        {Tr("Farb-Konfig       "), "  \x10", Tr("Farben von Morvante und MRVCFG einstellen"),
         [&state] {
             ColourPage(state);
             return false;  // the colour page sets no change of the record by itself
         }},
        {Tr("Zoomende Fenster    "), mark(&CfgRecord::ZoomWindows), Tr("Sollen Fenster bl\x94" "dsinnig zoomen? ;)"),
         [&cfg] {
             cfg.ZoomWindows = cfg.ZoomWindows ? 0 : 1;
             // The toolkit's zoom setting follows the record at once, so windows opened from now
             // on use it.
             Toolkit().ZoomOn = cfg.ZoomWindows != 0;
             return true;
         }},
        {Tr("Krach machen        "), mark(&CfgRecord::Noise),
         Tr("Soll MRV Krach machen, wenn er eine fehlerhafte/virenbefallene Datei findet ?"), toggle(&CfgRecord::Noise)},
        {Tr("Verstecke DAT     "), [&cfg] { return DatAttrText(cfg.DatAttr); },
         Tr("Sollen die DAT-Files versteckt werden, wenn ja, f\x81r OS/2 oder DOS ?"),
         [&cfg] {
             // The cycle is 2 → 34 → 32 → 2, and any other stored value goes to 2.
             cfg.DatAttr = cfg.DatAttr == 2 ? 34 : cfg.DatAttr == 34 ? 32 : 2;
             return true;
         }},
        {Tr("Schneller New-Scan  "), [&cfg] { return Mark((cfg.BaseFlags & base_flag::SlowNewScan) == 0); },
         [&cfg] {
             return FillIn(Tr("Soll die %1 nur dann durchsucht werden, wenn sie ver\x84" "ndert wurde ?"), {cfg.FilesBbsName.view()});
         },
         [&cfg] {
             cfg.BaseFlags ^= base_flag::SlowNewScan;
             return true;
         }},
        {Tr("Com-Port            "), [&cfg] { return std::to_string(cfg.ComPort); },
         Tr("COM-Port, \x81" "ber den BBS-User \x81" "ber MRV's Aktivit\x84t informiert werden sollen"),
         [&cfg] {
             PortDialog(cfg);
             return true;
         }},
        {Tr("ANSI zum User?  "), [&cfg] { return AnsiText(cfg.AnsiMode); },
         Tr("Soll ANSI an den User \x81" "bermittelt werden? Auto : MRV schauen lassen"),
         [&cfg] {
             // The cycle is 0 → 1 → 2 → 0, and an unknown value goes to 0.
             cfg.AnsiMode = cfg.AnsiMode == 0 ? 1 : cfg.AnsiMode == 1 ? 2 : 0;
             return true;
         }},
        {Tr("MultiLine-Check     "), mark(&CfgRecord::MultiLine),
         Tr("K\x94nnen bei Ihnen 2 MRVs gleichzeitig laufen ? (MultiLine/MultiTasking)"),
         [&cfg] {
             cfg.MultiLine = cfg.MultiLine ? 0 : 1;
             // Turning MultiLine off also clears Semaphores, which keeps the rule that Semaphores
             // needs MultiLine.
             if (!cfg.MultiLine) cfg.Semaphores = 0;
             return true;
         }},
        {Tr("Semaphoren benutzen "), mark(&CfgRecord::Semaphores),
         Tr("Wenn 2 MRVs eine Dir bearbeiten, soll dann der eine auf den anderen warten?"),
         [&cfg] {
             // With MultiLine off, this action only clears Semaphores, yet it still reports a
             // change.
             cfg.Semaphores = cfg.MultiLine && !cfg.Semaphores ? 1 : 0;
             return true;
         }},
    };
    page.open = [] { OpenTitledWindow(40, 6, 71, 19, " Global "); };
    page.draw = [](const std::vector<PageRow>& rows, int cur) { DrawItemRows(rows, 2, kWidth, cur); };
    return page;
}

void GlobalPage(EditorState& state) { RunPage(state, MakeGlobalPage(state)); }

}  // namespace mrv
