/*
 * Fills the configuration state in a fixed order. The home directory and program name are set
 * first because the colour, packer, CRC and configuration file reads all take them as input. A
 * failed configuration read returns false at once, so the dummy descriptions and the packer
 * install, which use fields of the configuration record, never run on a missing record.
 */
#include "checker/startup_files.h"

#include "config/board_files.h"
#include "config/config_messages.h"
#include "config/program_home.h"
#include "config/read_config.h"
#include "platform/dos_environment.h"
#include "platform/dos_filesystem.h"

namespace mrv {

bool ReadStartupFiles(ConfigState& state) {
    DosFileSystem& fs = Dos();
    const ProgramHome home = LocateProgramHome(fs, "MORVANTE");
    state.HomeDir = home.HomeDir;
    state.ProgramName = home.ProgramName;
    ReadColor(state.colours, state.HomeDir, fs);

    Messages().print("Reading default configuration...");
    state.CfgFileName = state.HomeDir + "MORVANTE.CFG";
    // A packer table that cannot be read does not stop the start-up; the built-in table takes its
    // place.
    if (!ReadPackers(state.packers, state.HomeDir, fs)) state.packers = BuildDefaultPackers();
    FindScanner(state, fs);
    state.UnwantedCrcs = ReadCrcFile(state.HomeDir, state.ProgramName);
    if (!READCONFIG(state, state.CfgFileName, true)) return false;
    state.DummyDescs = ReadDummyDesc(state.cfg.DummyList.view(), state.ProgramName);

    // A missing PATH variable gives an empty search path instead of a failure.
    state.SearchPath = GetDosEnvironment(fs, "PATH").value_or("");
    state.CvtPack = INSTALLPACK(state.packers, state.cfg.CvtPackIndex, state.SearchPath, fs);
    return true;
}

}  // namespace mrv
