// Whole-run timing of "/BASE" on a SuperBBS board of 200 areas of 100
// archives each, all checked before:
//  1. every area unchanged, against `stat` of the 200 FILES.BBS and the 200
//     MV-UAC.DAT files, and against `stat -c %Y` of them (the dates alone:
//     the least any program must do to see that nothing changed);
//  2. one new upload in one area, against the same `stat` and against the
//     check of that upload alone (morvante <archive>), which shows what the
//     walk of the 200 areas adds to the one check.
// The runs alternate; the figures are the medians of several pairs, and the
// median of the pairs' ratios, for the wall time and for the processor time.
//   mrv_bench_base_scan [pairs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "bench/checker/bases/bench_runs.h"
#include "config/cfg_record.h"
#include "platform/dos_filesystem.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAreas = 200;
constexpr int kArchives = 100;
constexpr int kUploadArea = 100;

std::string AreaDir(const std::string& root, int area) {
    char name[16];
    std::snprintf(name, sizeof name, "AREA%03d", area);
    return root + "/c/FILES/" + name;
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets a file's modification time (an even second, as DOS dates have).
void SetTime(const std::string& path, std::time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) std::perror(path.c_str());
}

std::string Record(std::size_t size, std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    std::string r(size, '\0');
    for (const auto& [offset, text] : fields) {
        r[offset] = static_cast<char>(text.size());
        r.replace(offset + 1, text.size(), text);
    }
    return r;
}

using mrv::bench::Median;
using mrv::bench::RunTime;
using mrv::bench::TimedRun;

struct Contender {
    const char* name;
    std::function<RunTime()> run;      // one timed run
    std::function<void()> prepare{};   // untimed, before each run
};

void PrintFigures(const char* what, const Contender& a, const Contender& b, const std::vector<double>& ta,
                  const std::vector<double>& tb) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ta.size(); ++i) ratios.push_back(ta[i] / tb[i]);
    std::printf("  %-9s %-36s %8.2f ms\n  %-9s %-36s %8.2f ms\n  %-9s ratio of medians %.2f, median of pair ratios %.2f\n",
                what, a.name, Median(ta), what, b.name, Median(tb), what, Median(ta) / Median(tb), Median(ratios));
}

