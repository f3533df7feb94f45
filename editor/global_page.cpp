#include <string>

#include "editor/option_pages.h"
#include "editor/page_kit.h"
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
    s.write(" Neuer COM-P. (1-8): ");
    const int x = s.where_x(), y = s.where_y();
    const auto blink = static_cast<std::uint8_t>((Toolkit().ContentColour + 128) % 256);
    for (;;) {
        s.gotoxy(x, y);
        s.set_attr(blink);
        s.write(std::to_string(cfg.ComPort));
        s.gotoxy(x, y);
        int key = ReadKey();
        if (key == 0) {
            (void)ReadKey();  // an extended key's scan code: nothing here
            continue;
        }
        if (key >= '1' && key <= '8') cfg.ComPort = static_cast<std::uint8_t>(key - '0');
        if (IsSelectKey(key) || IsLeaveKey(key)) break;
    }
    PopScreen();
}

}  // namespace

void GlobalPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    Page page;
    page.rows = 9;
    page.open = [] { OpenTitledWindow(40, 6, 71, 19, " Global "); };
    page.draw = [&](int cur) {
        const bool fast_scan = (cfg.BaseFlags & base_flag::SlowNewScan) == 0;
        const std::string rows[] = {
            "Farb-Konfig       " + std::string("  \x10"),
            "Zoomende Fenster    " + Mark(cfg.ZoomWindows != 0),
            "Krach machen        " + Mark(cfg.Noise != 0),
            "Verstecke DAT     " + DatAttrText(cfg.DatAttr),
            "Schneller New-Scan  " + Mark(fast_scan),
            "Com-Port            " + std::to_string(cfg.ComPort),
            "ANSI zum User?  " + AnsiText(cfg.AnsiMode),
            "MultiLine-Check     " + Mark(cfg.MultiLine != 0),
            "Semaphoren benutzen " + Mark(cfg.Semaphores != 0),
        };
        for (int i = 0; i < 9; ++i) DrawItem(2 + i, rows[i], i + 1, kWidth, cur);
    };
    page.help = [&](int row) -> std::string {
        switch (row) {
            case 1: return "Farben von Morvante und MRVCFG einstellen";
            case 2: return "Sollen Fenster bl\x94" "dsinnig zoomen? ;)";
            case 3: return "Soll MRV Krach machen, wenn er eine fehlerhafte/virenbefallene Datei findet ?";
            case 4: return "Sollen die DAT-Files versteckt werden, wenn ja, f\x81r OS/2 oder DOS ?";
            case 5: return "Soll die " + cfg.FilesBbsName.str() + " nur dann durchsucht werden, wenn sie ver\x84" "ndert wurde ?";
            case 6: return "COM-Port, \x81" "ber den BBS-User \x81" "ber MRV's Aktivit\x84t informiert werden sollen";
            case 7: return "Soll ANSI an den User \x81" "bermittelt werden? Auto : MRV schauen lassen";
            case 8: return "K\x94nnen bei Ihnen 2 MRVs gleichzeitig laufen ? (MultiLine/MultiTasking)";
            default: return "Wenn 2 MRVs eine Dir bearbeiten, soll dann der eine auf den anderen warten?";
        }
    };
    page.act = [&](int row) {
        switch (row) {
            case 1:
                ColourPage(state);
                return false;  // the colour page sets no change of the record by itself
            case 2:
                cfg.ZoomWindows = cfg.ZoomWindows ? 0 : 1;
                Toolkit().ZoomOn = cfg.ZoomWindows != 0;
                break;
            case 3: cfg.Noise = cfg.Noise ? 0 : 1; break;
            case 4: cfg.DatAttr = cfg.DatAttr == 2 ? 34 : cfg.DatAttr == 34 ? 32 : 2; break;
            case 5: cfg.BaseFlags ^= base_flag::SlowNewScan; break;
            case 6: PortDialog(cfg); break;
            case 7: cfg.AnsiMode = cfg.AnsiMode == 0 ? 1 : cfg.AnsiMode == 1 ? 2 : 0; break;
            case 8:
                cfg.MultiLine = cfg.MultiLine ? 0 : 1;
                if (!cfg.MultiLine) cfg.Semaphores = 0;
                break;
            default: cfg.Semaphores = cfg.MultiLine && !cfg.Semaphores ? 1 : 0; break;
        }
        return true;
    };
    RunPage(state, page);
}

}  // namespace mrv
