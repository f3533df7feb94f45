// The wildcard walk over a directory whose archives MV-UAC.DAT already
// lists (and whose identity marks match), and the FILES.BBS update on long
// lists: both must grow linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "checker/bases/files_bbs.h"
#include "checker/drivers/file_driver.h"
#include "checker/state/run_state.h"
#include "platform/dos_filesystem.h"
#include "platform/identity_mark.h"

namespace {

namespace fs = std::filesystem;

// A throwaway board: `archives` two-byte ZIP files in up/, each listed in MV-UAC.DAT and
// FILES.BBS, drive C mapped onto the directory, and the checker's context reset for a wildcard
// run. `marks` holds the DOS path of each archive.
struct Board {
    std::string root;
    std::vector<std::string> marks;
    explicit Board(int archives) {
        std::string tmpl = (fs::temp_directory_path() / "mrvwalk.XXXXXX").string();
        root = mkdtemp(tmpl.data());
        fs::create_directories(root + "/up");
        std::ofstream dat(root + "/up/MV-UAC.DAT", std::ios::binary);
        std::ofstream list(root + "/up/FILES.BBS", std::ios::binary);
        for (int i = 0; i < archives; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%06d.ZIP", i);
            std::ofstream(root + "/up/" + name) << "PK";
            marks.push_back(std::string("C:\\UP\\") + name);
            // The name is padded with spaces to 15 columns before the date; "F000000.ZIP" is 11
            // characters, so 4 spaces follow it.
            dat << name << std::string(15 - std::strlen(name), ' ') << "16 Dec 26\r\n";
            list << name << "  [0] An upload of the benchmark, with a description\r\n";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // settled, like a board's directory
        mrv::DriveMap map;
        map.set('C', root);
        mrv::InstallDos(std::make_unique<mrv::DosFileSystem>(std::move(map)));
        // Each archive carries the mark of its check, so that its name in
        // MV-UAC.DAT excuses it.
        for (const auto& path : marks) mrv::StoreIdentityMark(path);
        // The whole context is replaced before the settings below, so nothing set by an earlier
        // Board carries over.
        mrv::Checker() = mrv::CheckerContext{};
        mrv::Checker().config.cfg.DatAttr = 32;
        mrv::Checker().config.cfg.BaseFlags = mrv::base_flag::UpdateBase;
        mrv::Checker().config.CvtPack = mrv::Checker().config.packers.rows[1];  // ARJ
        mrv::Checker().run.RunMode = mrv::WildCard;
        mrv::Checker().run.NodeSuffix = "001";
    }
    ~Board() { fs::remove_all(root); }
};

// Each iteration scans every archive once; setting N to the archive count lets the library fit the
// growth between 1,000 and 10,000.
void BM_WalkOverKnownArchives(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    for (auto _ : state) (void)mrv::SUBSCANFILE("C:\\UP\\*.ZIP");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkOverKnownArchives)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// Board(0) gives an empty up/ with the context set; FILES.BBS is written here instead, and
// rewritten before every call.
void BM_ChangeFilesBbs(benchmark::State& state) {
    Board board(0);
    const int lines = static_cast<int>(state.range(0));
    std::string list;
    for (int i = 0; i < lines; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%06d.ZIP", i);
        // Each entry takes two lines, the description and a " +" continuation line, so 2,000
        // entries make 4,000 lines.
        list += std::string(name) + "  [0] An upload of the benchmark, with a description\r\n +and a second line\r\n";
    }
    mrv::RunState& run = mrv::Checker().run;
    run.upload.dir = "C:\\UP\\";
    char last[16];
    // The upload is the last entry of the list; with 2,000 lines its name is "F001999".
    std::snprintf(last, sizeof last, "F%06d", lines - 1);
    run.upload.name = last;
    for (auto _ : state) {
        // Rewriting FILES.BBS and setting the upload's fields again stay outside the measured
        // time, so every timed call starts from the same list and fields.
        state.PauseTiming();
        std::ofstream(board.root + "/up/FILES.BBS", std::ios::binary) << list;
        run.upload.old_ext = ".ZIP";
        run.upload.ext = ".ARJ";
        run.upload.pic_desc = "[ a new description ]";  // the entry is written anew: the whole list is copied
        state.ResumeTiming();
        mrv::CHANGE_FBBS1(mrv::Checker().run.upload);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChangeFilesBbs)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
