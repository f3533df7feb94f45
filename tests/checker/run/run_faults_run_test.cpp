// Faults of the run itself, through the real morvante program: a temp drive
// or home directory it cannot use is a configuration error (exit 2, nothing
// touched), a ClamAV daemon that never answers leaves the upload not
// checked, and a small temp drive still checks small uploads.
#include <atomic>
#include <cstdio>
#include <thread>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "config/cfg_record.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RunFaults : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        write_host("c/src/README.TXT", "the program's own text\r\n");
        zip("c/up/FOO.ZIP", {"README.TXT"});
        write_host("c/up/FILES.BBS", "FOO.ZIP      A tool\r\n");
        cfg_ = defaults();
    }
    void TearDown() override {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
        CheckerBoard::TearDown();
    }
    // A tmpfs of that size on the host directory rel; false where this
    // process may not mount.
    bool mount_tmpfs(const std::string& rel, const std::string& size) {
        make_host_dir(rel);
        if (mount("tmpfs", host(rel).c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) return false;
        mounts_.push_back(host(rel));
        return true;
    }
    bool remount_read_only(const std::string& rel) {
        return mount(nullptr, host(rel).c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    test::ProgramRun run(std::map<std::string, std::string> extra_env = {}, const std::string& home = "c/mrv") {
        if (!host_exists(home + "/MORVANTE.CFG")) write_config(cfg_, home + "/MORVANTE.CFG");
        extra_env.try_emplace("MRV_HOME", host(home));
        return run_morvante({"FOO.ZIP"}, board_env(Drives::CAndD, extra_env));
    }
    void expect_untouched(const std::string& zip) {
        EXPECT_EQ(read_host("c/up/FOO.ZIP"), zip);
        EXPECT_EQ(read_host("c/up/FILES.BBS"), "FOO.ZIP      A tool\r\n");
        EXPECT_FALSE(host_exists("c/up/MV-UAC.DAT"));
    }

    CfgRecord cfg_;
    std::vector<std::string> mounts_;
};

TEST_F(RunFaults, ATempDriveThatCannotBeUsedEndsWithTwo) {
    const std::string zip = read_host("c/up/FOO.ZIP");
    cfg_.LogFile = "D:\\MRV.LOG";
    const struct {
        const char* name;
        std::string drives;  // MRV_DRIVES
        std::string message;
    } cases[] = {
        {"a letter the map does not have", "C=" + host("c") + ";D=" + host("d"), "! Tmp-Drive T not installed!"},
        {"a directory that is not there", "C=" + host("c") + ";D=" + host("d") + ";T=" + host("gone"),
         "! Tmp-Drive T not installed!"},
        // No one may create files there, root neither.
        {"a directory that cannot be written", "C=" + host("c") + ";D=" + host("d") + ";T=/proc", "! Tmp-Drive T not writable: "},
    };
    cfg_.TmpDrive = "T:";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(host("d/MRV.LOG").c_str());
        std::remove(host("c/mrv/MORVANTE.CFG").c_str());
        const auto r = run({{"MRV_DRIVES", c.drives}});
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(Has(r.output, "MORVANTE: " + c.message)) << r.output;
        EXPECT_TRUE(Has(read_host("d/MRV.LOG"), c.message));
        expect_untouched(zip);
    }
}

TEST_F(RunFaults, AHomeThatCannotBeWrittenEndsWithTwo) {
    const std::string zip = read_host("c/up/FOO.ZIP");
    if (!mount_tmpfs("c/ro", "1m")) GTEST_SKIP() << "no right to mount a tmpfs here";
    const auto bytes = cfg_.Encode();
    write_host("c/ro/MORVANTE.CFG", std::string(bytes.begin(), bytes.end()));
    CfgRecord elsewhere = cfg_;
    elsewhere.LogFile = "D:\\MRV.LOG";
    make_host_dir("c/ro/log");
    const auto log_bytes = elsewhere.Encode();
    write_host("c/ro/log/MORVANTE.CFG", std::string(log_bytes.begin(), log_bytes.end()));
    ASSERT_TRUE(remount_read_only("c/ro"));

    // Whether the log lies in the home directory or elsewhere: the home
    // directory is named on standard error before anything is read.
    for (const char* home : {"c/ro", "c/ro/log"}) {
        SCOPED_TRACE(home);
        const auto r = run({}, home);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(Has(r.output, "MORVANTE: the home directory " + host(home) + " cannot be written")) << r.output;
        expect_untouched(zip);
    }
    EXPECT_FALSE(host_exists("d/MRV.LOG"));
}

TEST_F(RunFaults, ASilentClamdLeavesTheUploadNotChecked) {
    // A daemon that takes every connection and never says a word.
    const std::string path = host("c/silent.sock");
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof sa.sun_path);
    std::copy(path.begin(), path.end(), sa.sun_path);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    std::atomic<bool> done{false};
    std::vector<int> held;
    std::thread daemon([&] {
        while (!done) {
            const int fd = accept(listener, nullptr, nullptr);
            if (fd >= 0) held.push_back(fd);
        }
    });
    const std::string zip = read_host("c/up/FOO.ZIP");
    cfg_.ScanAlways = 1;  // a text file alone is scanned too
    const auto r = run({{"MRV_CLAMD", path}, {"MRV_CLAMD_TIMEOUT", "1"}, {"MRV_CLAMAV_DB", ""}});
    done = true;
    shutdown(listener, SHUT_RDWR);
    daemon.join();
    close(listener);
    for (const int fd : held) close(fd);
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_TRUE(Has(r.output, "Not checked")) << r.output;
    EXPECT_FALSE(Has(r.output, "No problems detected"));
    EXPECT_FALSE(held.empty());  // the daemon was asked
    expect_untouched(zip);
}

TEST_F(RunFaults, ASmallTempDriveChecksSmallUploads) {
    if (!mount_tmpfs("t", "200m")) GTEST_SKIP() << "no right to mount a tmpfs here";
    cfg_.TmpDrive = "T:";
    const std::map<std::string, std::string> drives = {
        {"MRV_DRIVES", "C=" + host("c") + ";D=" + host("d") + ";T=" + host("t")}};
    auto r = run(drives);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(Has(r.output, ": No problems detected")) << r.output;

    // Filled to 15 MiB free, less than the drive's margin: the message says
    // what the limit is and why.
    write_host("t/FILL", std::string(185u << 20, 'f'));
    r = run(drives);
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_TRUE(Has(r.output, "Not checked: more than 0 MiB unpacked (the limit set by 15 MiB free on the temp drive)"))
        << r.output;
}

}  // namespace
}  // namespace mrv
