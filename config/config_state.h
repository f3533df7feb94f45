#pragma once

#include <string>
#include <vector>

#include "config/area_table.h"
#include "config/cfg_record.h"
#include "config/colour_table.h"
#include "config/packer_table.h"
#include "config/side_lists.h"

namespace mrv {

// Everything the configuration files give a run: the record and the side
// lists, with the names they were read under. Loaded once at start.
struct ConfigState {
    std::string HomeDir;      // DOS path with trailing backslash
    std::string ProgramName;  // "MORVANTE" or "MRVCFG"
    std::string CfgFileName;  // the configuration file in use

    CfgRecord cfg = CfgRecord::Defaults();
    // Copies of record fields the window toolkit and the program runner keep
    // for themselves, made whenever a record is loaded; until then the
    // toolkit's own start values.
    bool ZoomOn = false;
    bool SoundOn = true;
    bool SwapOn = false;

    PackerTable packers = BuildDefaultPackers();
    PackerEntry CvtPack;     // the conversion packer, set by INSTALLPACK
    std::string SearchPath;  // PATH as DOS directories, set by INSTALLPACK
    AreaTable areas;
    std::vector<std::string> DummyDescs;
    std::vector<UnwantedCrc> UnwantedCrcs;
    ColourTable colours;
    std::string BbsDir;  // board directory, trailing backslash
    std::string FdbDir;  // RA 2.00 file-base directory, trailing backslash
};

}  // namespace mrv
