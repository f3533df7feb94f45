// A refused upload never stays within the callers' reach, through the real
// morvante program: a marker name or a quarantine name that is taken gives
// the next free one, never an overwrite; where nothing can be renamed or
// moved the upload goes into the home directory's own quarantine or loses
// every access; the log says what was done.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "config/cfg_record.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

// Each test starts with README.TXT and the EICAR test file in c/src, and the infected archives are
// built from these.
class CarriedOut : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        write_host("c/src/README.TXT", "hello\n");
        write_host("c/src/EICAR.COM", test::kEicar);
    }
    test::ProgramRun run(const std::vector<std::string>& args) { return run_morvante(args, board_env(Drives::C)); }
    // The log is read only if it exists, so a case that expects no log line still has text to
    // search.
    std::string log() { return read_if_there("c/mrv/MRVHK001.LOG"); }
};

TEST_F(CarriedOut, ARefusedUploadIsPutAwayUnderAFreeNameOrLocked) {
    make("/usr/bin/zip", {"-q", host("c/src/EVIL.ZIP"), "EICAR.COM", "README.TXT"});
    // EVIL.LZH holds only the virus and shares EVIL.ZIP's base name, so two refused uploads can
    // compete for one marker name.
    make("/usr/bin/lha", {"-aq", host("c/src/EVIL.LZH"), "EICAR.COM"});
    const std::string evil = read_host("c/src/EVIL.ZIP");
    // The first half of the infected zip gives a cut-off archive for the .BAD cases.
    const std::string broken = evil.substr(0, evil.size() / 2);
    std::vector<std::string> planted;  // names taken before the run, by other files
    // Each planted name is recorded so the loop can check afterwards that it survived unchanged.
    const auto taken = [&](const std::string& rel) {
        write_host(rel, "planted");
        planted.push_back(rel);
    };
    // This plants EVIL.VIR and EVIL.VI0 through EVIL.VI9, eleven names, so no marker name is free.
    const auto all_vir_names_taken = [&] {
        taken("c/up/EVIL.VIR");
        for (char d = '0'; d <= '9'; ++d) taken(std::string("c/up/EVIL.VI") + d);
    };
    // Each case has a prepare step that writes the upload, plants names and may change the config.
    // It also gives the arguments, the exit code, where the upload must end up and a substring of
    // the log.
    const struct {
        const char* name;
        std::function<void(CfgRecord&)> prepare;
        std::vector<std::string> args;
        int exit_code;
        std::vector<std::string> put_away;  // where the uploads are now, with their bytes
        const char* logged;                 // what the log says was done, or ""
    } cases[] = {
        {"marker name taken",
         [&](CfgRecord&) {
             write_host("c/up/EVIL.ZIP", evil);
             taken("c/up/EVIL.VIR");
         },
         {"EVIL.ZIP"}, 1, {"c/up/EVIL.VI0"}, "    ! C:\\UP\\EVIL.ZIP put away as C:\\UP\\EVIL.VI0\r\n"},
        {"two infected uploads of one name in one run",
         [&](CfgRecord&) {
             write_host("c/up/EVIL.ZIP", evil);
             // Both uploads are named EVIL, so the expected result is one in EVIL.VIR and the
             // other in EVIL.VI0.
             write_host("c/up/EVIL.LZH", read_host("c/src/EVIL.LZH"));
         },
         {"*.*"}, 0, {"c/up/EVIL.VIR", "c/up/EVIL.VI0"}, ""},
        {"broken upload, .BAD taken",
         [&](CfgRecord&) {
             write_host("c/up/EVIL.ZIP", broken);
             taken("c/up/EVIL.BAD");
         },
         {"EVIL.ZIP"}, 1, {"c/up/EVIL.BA0"}, "put away as C:\\UP\\EVIL.BA0"},
        {"hack list, .BAD taken",
         [&](CfgRecord& cfg) {
             // The LZH bytes go under a .ZIP name, and the hack list names EVIL, so the upload is
             // refused as listed.
             write_host("c/up/EVIL.ZIP", read_host("c/src/EVIL.LZH"));
             write_host("c/mrv/HACK.LST", "EVIL\r\n");
             cfg.HackListPath = "C:\\MRV\\HACK.LST";
             taken("c/up/EVIL.BAD");
         },
         {"EVIL.ZIP"}, 1, {"c/up/EVIL.BA0"}, "put away as C:\\UP\\EVIL.BA0"},
        {"quarantine name taken",
         [&](CfgRecord& cfg) {
             write_host("c/up/EVIL.ZIP", evil);
             taken("c/vir/EVIL.ZIP");
             cfg.VirDir = "C:\\VIR";
         },
         {"EVIL.ZIP"}, 1, {"c/vir/EVIL.ZI0"}, "put away as C:\\VIR\\EVIL.ZI0"},
        {"quarantine missing, marker names taken",
         [&](CfgRecord& cfg) {
             write_host("c/up/EVIL.ZIP", evil);
             // VirDir points to a missing directory and every marker name is taken, so the upload
             // is expected in MRV-QUAR under c/mrv.
             cfg.VirDir = "C:\\NOWHERE";
             all_vir_names_taken();
         },
         {"EVIL.ZIP"}, 1, {"c/mrv/MRV-QUAR/EVIL.ZIP"}, "! VirDir not found : C:\\NOWHERE\r\n"},
        {"every name taken, no home quarantine",
         [&](CfgRecord&) {
             write_host("c/up/EVIL.ZIP", evil);
             all_vir_names_taken();
             // A plain file named MRV-QUAR blocks that directory, leaving the upload in place with
             // its mode checked at the end.
             taken("c/mrv/MRV-QUAR");  // a file, where the directory would go
         },
         {"EVIL.ZIP"}, 1, {"c/up/EVIL.ZIP"}, "    ! C:\\UP\\EVIL.ZIP could not be renamed or moved: every access to it withdrawn\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three directories are emptied and made anew, so the planted files and logs of one
        // case never reach the next.
        std::filesystem::remove_all(host("c/up"));
        std::filesystem::remove_all(host("c/vir"));
        std::filesystem::remove_all(host("c/mrv"));
        make_host_dir("c/up");
        make_host_dir("c/mrv");
        make_host_dir("c/vir");
        planted.clear();
        CfgRecord cfg = defaults();
        // ScanAlways makes every upload get scanned.
        cfg.ScanAlways = 1;
        c.prepare(cfg);
        write_config(cfg);
        const std::string list = "EVIL.ZIP     an upload\r\n";
        // FILES.BBS is compared after the run to show that refusing the upload leaves its
        // description line as it was.
        write_host("c/up/FILES.BBS", list);
        std::vector<std::string> args = c.args;
        args.push_back("/N:1");
        const auto r = run(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output << log();
        for (const auto& where : c.put_away) {
            ASSERT_TRUE(host_exists(where)) << where << "\n" << log();
            // A result other than "planted" shows the file there is the upload moved in, not a
            // planted file left standing.
            EXPECT_NE(read_host(where), "planted");  // the upload, not what stood there
        }
        // With one destination away from the upload's own name, the original name must be gone:
        // moved, not copied.
        if (c.put_away.size() == 1 && c.put_away[0] != "c/up/EVIL.ZIP") EXPECT_FALSE(host_exists("c/up/EVIL.ZIP"));
        for (const auto& rel : planted) {
            // A planted name that has gone, or that a directory now replaces, counts as a failure.
            if (host_exists(rel) && !std::filesystem::is_directory(host(rel))) EXPECT_EQ(read_host(rel), "planted") << rel;
            else ADD_FAILURE() << rel << " is gone";  // nothing overwritten, nothing removed
        }
        // An empty expectation matches any log, because find("") returns 0.
        EXPECT_TRUE(log().find(c.logged) != std::string::npos) << log();
        EXPECT_EQ(read_host("c/up/FILES.BBS"), list);
        if (std::string(c.name) == "every name taken, no home quarantine") {
            struct stat st {};
            ASSERT_EQ(stat(host("c/up/EVIL.ZIP").c_str(), &st), 0);
            // Masking with 07777 covers the permission bits and the setuid, setgid and sticky
            // bits, and all of them must be cleared.
            EXPECT_EQ(st.st_mode & 07777, 0u);
        }
    }
}

}  // namespace
}  // namespace mrv
