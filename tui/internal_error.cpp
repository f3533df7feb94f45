#include "tui/internal_error.h"

#include "tui/toolkit.h"

namespace mrv {

void ShowInternalError() {
    ToolkitState& t = Toolkit();
    t.FrameColour = 0x4C;
    t.ContentColour = 0x4F;
    OpenTitledWindow(25, 5, 79, 20, " Fehler! ");
    TextScreen& s = Screen80();
    s.writeln();
    s.writeln("  Es ist ein Programm-interner Fehler aufgetreten !");
    s.writeln("  Bitte senden Sie mir eine Kopie der *.ERR und der");
    s.writeln("  *.LOG Datei, die Sie in dem Verzeichnis dieses ");
    s.writeln("  Programmes finden werden.");
    s.writeln();
    s.present();
}

}  // namespace mrv
