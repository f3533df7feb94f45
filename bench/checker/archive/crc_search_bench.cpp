// SearchCRC over an unpacked upload of 2,000 files (500 at the top, the
// rest in 15 subdirectories) with an unwanted-CRC list of 5,000 entries,
// against FileCrc of the same files alone. The list holds an entry of every
// file's size, so the search computes every file's CRC as the plain loop
// does; what it adds is the directory walk and the list lookup, which must
// not dominate. The two run alternately, seven pairs; the medians and their
// ratio are printed. To show where the difference goes, the same rounds
// also time the directory walk alone and SearchCRC with a list of 5,000
// entries whose sizes no file has (the walk and the lookup, no CRC).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "checker/archive/crc_search.h"
#include "checker/state/run_state.h"
#include "common/files/file_crc.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 2000, kTopFiles = 500, kSubdirs = 15, kEntries = 5000, kPairs = 7, kMatches = 10;

struct Upload {
    std::string root;
    std::vector<std::string> dos_paths;
    Upload() {
        std::string tmpl = (fs::temp_directory_path() / "mrvcrcsearch.XXXXXX").string();
        root = mkdtemp(tmpl.data());
        fs::create_directories(root + "/work");
        fs::create_directories(root + "/home");
        std::uint32_t x = 2024;
        const auto next = [&x] { return x = x * 1103515245u + 12345u; };
        auto& config = mrv::Checker().config;
        for (int i = 0; i < kFiles; ++i) {
            const int sub = i < kTopFiles ? -1 : (i - kTopFiles) % kSubdirs;
            const std::string dir = sub < 0 ? std::string() : "SUB" + std::to_string(sub) + "/";
            fs::create_directories(root + "/work/" + dir);
            char name[16];
            std::snprintf(name, sizeof name, "F%05d.DAT", i);
            std::string bytes(200 + next() % 16000, '\0');
            for (auto& b : bytes) b = static_cast<char>(next() >> 24);
            std::ofstream(root + "/work/" + dir + name, std::ios::binary) << bytes;
            std::string dos_dir = dir;
            if (!dos_dir.empty()) dos_dir.back() = '\\';
            dos_paths.push_back("C:\\WORK\\" + dos_dir + name);
            // An entry of the file's size, another CRC; a few are the real one.
            std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()),
                                                                 static_cast<uInt>(bytes.size())));
            if (i % (kFiles / kMatches) != 0) crc = ~crc;
            config.UnwantedCrcs.push_back({mrv::ShortStr<8>(mrv::CrcText(crc)), static_cast<std::int32_t>(bytes.size())});
        }
        while (config.UnwantedCrcs.size() < kEntries) {
            config.UnwantedCrcs.push_back({mrv::ShortStr<8>(mrv::CrcText(next())), static_cast<std::int32_t>(next() % 1000000)});
        }
        std::ofstream(root + "/home/MORVANTE.CRC") << "";
        mrv::DriveMap map;
        map.set('C', root);
        mrv::InstallDos(std::make_unique<mrv::DosFileSystem>(std::move(map)));
        config.HomeDir = "C:\\HOME\\";
        config.cfg.RemoveUnwantedCrc = 1;
        mrv::Checker().run.NodeSuffix = "001";
    }
    ~Upload() { fs::remove_all(root); }
};

// The directory walk SearchCRC makes, without looking at the list.
int Walk(const std::string& dir) {
    int files = 0;
    auto entries = mrv::Dos().find_all(dir + "*.*", mrv::attr::kDirectory);
    if (!entries) return 0;
    for (const auto& e : *entries) {
        if (!(e.attr & mrv::attr::kDirectory)) {
            ++files;
        } else if (e.name != "." && e.name != "..") {
            files += Walk(dir + e.name + "\\");
        }
    }
    return files;
}

template <typename F>
double Seconds(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    Upload upload;
    auto& list = mrv::Checker().config.UnwantedCrcs;
    const std::vector<mrv::UnwantedCrc> with_sizes = list;
    std::vector<mrv::UnwantedCrc> other_sizes = list;
    for (auto& e : other_sizes) e.size += 1 << 24;
    std::uint64_t sum = 0;
    int walked = 0;
    const auto search = [&] { mrv::SearchCRC(mrv::Checker().run.upload, "C:\\WORK\\"); };
    const auto crcs_alone = [&] {
        for (const auto& path : upload.dos_paths) sum += mrv::FileCrc(path).value_or(0);
    };
    const auto walk = [&] { walked = Walk("C:\\WORK\\"); };
    search();  // the files into the page cache, the directory listings read once
    crcs_alone();
    std::vector<double> searched, alone, walks, lookups;
    for (int i = 0; i < kPairs; ++i) {
        searched.push_back(Seconds(search));
        alone.push_back(Seconds(crcs_alone));
        walks.push_back(Seconds(walk));
        list = other_sizes;
        lookups.push_back(Seconds(search));
        list = with_sizes;
    }
    const double s = Median(searched), a = Median(alone);
    std::printf("SearchCRC, %d files, %d list entries: %.1f ms (median of %d)\n", walked, kEntries, s * 1e3, kPairs);
    std::printf("FileCrc of the same files alone:     %.1f ms\n", a * 1e3);
    std::printf("ratio SearchCRC / FileCrc alone: %.2f\n", s / a);
    std::printf("of which the directory walk alone:   %.1f ms\n", Median(walks) * 1e3);
    std::printf("walk and list lookup, no CRC:        %.1f ms  (checksum %llu)\n", Median(lookups) * 1e3,
                static_cast<unsigned long long>(sum));
    return 0;
}
