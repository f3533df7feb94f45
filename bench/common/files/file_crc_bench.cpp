// FileCrc against zlib's crc32 on the same bytes in memory, over a 256 MiB
// file. Reading speed for comparison: bench/file_crc_vs_cat.sh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "common/files/file_crc.h"
#include "platform/dos_filesystem.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kFileBytes = 256u << 20;

struct BigFile {
    std::string dir;
    std::vector<unsigned char> bytes;
    BigFile() : bytes(kFileBytes) {
        std::string tmpl = (fs::temp_directory_path() / "mrvcrc.XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        std::uint32_t x = 12345;
        for (auto& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<unsigned char>(x >> 24);
        }
        std::ofstream(dir + "/BIG.BIN", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        mrv::DriveMap map;
        map.set('C', dir);
        mrv::InstallDos(std::make_unique<mrv::DosFileSystem>(std::move(map)));
    }
    ~BigFile() { fs::remove_all(dir); }
};

BigFile& File() {
    static BigFile file;
    return file;
}

void BM_FileCrc(benchmark::State& state) {
    File();
    for (auto _ : state) benchmark::DoNotOptimize(mrv::FileCrc("C:\\BIG.BIN"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_FileCrc)->Unit(benchmark::kMillisecond);

void BM_Crc32InMemory(benchmark::State& state) {
    auto& f = File();
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0L, f.bytes.data(), static_cast<uInt>(f.bytes.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_Crc32InMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
