// Many nodes, signals and crashes, through the real morvante program: a
// signal or the time limit ends a child with everything it started, a
// SIGKILL at any moment leaves whole files that the next run finishes, and
// four nodes working in one directory at once lose and double nothing.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "config/cfg_record.h"
#include "config/packer_table.h"
#include "platform/dos_filesystem.h"
#include "platform/host_clock.h"
#include "tests/support/board_records.h"
#include "tests/support/ra200_board.h"
#include "tests/support/checker_board.h"
#include "tests/support/tied_fork.h"

namespace mrv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class Nodes : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        write_host("c/src/README.TXT", "hello\n");
        write_host("c/src/SETUP.EXE", "MZ a harmless program");  // makes the scan run
        env_ = board_env();
        cfg_ = defaults();
    }
    void write_config() { CheckerBoard::write_config(cfg_); }
    void arj(const std::string& rel) { CheckerBoard::arj(rel, {"README.TXT", "SETUP.EXE"}); }
    test::ProgramRun run(const std::vector<std::string>& args) { return run_morvante(args, env_); }
    int start(const std::vector<std::string>& args, const std::string& output = "out.txt") {
        return test::StartProgram(MORVANTE_BIN, args, env_, host("c/up"), host(output));
    }
    // A scanner that takes its time: its process id in c/pid, a second
    // process of its group beside it, both sleeping.
    void slow_scanner() {
        write_host("c/bin/slowscan", "#!/bin/sh\nsleep 60 &\necho $$ > " + host("c/pid.tmp") + "\nmv " + host("c/pid.tmp") +
                                         " " + host("c/pid") + "\nsleep 60\n");
        chmod(host("c/bin/slowscan").c_str(), 0755);
        cfg_.ScannerPath = "C:\\BIN\\SLOWSCAN";
    }
    // Waits until the slow scanner has started: its process group.
    pid_t wait_for_scanner() {
        const auto start = Clock::now();
        while (!host_exists("c/pid") && SecondsSince(start) < 30) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return host_exists("c/pid") ? static_cast<pid_t>(std::atoi(read_host("c/pid").c_str())) : -1;
    }
    // True once no process of the group is left (a killed one may take a
    // moment to be reaped by init).
    static bool GroupGone(pid_t group) {
        const auto start = Clock::now();
        while (SecondsSince(start) < 3) {
            if (kill(-group, 0) != 0 && errno == ESRCH) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The processes (other than this test) that still work below the test's
    // directory: by their command line or their current directory.
    std::vector<std::string> processes_left() {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string pid = e.path().filename();
            if (!std::all_of(pid.begin(), pid.end(), ::isdigit) || std::atoi(pid.c_str()) == getpid()) continue;
            std::error_code ec;
            const std::string cwd = fs::read_symlink(e.path() / "cwd", ec).string();
            std::string cmdline;
            if (FILE* f = std::fopen((e.path() / "cmdline").c_str(), "rb")) {
                char buf[4096];
                const std::size_t n = std::fread(buf, 1, sizeof buf, f);
                std::fclose(f);
                cmdline.assign(buf, n);
                std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
            }
            if (cwd.rfind(root_, 0) == 0 || cmdline.find(root_) != std::string::npos) left.push_back(pid + ": " + cmdline);
        }
        return left;
    }
    bool no_process_left() {
        const auto start = Clock::now();
        while (SecondsSince(start) < 3) {
            if (processes_left().empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::set<std::string> names(const std::string& rel) {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(host(rel))) found.insert(e.path().filename().string());
        return found;
    }
    // The names in MV-UAC.DAT, one per line (the name is padded to 15
    // columns, the date of the check follows).
    std::vector<std::string> recorded() {
        std::vector<std::string> out;
        if (!host_exists("c/up/MV-UAC.DAT")) return out;
        std::istringstream in(read_host("c/up/MV-UAC.DAT"));
        for (std::string line; std::getline(in, line);) {
            const auto end = line.find(' ');
            if (!line.empty() && line != "\r") out.push_back(line.substr(0, end));
        }
        return out;
    }
    bool zip_is_whole(const std::string& rel) {
        return test::RunProgram("/usr/bin/unzip", {"-tqq", host(rel)}, {}).exit_code == 0;
    }
    std::string log(int node = 1) {
        char name[32];
        std::snprintf(name, sizeof name, "c/mrv/MRVHK%03X.LOG", node);
        return read_if_there(name);
    }

    std::map<std::string, std::string> env_;
    CfgRecord cfg_;
};

TEST_F(Nodes, ASignalWhileAChildRunsEndsItsWholeGroupAndTheRun) {
    slow_scanner();
    write_config();
    arj("c/up/FOO.ARJ");
    write_host("c/up/FILES.BBS", "FOO.ARJ      An upload\r\n");
    const std::string upload = read_host("c/up/FOO.ARJ");
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        std::remove(host("c/pid").c_str());
        const int pid = start({"*.*", "/N:1"});
        ASSERT_GT(pid, 0);
        const pid_t group = wait_for_scanner();
        ASSERT_GT(group, 0) << read_host("out.txt");
        const auto signalled = Clock::now();
        kill(pid, sig);
        EXPECT_EQ(test::WaitProgram(pid), 1);
        EXPECT_LT(SecondsSince(signalled), 5.0);
        EXPECT_TRUE(GroupGone(group));  // the scanner and the process it started
        EXPECT_TRUE(no_process_left());
        EXPECT_EQ(read_host("c/up/FOO.ARJ"), upload);
        EXPECT_EQ(read_host("c/up/FILES.BBS"), "FOO.ARJ      An upload\r\n");
        auto left = names("c/up");
        left.erase("MV-UAC.DAT");  // dated back by the cancel, so that a fast new-scan looks again
        EXPECT_EQ(left, (std::set<std::string>{"FILES.BBS", "FOO.ARJ", "MRVDO.LCK"}));
        const auto dat = recorded();
        EXPECT_EQ(std::count(dat.begin(), dat.end(), "FOO.ARJ"), 0);  // not checked to its end
        EXPECT_FALSE(host_exists("c/MRV-TMP.001"));  // the work directory is emptied
        EXPECT_NE(log().find("! Asked to stop by " + std::string(sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP")),
                  std::string::npos)
            << log();
    }
}

TEST_F(Nodes, TheTimeLimitLeavesTheUploadNotChecked) {
    slow_scanner();
    write_config();
    arj("c/up/FOO.ARJ");
    const std::string upload = read_host("c/up/FOO.ARJ");
    env_["MRV_EXEC_TIMEOUT"] = "1";
    const auto started = Clock::now();
    const auto r = run({"FOO.ARJ", "/N:1"});
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_LT(SecondsSince(started), 10.0);
    const pid_t group = wait_for_scanner();
    ASSERT_GT(group, 0);
    EXPECT_TRUE(GroupGone(group));
    EXPECT_EQ(read_host("c/up/FOO.ARJ"), upload);
    EXPECT_FALSE(host_exists("c/up/FOO.ZIP"));
    EXPECT_NE(log().find("Not checked: "), std::string::npos) << log();
    EXPECT_EQ(log().find("Archive is bad"), std::string::npos) << log();
}

TEST_F(Nodes, AClosedOutputStreamDoesNotEndTheRun) {
    write_config();
    arj("c/up/FOO.ARJ");
    write_host("c/up/FILES.BBS", "FOO.ARJ      An upload\r\n");
    // Standard output is a pipe whose reader is gone before the run starts.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    const pid_t pid = test::ForkTied();
    if (pid == 0) {
        dup2(p[1], 1);
        dup2(p[1], 2);
        if (chdir(host("c/up").c_str()) != 0) _exit(127);
        for (const auto& [k, v] : env_) setenv(k.c_str(), v.c_str(), 1);
        execl(MORVANTE_BIN, MORVANTE_BIN, "*.*", "/N:1", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(p[1]);
    EXPECT_EQ(test::WaitProgram(pid), 0);
    EXPECT_TRUE(host_exists("c/up/FOO.ZIP"));
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "FOO.ZIP      An upload\r\n");
    EXPECT_NE(log().find("! The output was closed by its reader"), std::string::npos) << log();
}

TEST_F(Nodes, AFailedConversionIsNoConversion) {
    // A packer that fails half way: it leaves a cut archive and its temp
    // file where it was told to write.
    write_host("c/bin/failzip",
               "#!/bin/sh\nfor a; do case $a in *.ZIP) t=$a;; esac; done\n"
               "echo partial > \"$t\"\necho temp > \"$(dirname \"$t\")/ZIAAAAAA\"\nexit 1\n");
    chmod(host("c/bin/failzip").c_str(), 0755);
    PackerTable table = BuildDefaultPackers();
    table.rows[2].PackProgram = "C:\\BIN\\FAILZIP";
    write_host("c/mrv/MORVANTE.PKI", EncodePackerFile(table));
    write_config();
    arj("c/up/OPT.ARJ");
    write_host("c/up/FILES.BBS", "OPT.ARJ      An upload\r\n");
    const std::string upload = read_host("c/up/OPT.ARJ");
    const auto r = run({"*.*", "/N:1"});
    EXPECT_NE(r.exit_code, 1) << r.output;
    EXPECT_EQ(read_host("c/up/OPT.ARJ"), upload);
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "OPT.ARJ      An upload\r\n");
    auto left = names("c/up");
    left.erase("MV-UAC.DAT");
    EXPECT_EQ(left, (std::set<std::string>{"FILES.BBS", "MRVDO.LCK", "OPT.ARJ"}));
    EXPECT_NE(log().find("Conversion failed: C:\\UP\\OPT.ARJ stays as it was"), std::string::npos) << log();
    EXPECT_EQ(log().find("Converted to"), std::string::npos) << log();
}

TEST_F(Nodes, TheWorkDirectoryIsEmptiedWhateverItsFilesAreCalled) {
    write_config();
    for (const char* name : {"x|y", "a;b", "new\nline", "README.TXT"}) write_host("c/src/odd/" + std::string(name), "text\n");
    ASSERT_EQ(test::RunProgram("/usr/bin/zip", {"-q", "-r", host("c/up/ODD.ZIP"), "."}, {}, host("c/src/odd")).exit_code, 0);
    // Left by a node that was killed, under names no DOS search shows.
    write_host("c/MRV-TMP.001/sub/x|y", "left");
    write_host("c/MRV-TMP.001/a;b", "left");
    arj("c/up/FOO.ARJ");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const auto r = run({"*.*", "/N:1"});
        EXPECT_NE(r.exit_code, 3) << r.output << log();
        EXPECT_FALSE(host_exists("c/MRV-TMP.001"));
        EXPECT_EQ(log().find("File access denied"), std::string::npos) << log();
    }
    EXPECT_TRUE(host_exists("c/up/FOO.ZIP"));
}

// How many killed runs the test makes: a size that fits the normal suite;
// scripts/kill-test.sh sets MRV_KILL_RUNS for the full size.
int KillRuns() {
    const char* v = std::getenv("MRV_KILL_RUNS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 12;
}

TEST_F(Nodes, KilledAtAnyMomentTheNextRunFinishesTheJob) {
    cfg_.BaseFlags |= base_flag::BackupFilesBbs;
    write_config();
    arj("c/src/FOO.ARJ");
    const std::string upload = read_host("c/src/FOO.ARJ");
    const std::string list = "FOO.ARJ      An upload\r\n";
    const std::string old_backup = "an earlier list\r\n";
    auto fresh_upload = [&] {
        fs::remove_all(host("c/up"));
        write_host("c/up/FOO.ARJ", upload);
        write_host("c/up/FILES.BBS", list);
        write_host("c/up/FILES.BAK", old_backup);
    };
    // What a clean run gives.
    fresh_upload();
    const auto clean_start = Clock::now();
    ASSERT_EQ(run({"*.*", "/N:1"}).exit_code, 0);
    const double clean_seconds = SecondsSince(clean_start);
    const std::set<std::string> clean_names = names("c/up");
    const std::string clean_list = read_host("c/up/FILES.BBS");
    std::vector<std::string> clean_recorded = recorded();
    std::sort(clean_recorded.begin(), clean_recorded.end());
    ASSERT_EQ(clean_names, (std::set<std::string>{"FILES.BAK", "FILES.BBS", "FOO.ZIP", "MRVDO.LCK", "MV-UAC.DAT"}));
    ASSERT_EQ(clean_list, "FOO.ZIP      An upload\r\n");
    ASSERT_EQ(read_host("c/up/FILES.BAK"), list);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> moment(0.0, clean_seconds * 1.1);
    for (int i = 0; i < KillRuns(); ++i) {
        const double kill_after = moment(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(i) + ", killed after " +
                     std::to_string(kill_after) + " s");
        fresh_upload();
        const int pid = start({"*.*", "/N:1"});
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(kill_after));
        kill(pid, SIGKILL);
        (void)test::WaitProgram(pid);
        // Right after the kill: no child goes on, every file is whole.
        EXPECT_TRUE(no_process_left());
        const std::string killed_list = read_host("c/up/FILES.BBS");
        EXPECT_TRUE(killed_list == list || killed_list == clean_list) << killed_list;
        const std::string backup = read_host("c/up/FILES.BAK");
        EXPECT_TRUE(backup == old_backup || backup == list) << backup;
        if (host_exists("c/up/FOO.ZIP")) {
            EXPECT_TRUE(zip_is_whole("c/up/FOO.ZIP"));
        }
        if (host_exists("c/up/FOO.ARJ")) {
            EXPECT_EQ(read_host("c/up/FOO.ARJ"), upload);
        }
        for (const auto& name : recorded()) {  // never a check that did not finish
            EXPECT_NE(std::find(clean_recorded.begin(), clean_recorded.end(), name), clean_recorded.end()) << name;
        }

        // The next run finishes or redoes the job.
        const auto next = run({"*.*", "/N:1"});
        EXPECT_EQ(next.exit_code, 0) << next.output << log();
        EXPECT_EQ(names("c/up"), clean_names);
        EXPECT_EQ(read_host("c/up/FILES.BBS"), clean_list);
        // A run killed after its conversion but before its record leaves
        // FOO.ZIP to be checked again: the backup is then the list it found.
        const std::string next_backup = read_host("c/up/FILES.BAK");
        EXPECT_TRUE(next_backup == list || next_backup == clean_list) << next_backup;
        // The same names once each; a run that finishes a killed run's
        // conversion records its archive before the walk records the rest.
        auto now_recorded = recorded();
        std::sort(now_recorded.begin(), now_recorded.end());
        EXPECT_EQ(now_recorded, clean_recorded);
        EXPECT_TRUE(zip_is_whole("c/up/FOO.ZIP"));
        EXPECT_FALSE(host_exists("c/MRV-TMP.001"));
        EXPECT_FALSE(host_exists("c/mrv/MRVJOB.001"));
        if (HasFailure()) break;
    }
}

// A run killed while it writes a temp list leaves it; the next run of the
// node removes it, also when it finds nothing to do.
TEST_F(Nodes, ATempListOfAKilledRunGoesEvenWithNothingToDo) {
    write_config();
    // A ZIP is not converted: no note of a conversion leads the next run to
    // the directory.
    ASSERT_EQ(test::RunProgram("/usr/bin/zip", {"-q", host("c/up/FOO.ZIP"), "README.TXT"}, {}, host("c/src")).exit_code, 0);
    write_host("c/up/FILES.BBS", "FOO.ZIP      An upload\r\n");
    const auto killed = test::RunProgram(MORVANTE_BIN, {"*.*", "/N:1"},
                                         [&] {
                                             auto env = env_;
                                             env["LD_PRELOAD"] = CRASH_SHIM;
                                             env["MRV_TEST_CRASH_AT"] = "write";
                                             env["MRV_TEST_CRASH_FILE"] = "up/FILES.001";
                                             env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
                                             return env;
                                         }(),
                                         host("c/up"));
    ASSERT_EQ(killed.exit_code, -1) << "not killed: " << killed.output;
    ASSERT_TRUE(host_exists("c/up/FILES.001"));
    const auto r = run({"NOTHING.*", "/N:1"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(log().find("Nothing to do"), std::string::npos) << log();
    EXPECT_FALSE(host_exists("c/up/FILES.001"));
    EXPECT_FALSE(host_exists("c/mrv/MRVTMP.001"));
}

TEST_F(Nodes, FourNodesInOneDirectoryLoseAndDoubleNothing) {
    cfg_.MultiLine = 1;
    cfg_.Semaphores = 1;
    write_config();
    env_["MRV_LIST_WAIT"] = "60";
    // Nodes 1 and 2 check their uploads during the upload ("/A") and finish
    // them afterwards ("/B"), while nodes 3 and 4 both walk the other uploads.
    std::vector<std::string> split[2], walked;
    std::string list;
    for (int i = 1; i <= 16; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%c%02d", i <= 8 ? 'A' : 'W', i);
        arj("c/up/" + std::string(name) + ".ARJ");
        list += std::string(name) + ".ARJ      Upload " + name + "\r\n";
        if (i <= 8) split[i % 2].push_back(std::string(name) + ".ARJ");
        else walked.push_back(std::string(name) + ".ARJ");
    }
    write_host("c/up/FILES.BBS", list);

    // A caller's download listing holds FILES.BBS now and then.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            {
                auto held = Dos().open("C:\\UP\\FILES.BBS", OpenMode::ReadOnly);
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    std::vector<int> codes[5];
    auto node = [&](int nr, std::vector<std::vector<std::string>> runs) {
        for (auto& args : runs) {
            args.push_back("/N:" + std::to_string(nr));
            const int pid = start(args, "out" + std::to_string(nr) + ".txt");
            codes[nr].push_back(pid > 0 ? test::WaitProgram(pid) : -2);
        }
    };
    std::vector<std::thread> nodes;
    for (int nr : {1, 2}) {
        std::vector<std::vector<std::string>> runs;
        for (const auto& name : split[nr - 1]) runs.push_back({"/A", name});
        runs.push_back({"/B"});
        nodes.emplace_back(node, nr, runs);
    }
    for (int nr : {3, 4}) nodes.emplace_back(node, nr, std::vector<std::vector<std::string>>{{"W*.ARJ"}});
    for (auto& t : nodes) t.join();
    done = true;
    reader.join();

    for (int nr = 1; nr <= 4; ++nr) {
        for (int code : codes[nr]) EXPECT_EQ(code, 0) << "node " << nr << "\n" << log(nr);
    }
    // Every upload converted once, listed once under its new name.
    std::map<std::string, int> listed;
    std::istringstream in(read_host("c/up/FILES.BBS"));
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        const std::string name = line.substr(0, line.find(' '));
        ++listed[name];
        EXPECT_TRUE(host_exists("c/up/" + name)) << name << " is listed but gone";
    }
    EXPECT_EQ(lines, 16) << read_host("c/up/FILES.BBS");
    std::map<std::string, int> recorded_count;
    for (const auto& name : recorded()) ++recorded_count[name];
    for (const auto& [name, count] : recorded_count) EXPECT_EQ(count, 1) << name << " recorded twice";
    for (int i = 1; i <= 16; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%c%02d", i <= 8 ? 'A' : 'W', i);
        SCOPED_TRACE(name);
        EXPECT_TRUE(zip_is_whole("c/up/" + std::string(name) + ".ZIP"));
        EXPECT_FALSE(host_exists("c/up/" + std::string(name) + ".ARJ"));
        EXPECT_EQ(listed[std::string(name) + ".ZIP"], 1);
        if (i > 8) {
            // Walked by two nodes, checked by one.
            const std::string line = std::string("  \x10 ") + name + ".ARJ.";
            EXPECT_EQ((log(3).find(line) == std::string::npos ? 0 : 1) + (log(4).find(line) == std::string::npos ? 0 : 1), 1);
        }
    }
    // Nothing of the nodes' work is left beside the uploads.
    for (const auto& name : names("c/up")) {
        EXPECT_TRUE(name == "FILES.BBS" || name == "MV-UAC.DAT" || name == "MRVDO.LCK" || name.ends_with(".ZIP")) << name;
    }
    for (int nr = 1; nr <= 4; ++nr) EXPECT_FALSE(host_exists("c/MRV-TMP.00" + std::to_string(nr)));
}

// An upload hook started twice at once for one node: the runs take turns
// instead of unpacking into and clearing each other's work directory.
TEST_F(Nodes, RunsOfOneNodeTakeTurns) {
    write_config();
    for (int i = 1; i <= 3; ++i) arj("c/up/UP" + std::to_string(i) + ".ARJ");
    std::vector<int> pids;
    for (int i = 1; i <= 3; ++i) {
        pids.push_back(start({"UP" + std::to_string(i) + ".ARJ", "/N:1"}, "out" + std::to_string(i) + ".txt"));
    }
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(test::WaitProgram(pids[i - 1]), 0) << read_host("out" + std::to_string(i) + ".txt");
        EXPECT_TRUE(zip_is_whole("c/up/UP" + std::to_string(i) + ".ZIP"));
    }

    // A run that waits for its node touches nothing of the node's work, and
    // a cancel while it waits leaves the upload not checked.
    auto held = Dos().create("C:\\MRV\\MRVNODE.001");
    ASSERT_TRUE(held);
    write_host("c/mrv/MRVDIZ.001", "the holder's description\r\n");
    arj("c/up/LATE.ARJ");
    const std::string upload = read_host("c/up/LATE.ARJ");
    const int pid = start({"LATE.ARJ", "/N:1"});
    ASSERT_GT(pid, 0);
    const auto start_time = Clock::now();
    while (read_host("out.txt").find("Node 1 is busy") == std::string::npos && SecondsSince(start_time) < 30) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(test::WaitProgram(pid), 3) << read_host("out.txt");
    EXPECT_NE(read_host("out.txt").find("Node 1 is busy with another check"), std::string::npos) << read_host("out.txt");
    EXPECT_EQ(read_host("c/up/LATE.ARJ"), upload);
    EXPECT_EQ(read_host("c/mrv/MRVDIZ.001"), "the holder's description\r\n");
}

// The boards of the base modes, each with one area over C:\UP\ whose list
// names the uploads NEW0.ARJ, NEW1.ARJ, ... (each with its own FILE_ID.DIZ):
// FILES.BBS areas (SuperBBS), the RemoteAccess 2.00 database, WME and Ezycom.
enum class Board { FilesBbs, Ra200, Wme, Ezycom };

const char* NameOf(Board board) {
    switch (board) {
        case Board::FilesBbs: return "FILES.BBS";
        case Board::Ra200: return "RA 2.00";
        case Board::Wme: return "WME";
        case Board::Ezycom: return "Ezycom";
    }
    return "?";
}

class BaseNodes : public Nodes {
protected:
    void make_board(Board board, int uploads, bool semaphores = false) {
        for (const char* dir : {"c/up", "c/sbbs", "c/ra", "c/wme", "c/ezy", "c/mrv"}) fs::remove_all(host(dir));
        make_host_dir("c/mrv");
        make_host_dir("c/up");
        make_host_dir("c/work");
        cfg_.MultiLine = 1;  // several nodes wait for each other's files
        cfg_.Semaphores = semaphores ? 1 : 0;
        cfg_.RenewFilesBbsRa2 = 0;
        write_host("c/mrv/MORVANTE.ARE", test::AreaFileBytes({true}));
        std::string files_bbs, wme, ezy, ffidx, idx, hdr;
        for (int k = 0; k < uploads; ++k) {
            const std::string name = "NEW" + std::to_string(k);
            write_host("c/src/FILE_ID.DIZ", "Upload " + std::to_string(k) + "\r\n");
            const auto r = test::RunProgram("/usr/bin/arj", {"a", "-y", host("c/up/" + name + ".ARJ"), "README.TXT",
                                                             "SETUP.EXE", "FILE_ID.DIZ"}, {}, host("c/src"));
            ASSERT_EQ(r.exit_code, 0) << r.output;
            files_bbs += name + ".ARJ     Upload " + std::to_string(k) + "\r\n";
            wme += test::WmeRecord(name + ".ARJ", "Upload") + test::WmeRecord("", "second line");
            ezy += test::EzyFile(name + ".ARJ", "Upload", 1, 0);
            ffidx += test::Ffidx(name + std::string(8 - name.size(), ' ') + ".ARJ", 1);
            idx += test::ra200::IdxRecord({name + ".ARJ", 0x5A210000, -1});
            hdr += test::ra200::HdrRecord({name + ".ARJ", 1234, 0, "Sysop", 0x5A210000, 0x5A200000, 0, 0, -1});
        }
        std::filesystem::remove(host("c/src/FILE_ID.DIZ"));
        // The lists date from an hour ago: a MV-UAC.DAT written now would
        // make the next run's fast new-scan pass the area over.
        const std::uint32_t before = PackedFromHostTime(std::time(nullptr) - 3600);
        std::vector<std::string> lists;
        switch (board) {
            case Board::FilesBbs:
                cfg_.BaseMode = base_mode::Sbbs116;
                env_["SBBS"] = "C:\\SBBS";
                write_host("c/sbbs/FLSEARCH.BBS", test::FlSearchBytes("Uploads", "C:\\UP"));
                write_host("c/up/FILES.BBS", files_bbs);
                lists = {"C:\\UP\\FILES.BBS"};
                break;
            case Board::Ra200:
                cfg_.BaseMode = base_mode::Ra200;
                env_["RA"] = "C:\\RA";
                write_host("c/ra/CONFIG.RA", test::ra200::ConfigRa("C:\\RA\\FDB", {"ZIP"}));
                write_host("c/ra/FILES.RA", test::ra200::FilesRa("Uploads", "C:\\UP", 0x80, 1));
                write_host("c/ra/fdb/idx/FDB1.IDX", idx);
                write_host("c/ra/fdb/hdr/FDB1.HDR", hdr);
                write_host("c/ra/fdb/txt/FDB1.TXT", "");
                lists = {"C:\\RA\\FDB\\IDX\\FDB1.IDX", "C:\\RA\\FDB\\HDR\\FDB1.HDR", "C:\\RA\\FDB\\TXT\\FDB1.TXT"};
                break;
            case Board::Wme:
                cfg_.BaseMode = base_mode::Wme100;
                env_["WME"] = "C:\\WME";
                write_host("c/wme/FILEAREA.BBS", test::FileAreaBbsBytes("Uploads", "C:\\UP\\"));
                write_host("c/wme/FILEAREA.1", wme);
                lists = {"C:\\WME\\FILEAREA.1"};
                break;
            case Board::Ezycom:
                cfg_.BaseMode = base_mode::Ezy102;
                env_["EZY"] = "C:\\EZY";
                write_host("c/ezy/CONFIG.EZY", test::ConfigEzy("C:\\EZY\\FILEBASE\\", "C:\\EZY\\INDEX"));
                write_host("c/ezy/CONSTANT.EZY", test::ConstantEzyBytes(1));
                write_host("c/ezy/FILEPATH.EZY", test::FilePathEzy("C:\\UP\\"));
                write_host("c/ezy/FILES.EZY", test::FilesEzyBytes("Uploads", 1, 1));
                write_host("c/ezy/filebase/AREA1/FILE001.BBS", ezy);
                write_host("c/ezy/index/FFIDX.EZY", ffidx);
                break;
        }
        write_config();
        for (const auto& list : lists) ASSERT_TRUE(fs().set_file_time(list, before));
    }
    test::ProgramRun base(std::map<std::string, std::string> extra = {}) {
        auto env = env_;
        for (auto& [k, v] : extra) env[k] = v;
        return test::RunProgram(MORVANTE_BIN, {"/BASE", "/N:1"}, env, host("c/work"));
    }
    // The names the board lists for the area, in list order; for Ezycom
    // only the records marked as checked.
    std::vector<std::string> entries(Board board) {
        std::vector<std::string> out;
        switch (board) {
            case Board::FilesBbs: {
                std::istringstream in(read_host("c/up/FILES.BBS"));
                for (std::string line; std::getline(in, line);) {
                    if (!line.empty() && line[0] != ' ') out.push_back(line.substr(0, line.find(' ')));
                }
                break;
            }
            case Board::Ra200: {
                const std::string i = read_host("c/ra/fdb/idx/FDB1.IDX"), h = read_host("c/ra/fdb/hdr/FDB1.HDR");
                EXPECT_EQ(h.size() / 194, i.size() / 41);
                for (std::size_t k = 0; k < i.size() / 41; ++k) {
                    out.push_back(test::ra200::ReadIdx(i, k).name);
                    EXPECT_EQ(test::ra200::ReadHdr(h, k).name, out.back());
                }
                break;
            }
            case Board::Wme: {
                const std::string list = read_host("c/wme/FILEAREA.1");
                for (std::size_t at = 0; at + 102 <= list.size(); at += 102) {
                    const std::string name = list.substr(at, list.find('\0', at) - at);
                    if (!name.empty()) out.push_back(name);
                }
                break;
            }
            case Board::Ezycom: {
                const std::string list = read_host("c/ezy/filebase/AREA1/FILE001.BBS");
                for (std::size_t at = 0; at + 110 <= list.size(); at += 110) {
                    if (list[at + 70] & 0x01) out.push_back(list.substr(at + 1, static_cast<std::uint8_t>(list[at])));
                }
                break;
            }
        }
        return out;
    }
    // What the board holds that a run decides: its list (the RA 2.00
    // database without the dates of the run), and for Ezycom the index.
    std::string board_state(Board board) {
        switch (board) {
            case Board::FilesBbs: return read_host("c/up/FILES.BBS");
            case Board::Wme: return read_host("c/wme/FILEAREA.1");
            case Board::Ezycom: return read_host("c/ezy/filebase/AREA1/FILE001.BBS") + read_host("c/ezy/index/FFIDX.EZY");
            case Board::Ra200: {
                std::string state = read_host("c/ra/fdb/txt/FDB1.TXT");
                const std::string i = read_host("c/ra/fdb/idx/FDB1.IDX");
                for (std::size_t k = 0; k < i.size() / 41; ++k) {
                    const auto x = test::ra200::ReadIdx(i, k);
                    state += "|" + x.name + "@" + std::to_string(x.desc);
                }
                return state;
            }
        }
        return {};
    }
    // Every upload checked and listed once under its new name, nothing
    // listed that is gone, nothing of the nodes' work left behind.
    void expect_board_complete(Board board, int uploads) {
        std::vector<std::string> want;
        for (int k = 0; k < uploads; ++k) want.push_back("NEW" + std::to_string(k) + ".ZIP");
        auto listed = entries(board);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, want);
        for (const auto& name : want) {
            EXPECT_TRUE(zip_is_whole("c/up/" + name)) << name;
            EXPECT_FALSE(host_exists("c/up/" + name.substr(0, name.find('.')) + ".ARJ")) << name;
        }
        if (board != Board::Ezycom) {
            auto dat = recorded();
            std::sort(dat.begin(), dat.end());
            EXPECT_EQ(dat, want);
        }
        for (const auto& name : names("c/up")) {
            EXPECT_TRUE(name == "FILES.BBS" || name == "MV-UAC.DAT" || name == "MRVDO.LCK" || name == "MRVDO.UPL" ||
                        name.ends_with(".ZIP"))
                << name;
        }
        if (host_exists("c/up/MRVDO.UPL")) {
            EXPECT_TRUE(names("c/up/MRVDO.UPL").empty());
        }
        for (const auto& name : names("c/mrv")) {
            // The lock files stay: removing one would let two runs lock two files.
            EXPECT_TRUE(name.starts_with("MORVANTE.") || name.starts_with("MRVHK") || name == "MRVDO.LCK" ||
                        name.starts_with("MRVNODE."))
                << name;
        }
    }
};

// A run of each board type killed at the moments of an upload's
// conversion: right when the new archive appears, when the old one is gone,
// when the board's own entry is written. One more run finishes that upload,
// checks the rest of the area and leaves the board as a run without a kill.
// scripts/kill-test.sh adds kills at random moments (MRV_KILL_RUNS).
TEST_F(BaseNodes, KilledInBaseModeOneRerunCompletesTheArea) {
    struct Row {
        Board board;
        const char* step;  // nullptr: killed at a random moment of the run
        const char* file;
    };
    std::vector<Row> rows = {
        {Board::FilesBbs, "renamed", "up/NEW0.ZIP"}, {Board::FilesBbs, "unlinked", "up/NEW0.ARJ"},
        {Board::FilesBbs, "renamed", "up/FILES.BBS"},
        {Board::Ra200, "renamed", "up/NEW0.ZIP"},    {Board::Ra200, "unlinked", "up/NEW0.ARJ"},
        {Board::Ra200, "fsync", "FDB1.IDX"},
        {Board::Wme, "renamed", "up/NEW0.ZIP"},      {Board::Wme, "unlinked", "up/NEW0.ARJ"},
        {Board::Wme, "renamed", "wme/FILEAREA.1"},
        {Board::Ezycom, "renamed", "up/NEW0.ZIP"},   {Board::Ezycom, "unlinked", "up/NEW0.ARJ"},
        {Board::Ezycom, "fsync", "FILE001.BBS"},
    };
    if (std::getenv("MRV_KILL_RUNS")) {
        for (int i = 0; i < KillRuns(); ++i) rows.push_back({static_cast<Board>(i % 4), nullptr, nullptr});
    }
    constexpr int kUploads = 3;
    std::map<Board, std::string> clean;
    std::map<Board, double> clean_seconds;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(NameOf(row.board)) + ", killed at " +
                     (row.step ? std::string(row.step) + " " + row.file : "a random moment, seed " + std::to_string(seed)));
        if (!clean.contains(row.board)) {
            ASSERT_NO_FATAL_FAILURE(make_board(row.board, kUploads));
            const auto started = Clock::now();
            const auto r = base();
            clean_seconds[row.board] = SecondsSince(started);
            ASSERT_EQ(r.exit_code, 0) << r.output << log();
            expect_board_complete(row.board, kUploads);
            clean[row.board] = board_state(row.board);
        }
        ASSERT_NO_FATAL_FAILURE(make_board(row.board, kUploads));
        if (row.step) {
            const auto killed = base({{"LD_PRELOAD", CRASH_SHIM}, {"MRV_TEST_CRASH_AT", row.step},
                                      {"MRV_TEST_CRASH_FILE", row.file}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
            ASSERT_EQ(killed.exit_code, -1) << "not killed: " << killed.output << log();
        } else {
            const int pid = test::StartProgram(MORVANTE_BIN, {"/BASE", "/N:1"}, env_, host("c/work"), host("out.txt"));
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::duration<double>(
                std::uniform_real_distribution<double>(0.0, clean_seconds[row.board] * 1.1)(random)));
            kill(pid, SIGKILL);
            (void)test::WaitProgram(pid);
            EXPECT_TRUE(no_process_left());  // the packer it ran goes with it
        }
        std::remove(host("c/mrv/MRVHK001.LOG").c_str());
        const auto next = base();
        EXPECT_EQ(next.exit_code, 0) << next.output << log();
        expect_board_complete(row.board, kUploads);
        EXPECT_EQ(board_state(row.board), clean[row.board]);
        EXPECT_EQ(log().find("Archive is bad"), std::string::npos) << log();
        if (HasFailure()) break;
    }
}