// Alternates the two, one warm-up each, and prints the medians and ratios
// of wall time and processor time.
void Compare(const char* title, const Contender& a, const Contender& b, int pairs) {
    std::vector<double> wall_a, wall_b, cpu_a, cpu_b;
    for (int i = -1; i < pairs; ++i) {
        if (a.prepare) a.prepare();
        const RunTime x = a.run();
        if (b.prepare) b.prepare();
        const RunTime y = b.run();
        if (i < 0) continue;  // warm-up
        wall_a.push_back(x.wall_ms);
        wall_b.push_back(y.wall_ms);
        cpu_a.push_back(x.cpu_ms);
        cpu_b.push_back(y.cpu_ms);
    }
    std::printf("%s (medians of %d pairs)\n", title, pairs);
    PrintFigures("wall", a, b, wall_a, wall_b);
    PrintFigures("cpu", a, b, cpu_a, cpu_b);
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const mrv::bench::BoardRoot board_root("mrv-bench-base");
    if (board_root.path().empty()) return 1;
    const std::string& root = board_root.path();

    // The board: FLSEARCH.BBS with 200 areas, all selected; in each area 100
    // archives listed in FILES.BBS and recorded in MV-UAC.DAT, whose date is
    // the list's (as the last run left it).
    fs::create_directories(root + "/c/MRV");
    fs::create_directories(root + "/c/SBBS");
    fs::create_directories(root + "/src");
    const std::time_t listed = (std::time(nullptr) - 86400) & ~std::time_t{1};
    std::string flsearch;
    std::string are = {static_cast<char>(kAreas & 0xFF), static_cast<char>(kAreas >> 8)};
    std::vector<std::string> stat_args = {"/usr/bin/stat"};
    std::vector<std::string> stat_dates_args = {"/usr/bin/stat", "-c", "%Y"};  // the dates only
    for (int a = 1; a <= kAreas; ++a) {
        const std::string dir = AreaDir(root, a);
        fs::create_directories(dir);
        char dos_dir[32];
        std::snprintf(dos_dir, sizeof dos_dir, "C:\\FILES\\AREA%03d", a);
        flsearch += Record(253, {{0, "Area " + std::to_string(a)}, {61, dos_dir}});
        are += std::string("\1\0\0\0", 4);
        std::string list, dat;
        for (int n = 0; n < kArchives; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d%03d.ZIP", a, n);
            Write(dir + "/" + name, "PK\5\6" + std::string(18, '\0'));
            list += std::string(name) + "  [0] An upload of the benchmark, with a description\r\n";
            dat += std::string(name) + std::string(15 - std::strlen(name), ' ') + "15 Dec 26\r\n";
        }
        Write(dir + "/FILES.BBS", list);
        Write(dir + "/MV-UAC.DAT", dat);
        SetTime(dir + "/FILES.BBS", listed);
        SetTime(dir + "/MV-UAC.DAT", listed);
        for (auto* args : {&stat_args, &stat_dates_args}) {
            args->push_back(dir + "/FILES.BBS");
            args->push_back(dir + "/MV-UAC.DAT");
        }
    }
    Write(root + "/c/SBBS/FLSEARCH.BBS", flsearch);
    Write(root + "/c/MRV/MORVANTE.ARE", are);

    mrv::DriveMap map;
    map.set('C', root + "/c");
    map.add_host_root_as_z_unless_mapped();
    mrv::DosFileSystem dos(std::move(map));
    mrv::CfgRecord cfg = mrv::CfgRecord::Defaults();
    cfg.BaseMode = mrv::base_mode::Sbbs116;
    cfg.DatAttr = 32;
    cfg.ScannerPath = dos.dos_path_of_host(std::string(MRV_TOOLS_DIR) + "/scan").value_or("");
    const auto cfg_bytes = cfg.Encode();
    Write(root + "/c/MRV/MORVANTE.CFG", std::string(cfg_bytes.begin(), cfg_bytes.end()));
    Write(root + "/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n");

    const std::map<std::string, std::string> env = {{"MRV_DRIVES", "C=" + root + "/c"},
                                                    {"MRV_HOME", root + "/c/MRV"},
                                                    {"MRV_CLAMAV_DB", root + "/test.hdb"},
                                                    {"SBBS", "C:\\SBBS"},
                                                    {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
    const std::vector<std::string> base_run = {MORVANTE_BIN, "/BASE", "/N:1"};
    int code = 0;
    code = TimedRun(base_run, env).exit_code;
    if (code != 0) {
        std::fprintf(stderr, "morvante /BASE ended with %d; see %s/c/MRV/MRVHK001.LOG\n", code, root.c_str());
        return 1;
    }
    const Contender stat_files{"stat of the 400 files", [&] { return TimedRun(stat_args, {}); }};
    const Contender stat_dates{"stat -c %Y of the 400 files", [&] { return TimedRun(stat_dates_args, {}); }};
    const Contender base_unchanged{"morvante /BASE, nothing new", [&] { return TimedRun(base_run, env); }};
    std::printf("Board: %d areas of %d archives, all checked before\n", kAreas, kArchives);
    Compare("1a. Every area unchanged, against stat", base_unchanged, stat_files, pairs);
    Compare("1b. Every area unchanged, against stat of the dates only", base_unchanged, stat_dates, pairs);

    // One new upload in one area: a real ZIP, and its line in FILES.BBS.
    {
        std::ofstream(root + "/src/README.TXT") << "A new upload for the benchmark.\n";
        const std::vector<std::string> zip = {"/usr/bin/zip", "-q", "-j", root + "/NEWUP.ZIP", root + "/src/README.TXT"};
        code = TimedRun(zip, {}).exit_code;
        if (code != 0) return 1;
    }
    const std::string area = AreaDir(root, kUploadArea);
    const std::string list = Read(area + "/FILES.BBS");
    const std::string dat = Read(area + "/MV-UAC.DAT");
    const auto new_upload = [&] {
        fs::remove(area + "/NEWUP.ZIP");
        fs::copy_file(root + "/NEWUP.ZIP", area + "/NEWUP.ZIP");
        Write(area + "/FILES.BBS", list + "NEWUP.ZIP    A new upload\r\n");
        Write(area + "/MV-UAC.DAT", dat);
        SetTime(area + "/MV-UAC.DAT", listed);
    };
    char upload_dos[48];
    std::snprintf(upload_dos, sizeof upload_dos, "C:\\FILES\\AREA%03d\\NEWUP.ZIP", kUploadArea);
    const std::vector<std::string> single_run = {MORVANTE_BIN, upload_dos, "/N:1"};
    const Contender base_one_new{"morvante /BASE, one new upload", [&] { return TimedRun(base_run, env); }, new_upload};
    const Contender stat_after{"stat of the 400 files", [&] { return TimedRun(stat_args, {}); }, new_upload};
    const Contender single{"morvante <that upload> alone", [&] { return TimedRun(single_run, env); }, new_upload};
    Compare("2a. One new upload in one area", base_one_new, stat_after, pairs);
    Compare("2b. One new upload: the walk against the check alone", base_one_new, single, pairs);
    return 0;
}
