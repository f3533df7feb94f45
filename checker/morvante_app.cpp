/*
 * Runs the command-line front end: it detects a multitasker, answers --version, and with no names
 * or --help prints usage and the drive map of the checker's DOS view. Otherwise it reads the
 * startup files into a ConfigState, reports the configuration, each active packer row and the
 * current directory, lists what each argument stands for in the DOS view, and finally prints the
 * platform notices gathered meanwhile. All output goes through PutLine, which converts CP437 text
 * to UTF-8 for the host terminal.
 */
#include "checker/morvante_app.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "checker/dos_listing.h"
#include "checker/startup_files.h"
#include "common/cp437.h"
#include "platform/dos_filesystem.h"
#include "platform/multitasker.h"
#include "platform/platform_notices.h"

namespace mrv {

namespace {

constexpr const char* kVersion = "0.1.0";

void PutLine(std::string_view cp437) { std::printf("%s\n", Cp437ToUtf8(cp437).c_str()); }

void ShowDrives() {
    for (char letter : Dos().drive_map().letters()) {
        // The letter comes from the map's own list, so its root is dereferenced unchecked; drive C
        // prints " C: = " followed by that root.
        PutLine(std::string{' ', letter, ':', ' ', '=', ' '} + *Dos().drive_map().root(letter));
    }
}

}  // namespace

int RunMorvante(int argc, char** argv) {
    DetectMultitasker();
    if (argc >= 2 && std::string_view(argv[1]) == "--version") {
        PutLine(std::string("MORVANTE ") + kVersion);
        return 0;
    }
    PutLine(std::string("MORVANTE ") + kVersion + " - upload checker for BBS file areas");
    if (argc < 2 || std::string_view(argv[1]) == "--help") {
        PutLine("Usage: morvante NAME...   (DOS path, wildcard or host path)");
        PutLine("Shows what each NAME stands for in the checker's DOS view. Drives:");
        ShowDrives();
        return 0;
    }
    ConfigState state;
    // A failed read of the startup files ends the run with exit code 2, right after the banner.
    if (!ReadStartupFiles(state)) return 2;
    PutLine("Configuration " + state.CfgFileName + ", home " + state.HomeDir);
    // Starts at row 1, so row 0 of the packer table is never listed; inactive rows are skipped as
    // well.
    for (std::size_t row = 1; row < PackerTable::kRows; ++row) {
        const PackerEntry& e = state.packers.rows[row];
        if (!e.active()) continue;
        const std::string pack = e.PackProgram.empty() ? "(not found)" : e.PackProgram.str();
        const std::string unpack = e.UnpackProgram.empty() ? "(not found)" : e.UnpackProgram.str();
        PutLine("  " + e.Extension.str() + ": pack " + pack + ", unpack " + unpack);
    }
    PutLine("Conversion packer: " + (state.CvtPack.active() ? state.CvtPack.Extension.str() : std::string("none")));
    auto cwd = Dos().current_dir();
    // With no current directory known, the root "\" is shown after the drive letter.
    PutLine(std::string("Current directory ") + Dos().current_drive() + ":" + cwd.value_or("\\"));
    for (int i = 1; i < argc; ++i) {
        for (const auto& line : ListDosView(argv[i])) PutLine(line);
    }
    // Printed last, after every argument's listing.
    for (const auto& notice : TakePlatformNotices()) PutLine(notice);
    return 0;
}

}  // namespace mrv