// Four nodes run "/BASE" at once over the same area of each board type: the
// board is the one a single node gives, every upload checked by one node.
TEST_F(BaseNodes, FourNodesOnOneAreaGiveTheBoardOfOne) {
    struct Row {
        Board board;
        bool semaphores;
    };
    const Row rows[] = {{Board::FilesBbs, false}, {Board::Ra200, true}, {Board::Wme, true}, {Board::Ezycom, false}};
    constexpr int kUploads = 8;
    env_["MRV_LIST_WAIT"] = "60";
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(NameOf(row.board)) + (row.semaphores ? ", with semaphores" : ", without semaphores"));
        ASSERT_NO_FATAL_FAILURE(make_board(row.board, kUploads, row.semaphores));
        std::vector<int> pids;
        for (int nr = 1; nr <= 4; ++nr) {
            pids.push_back(test::StartProgram(MORVANTE_BIN, {"/BASE", "/N:" + std::to_string(nr)}, env_, host("c/work"),
                                              host("out" + std::to_string(nr) + ".txt")));
        }
        for (int nr = 1; nr <= 4; ++nr) {
            EXPECT_EQ(test::WaitProgram(pids[static_cast<std::size_t>(nr - 1)]), 0) << "node " << nr << "\n" << log(nr);
        }
        expect_board_complete(row.board, kUploads);
        for (int k = 0; k < kUploads; ++k) {
            const std::string line = "Converted to : " + std::string(49, '.') + "NEW" + std::to_string(k) + ".ZIP";
            int converted = 0;
            for (int nr = 1; nr <= 4; ++nr) converted += log(nr).find(line) == std::string::npos ? 0 : 1;
            EXPECT_EQ(converted, 1) << line;
        }
        for (int nr = 1; nr <= 4; ++nr) {
            EXPECT_EQ(log(nr).find("Archive is bad"), std::string::npos) << log(nr);
            EXPECT_EQ(log(nr).find("already exists"), std::string::npos) << log(nr);
        }
        if (HasFailure()) {
            for (int nr = 1; nr <= 4; ++nr) ADD_FAILURE() << "the log of node " << nr << ":\n" << log(nr);
            break;
        }
    }
}

}  // namespace
}  // namespace mrv
