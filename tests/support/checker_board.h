#pragma once

// The board the checker's run tests share. The test targets that use it
// define MORVANTE_BIN (the program under test) and TOOLS_DIR (the DOS tool
// personalities).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/cfg_record.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_drives.h"

namespace mrv::test {

// The EICAR test file, which the board's signature database names.
inline constexpr char kEicar[] = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

// Temp drives set up as a board: the checker's home C:\MRV, the upload
// directory C:\UP, c/src for the files the tests pack, and the scanner's
// signature database. Runs go to the real morvante in a process of its own,
// with the board's environment.
class CheckerBoard : public TempDrives {
protected:
    void SetUp() override;

    // The drives a run sees: C: alone, or C: and D:.
    enum class Drives { C, CAndD };

    // The scanner personality, as the checker would find it on its own.
    std::string scanner_path();
    // The built-in configuration with that scanner.
    CfgRecord defaults();
    void write_config(const CfgRecord& cfg, std::string_view rel = "c/mrv/MORVANTE.CFG") const;

    // The environment of a run: the drives, the home, the signature
    // database and a PATH of the system's programs; extra adds or replaces.
    std::map<std::string, std::string> board_env(Drives drives = Drives::CAndD,
                                                 const std::map<std::string, std::string>& extra = {}) const;
    // Runs morvante in the host directory cwd with the board's environment.
    ProgramRun run_morvante(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                            std::string_view cwd = "c/up") const;

    // Runs a real tool in dir (c/src unless told), which must succeed.
    void make(const std::string& tool, const std::vector<std::string>& args, std::string_view dir = "c/src") const;
    // The named files of c/src into a new or grown archive at rel.
    void zip(const std::string& rel, const std::vector<std::string>& members) const;
    void arj(const std::string& rel, const std::vector<std::string>& members) const;

    // A host file's bytes; empty when there is none.
    std::string read_if_there(std::string_view rel) const;
    // The packed DOS time of a file; 0 when there is none.
    std::uint32_t time_of(std::string_view dos_path);
};

// Waits until the host's packed time has passed the one given, so that a
// program started afterwards sees what was written up to then as older
// than its present (the two-second unit of DOS dates). A real wait: the
// program runs in a process of its own, on the host's clock.
void WaitPastDateUnit(std::uint32_t packed);

}  // namespace mrv::test
