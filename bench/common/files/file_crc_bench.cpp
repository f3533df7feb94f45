// FileCrc over a 256 MiB file against the same work done plainly: the same
// file read in the same 256 KiB blocks with read(2) and summed with zlib's
// crc32. The ratio of the two is printed at the end; zlib's crc32 on the
// bytes in memory shows what the sum alone costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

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

// The same read loop as FileCrc, on the host file directly.
void BM_Crc32ReadLoop(benchmark::State& state) {
    auto& f = File();
    const std::string path = f.dir + "/BIG.BIN";
    std::vector<unsigned char> block(256 * 1024);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        uLong crc = crc32(0L, Z_NULL, 0);
        ssize_t n;
        while ((n = read(fd, block.data(), block.size())) > 0) crc = crc32(crc, block.data(), static_cast<uInt>(n));
        close(fd);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_Crc32ReadLoop)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto crc = reporter.times.find("BM_FileCrc"), plain = reporter.times.find("BM_Crc32ReadLoop");
    if (crc != reporter.times.end() && plain != reporter.times.end() && plain->second > 0) {
        std::printf("FileCrc / plain read loop with zlib crc32: ratio %.2f\n", crc->second / plain->second);
    }
    benchmark::Shutdown();
    return 0;
}
