/*
 * Builds the board fixture on temp drives. SetUp makes the checker's home and the upload directory
 * and writes a one-line signature database. The other helpers write configurations, build a run's
 * environment, start morvante or real archivers in host directories, and read results back.
 * board_env and run_morvante work as a pair, since the environment points morvante at the same
 * home and database that SetUp created.
 */
#include "tests/support/checker_board.h"

#include <chrono>
#include <thread>

#include "platform/host_clock.h"

namespace mrv::test {

void CheckerBoard::SetUp() {
    TempDrives::SetUp();
    make_host_dir("c/mrv");
    make_host_dir("c/up");
    write_host("c/db/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n");
}

// When TOOLS_DIR lies on no mapped drive, the path becomes "?\SCAN", which a run will not find.
std::string CheckerBoard::scanner_path() { return fs().dos_path_of_host(TOOLS_DIR).value_or("?") + "\\SCAN"; }

CfgRecord CheckerBoard::defaults() {
    CfgRecord cfg = CfgRecord::Defaults();
    cfg.ScannerPath = scanner_path();
    return cfg;
}

void CheckerBoard::write_config(const CfgRecord& cfg, std::string_view rel) const {
    const auto bytes = cfg.Encode();
    write_host(rel, std::string(bytes.begin(), bytes.end()));
}

std::map<std::string, std::string> CheckerBoard::board_env(Drives drives,
                                                           const std::map<std::string, std::string>& extra) const {
    // With both drives, MRV_DRIVES reads "C=<host c>;D=<host d>"; with Drives::C the D part is
    // left out.
    std::map<std::string, std::string> env = {
        {"MRV_DRIVES", "C=" + host("c") + (drives == Drives::CAndD ? ";D=" + host("d") : "")},
        {"MRV_HOME", host("c/mrv")},
        {"MRV_CLAMAV_DB", host("c/db/test.hdb")},
        {"PATH", "/usr/bin:/bin"}};
    // Entries in extra are applied last, so they replace any of the four defaults that have the
    // same name.
    for (const auto& [name, value] : extra) env[name] = value;
    return env;
}

ProgramRun CheckerBoard::run_morvante(const std::vector<std::string>& args,
                                      const std::map<std::string, std::string>& env, std::string_view cwd) const {
    return RunProgram(MORVANTE_BIN, args, env, host(cwd));
}

void CheckerBoard::make(const std::string& tool, const std::vector<std::string>& args, std::string_view dir) const {
    const auto r = RunProgram(tool, args, {}, host(dir));
    // The ASSERT returns only from make, so the calling test keeps running after a failed tool
    // unless it checks for a fatal failure.
    ASSERT_EQ(r.exit_code, 0) << tool << ": " << r.output;
}

void CheckerBoard::zip(const std::string& rel, const std::vector<std::string>& members) const {
    std::vector<std::string> args{"-q", "-r", host(rel)};
    args.insert(args.end(), members.begin(), members.end());
    make("/usr/bin/zip", args);
}

void CheckerBoard::arj(const std::string& rel, const std::vector<std::string>& members) const {
    std::vector<std::string> args{"a", "-y", host(rel)};
    args.insert(args.end(), members.begin(), members.end());
    make("/usr/bin/arj", args);
}

std::string CheckerBoard::read_if_there(std::string_view rel) const { return host_exists(rel) ? read_host(rel) : ""; }

std::uint32_t CheckerBoard::time_of(std::string_view dos_path) { return fs().get_file_time(dos_path).value_or(0); }

// Polls every 20 ms; a packed value already in the past returns at once.
void WaitPastDateUnit(std::uint32_t packed) {
    while (NowPacked() <= packed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace mrv::test
