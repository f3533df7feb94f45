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
#include "tests/support/run_program.h"
#include "tests/support/tied_fork.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class Nodes : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        make_host_dir("c/mrv");
        make_host_dir("c/up");
        write_host("c/src/README.TXT", "hello\n");
        write_host("c/src/SETUP.EXE", "MZ a harmless program");  // makes the scan run
        write_host("c/db/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n");
        env_ = {{"MRV_DRIVES", "C=" + host("c") + ";D=" + host("d")},
                {"MRV_HOME", host("c/mrv")},
                {"MRV_CLAMAV_DB", host("c/db/test.hdb")},
                {"PATH", "/usr/bin:/bin"}};
        cfg_ = CfgRecord::Defaults();
        cfg_.ScannerPath = *fs().dos_path_of_host(TOOLS_DIR) + "\\SCAN";
    }
    void write_config() {
        const auto bytes = cfg_.Encode();
        write_host("c/mrv/MORVANTE.CFG", std::string(bytes.begin(), bytes.end()));
    }
    void arj(const std::string& rel) {
        const auto r = test::RunProgram("/usr/bin/arj", {"a", "-y", host(rel), "README.TXT", "SETUP.EXE"}, {}, host("c/src"));
        ASSERT_EQ(r.exit_code, 0) << r.output;
    }
    test::ProgramRun run(const std::vector<std::string>& args) {
        return test::RunProgram(MORVANTE_BIN, args, env_, host("c/up"));
    }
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
        return host_exists(name) ? read_host(name) : "";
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

}  // namespace
}  // namespace mrv
