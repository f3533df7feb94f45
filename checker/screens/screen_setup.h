#pragma once

#include <cstdint>
#include <string>

#include "config/colour_table.h"

namespace mrv {

// What the screens show of the run that does not change while it runs,
// told once by the program before the action screen: the colours the
// caller sees, the caller's port and ANSI mode, the mode word and the
// status cells' facts.
struct ScreenSetup {
    ColourTable colours;
    std::uint8_t com_port = 0;   // 0: no caller is watched
    std::uint8_t ansi_mode = 0;  // 0 never, 1 always, 2 asked of the caller
    bool base_run = false;       // a run over the file bases, not an upload
    std::uint8_t base_mode = 0;  // the board's bit (base_mode::), named in the mode word
    bool eft_cell = false;       // the EFT door's status cell is shown
    bool xfd_cell = false;       // the XFD door's status cell is shown
    std::string node_suffix = "000";
    std::string convert_extension;  // the conversion packer's extension; empty for none
};

// Tells the screens the run's setup; the screens keep their own copy.
void TellScreens(ScreenSetup setup);
const ScreenSetup& ScreensSetup();

// The archive last shown on the disk picture, as the caller's counts need
// it: its verdict when the next archive or the end is shown, and how many
// uploads were done by then.
struct ShownArchive {
    bool infected = false;
    bool bad = false;
    std::int32_t done = 0;
};

}  // namespace mrv
