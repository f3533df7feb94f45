/*
 * Sets the frame and content colours before opening a titled window, so that the window uses them.
 * It then writes a fixed message through Tr, framed by blank lines, and presents the screen.
 */
#include "tui/internal_error.h"

#include "platform/message_catalog.h"
#include "tui/toolkit.h"

namespace mrv {

void ShowInternalError() {
    ToolkitState& t = Toolkit();
    t.FrameColour = 0x4C;
    t.ContentColour = 0x4F;
    OpenTitledWindow(25, 5, 79, 20, Tr(" Fehler! "));
    TextScreen& s = Screen80();
    s.writeln();
    s.writeln(Tr("  Es ist ein Programm-interner Fehler aufgetreten !"));
    s.writeln(Tr("  Bitte senden Sie mir eine Kopie der *.ERR und der"));
    s.writeln(Tr("  *.LOG Datei, die Sie in dem Verzeichnis dieses "));
    s.writeln(Tr("  Programmes finden werden."));
    s.writeln();
    s.present();
}

}  // namespace mrv
