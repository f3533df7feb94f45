// The per-upload cost of the base modes whose file index grows with the
// board, at two board sizes, to show that it does not grow with the index:
//  - Ezycom "/BASE": one area whose list names archives that are not in its
//    download path, so each is looked up in FFIDX.EZY (10,000 and 100,000
//    index entries; 100 and 1,000 such archives). Per upload: the run's time
//    divided by the archives looked up.
//  - RemoteAccess 2.00 "/BASE": an area database of 50,000 and of 500,000
//    entries, all marked deleted but the last, a new ZIP upload in the
//    area's directory: the walk reads every header and checks the one
//    upload. Per upload: the run's time.
//  - RemoteAccess 2.00: the check of one new upload (morvante <archive>),
//    which appends its entry to an area database of 50,000 and of 500,000
//    entries. The database is cut back to its size before each run.
// The two sizes of a row alternate in one loop, one warm-up pair first. Per
// size: median and range of the per-upload wall and processor time, and the
// largest resident set of any run (the child's peak, as /usr/bin/time -v
// reports it). Per row: the ratio larger/smaller of the medians and the
// median and range of the pairs' ratios.
//   mrv_bench_base_growth [pairs] [morvante binary]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>


#include "bench/checker/bases/bench_runs.h"
#include "checker/bases/ezy_records.h"
#include "checker/bases/ra200_records.h"
#include "config/cfg_record.h"
#include "platform/dos_filesystem.h"
#include "tests/support/board_records.h"
#include "tests/support/ra200_board.h"

namespace {

namespace fs = std::filesystem;

std::string g_morvante = MORVANTE_BIN;

void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using mrv::bench::Median;
using mrv::bench::RunTime;
using mrv::bench::TimedRun;

// One board of a row: a run, what to put back before it, and how many
// uploads one run handles.
struct Board {
    std::string name;
    std::vector<std::string> argv;
    std::map<std::string, std::string> env;
    std::function<void()> prepare;
    double uploads = 1;
};

// A board's common part: the drive, the configuration of the base mode and
// the scanner with a one-signature database.
std::map<std::string, std::string> CommonBoard(const std::string& root, std::uint8_t base_mode) {
    mrv::DriveMap map;
    map.set('C', root + "/c");
    map.add_host_root_as_z_unless_mapped();
    mrv::DosFileSystem dos(std::move(map));
    mrv::CfgRecord cfg = mrv::CfgRecord::Defaults();
    cfg.BaseMode = base_mode;
    cfg.RenewFilesBbsRa2 = 0;
    cfg.ScannerPath = dos.dos_path_of_host(std::string(MRV_TOOLS_DIR) + "/scan").value_or("");
    const auto cfg_bytes = cfg.Encode();
    Write(root + "/c/MRV/MORVANTE.CFG", std::string(cfg_bytes.begin(), cfg_bytes.end()));
    Write(root + "/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n");
    fs::create_directories(root + "/c/work");
    return {{"MRV_DRIVES", "C=" + root + "/c"},
            {"MRV_HOME", root + "/c/MRV"},
            {"MRV_CLAMAV_DB", root + "/test.hdb"},
            {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
}

std::string Numbered(char letter, std::size_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "%c%07zu.ZIP", letter, n % 10000000);
    return name;
}

// Ezycom: one area; its list names `missing` archives its download path
// lacks; FFIDX.EZY holds `entries` keys, among them those of the missing
// archives, spread over the whole index.
Board EzycomBoard(const std::string& root, std::size_t entries, std::size_t missing) {
    namespace t = mrv::test;
    auto env = CommonBoard(root, 16);
    env["EZY"] = "C:\\EZY";
    Write(root + "/c/ezy/CONFIG.EZY", t::ConfigEzy("C:\\EZY\\FILEBASE\\", "C:\\EZY\\INDEX"));
    Write(root + "/c/ezy/CONSTANT.EZY", t::ConstantEzyBytes(1));
    Write(root + "/c/ezy/FILEPATH.EZY", t::FilePathEzy("C:\\FILES\\UP\\"));
    Write(root + "/c/ezy/FILES.EZY", t::FilesEzyBytes("Uploads", 0, 1));
    Write(root + "/c/MRV/MORVANTE.ARE", t::AreaFileBytes({true}));
    fs::create_directories(root + "/c/files/up");
    std::string list;
    for (std::size_t m = 0; m < missing; ++m) list += t::EzyFile(Numbered('M', m), "gone", 1000, 0);
    Write(root + "/c/ezy/filebase/AREA1/FILE001.BBS", list);
    std::string index;
    index.reserve(entries * mrv::FfidxRecord::kSize);
    const std::size_t step = entries / missing;
    for (std::size_t e = 0; e < entries; ++e) {
        const bool listed = e % step == step - 1 && e / step < missing;
        index += t::Ffidx(Numbered(listed ? 'M' : 'X', listed ? e / step : e), 1);  // 8 + 4 characters
    }
    Write(root + "/c/ezy/index/FFIDX.EZY", index);
    return {"Ezycom " + std::to_string(entries) + " entries, " + std::to_string(missing) + " missing",
            {g_morvante, "/BASE", "/N:1"},
            env,
            [root] { fs::remove(root + "/c/MRV/MRVHK001.LOG"); },
            static_cast<double>(missing)};
}

// RemoteAccess 2.00: area 1 of `entries` entries; a new ZIP upload in its
// directory is checked and appended (upload mode), or, with `base_scan`, the
// database lists it as its last entry, behind entries marked deleted, and
// the walk of "/BASE" finds it.
Board Ra200Board(const std::string& root, std::size_t entries, const std::string& upload, bool base_scan = false) {
    namespace ra = mrv::test::ra200;
    auto env = CommonBoard(root, 2);
    env["RA"] = "C:\\RA";
    Write(root + "/c/ra/CONFIG.RA", ra::ConfigRa("C:\\RA\\FDB", {"ZIP"}));
    Write(root + "/c/ra/FILES.RA", ra::FilesRa("Uploads", "C:\\FILES\\UP", 0x80, 1));
    std::string idx, hdr;
    idx.reserve(entries * mrv::FdbIdxRecord::kSize);
    hdr.reserve(entries * mrv::FdbHdrRecord::kSize);
    for (std::size_t e = 0; e < entries; ++e) {
        mrv::FdbIdxRecord i;
        i.Name = Numbered('F', e);
        i.UploadDate = 0x5A210000;
        const auto ib = i.Encode();
        idx.append(ib.begin(), ib.end());
        mrv::FdbHdrRecord h;
        if (base_scan && e + 1 == entries) i.Name = "NEWUP.ZIP";
        h.Name = i.Name;
        if (base_scan && e + 1 < entries) h.Attrib = mrv::FdbHdrRecord::kDeleted;
        h.Size = 1234;
        h.Uploader = "Sysop";
        h.UploadDate = h.FileDate = 0x5A210000;
        const auto hb = h.Encode();
        hdr.append(hb.begin(), hb.end());
    }
    const std::string fdb = root + "/c/ra/fdb/";
    Write(fdb + "idx/FDB1.IDX", idx);
    Write(fdb + "hdr/FDB1.HDR", hdr);
    Write(fdb + "txt/FDB1.TXT", "");
    const auto idx_size = idx.size(), hdr_size = hdr.size();
    const std::string up = root + "/c/files/up/NEWUP.ZIP";
    fs::create_directories(root + "/c/files/up");
    if (base_scan) {
        return {"RA 2.00 /BASE " + std::to_string(entries) + " entries",
                {g_morvante, "/BASE", "/N:1"},
                env,
                [=] {
                    // The area's new upload again, not yet checked.
                    fs::remove_all(root + "/c/files/up");
                    fs::create_directories(root + "/c/files/up");
                    fs::copy_file(upload, up);
                    fs::remove(root + "/c/MRV/MRVHK001.LOG");
                }};
    }
    return {"RA 2.00 " + std::to_string(entries) + " entries",
            {g_morvante, "C:\\FILES\\UP\\NEWUP.ZIP", "/N:1"},
            env,
            [=] {
                fs::resize_file(fdb + "idx/FDB1.IDX", idx_size);
                fs::resize_file(fdb + "hdr/FDB1.HDR", hdr_size);
                fs::resize_file(fdb + "txt/FDB1.TXT", 0);
                fs::copy_file(upload, up, fs::copy_options::overwrite_existing);
                fs::remove(root + "/c/MRV/MRVHK001.LOG");
            }};
}

struct Figures {
    std::vector<double> wall, cpu;
    long max_rss_kib = 0;
};

void PrintSize(const Board& b, const Figures& f) {
    const auto [wmin, wmax] = std::minmax_element(f.wall.begin(), f.wall.end());
    const auto [cmin, cmax] = std::minmax_element(f.cpu.begin(), f.cpu.end());
    std::printf("  %-34s wall %8.3f ms [%.3f-%.3f]  cpu %8.3f ms [%.3f-%.3f]  max RSS %.1f MiB\n", b.name.c_str(),
                Median(f.wall), *wmin, *wmax, Median(f.cpu), *cmin, *cmax, static_cast<double>(f.max_rss_kib) / 1024);
}

void PrintRatio(const char* what, const std::vector<double>& small, const std::vector<double>& large) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < small.size(); ++i) ratios.push_back(large[i] / small[i]);
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("  %-4s larger/smaller: ratio of medians %.2f, median of pair ratios %.2f [%.2f-%.2f]\n", what,
                Median(large) / Median(small), Median(ratios), *lo, *hi);
}

// Alternates the two sizes; false when a run did not end as it should.
bool Row(const char* title, const Board& small, const Board& large, int pairs) {
    Figures fs_small, fs_large;
    for (int i = -1; i < pairs; ++i) {
        for (auto [board, figures] : {std::pair{&small, &fs_small}, std::pair{&large, &fs_large}}) {
            board->prepare();
            const RunTime t = TimedRun(board->argv, board->env);
            if (t.exit_code != 0) {
                std::fprintf(stderr, "%s: morvante ended with %d\n", board->name.c_str(), t.exit_code);
                return false;
            }
            if (i < 0) continue;  // warm-up
            figures->wall.push_back(t.wall_ms / board->uploads);
            figures->cpu.push_back(t.cpu_ms / board->uploads);
            figures->max_rss_kib = std::max(figures->max_rss_kib, t.max_rss_kib);
        }
    }
    std::printf("%s (per upload, medians of %d pairs, [range])\n", title, pairs);
    PrintSize(small, fs_small);
    PrintSize(large, fs_large);
    PrintRatio("wall", fs_small.wall, fs_large.wall);
    PrintRatio("cpu", fs_small.cpu, fs_large.cpu);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    if (argc > 2) g_morvante = argv[2];
    const mrv::bench::BoardRoot board_root("mrv-bench-growth");
    if (board_root.path().empty()) return 1;
    const std::string& root = board_root.path();

    // The upload of the RemoteAccess rows: a real ZIP.
    Write(root + "/src/README.TXT", "A new upload for the benchmark.\n");
    const std::string upload = root + "/NEWUP.ZIP";
    if (TimedRun({"/usr/bin/zip", "-q", "-j", upload, root + "/src/README.TXT"}, {}).exit_code != 0) return 1;

    bool ok = true;
    for (const std::size_t missing : {100, 1000}) {
        const std::string title = "Ezycom /BASE, " + std::to_string(missing) + " archives looked up in FFIDX.EZY";
        ok = ok && Row(title.c_str(), EzycomBoard(root + "/ezy10k-" + std::to_string(missing), 10000, missing),
                       EzycomBoard(root + "/ezy100k-" + std::to_string(missing), 100000, missing), pairs);
    }
    ok = ok && Row("RemoteAccess 2.00 /BASE, one new upload behind the other entries",
                   Ra200Board(root + "/ra50k-base", 50000, upload, true),
                   Ra200Board(root + "/ra500k-base", 500000, upload, true), pairs);
    ok = ok && Row("RemoteAccess 2.00, one new upload appended", Ra200Board(root + "/ra50k", 50000, upload),
                   Ra200Board(root + "/ra500k", 500000, upload), pairs);
    return ok ? 0 : 1;
}
