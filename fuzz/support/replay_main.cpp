// Runs a fuzz target over stored inputs without libFuzzer: every file named
// on the command line, and every file inside a directory named there. The
// regression cases of each target are replayed this way in the normal test
// suite (and under the sanitizers), whatever compiler builds it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void ReplayFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (!entry.is_regular_file()) continue;
                ReplayFile(entry.path());
                ++replayed;
            }
        } else {
            ReplayFile(arg);
            ++replayed;
        }
    }
    // The empty input and a few short ones always run, so a target with no
    // stored cases is still exercised.
    for (std::size_t size = 0; size < 4; ++size) {
        const std::vector<std::uint8_t> zeros(size, 0);
        LLVMFuzzerTestOneInput(zeros.data(), zeros.size());
    }
    std::printf("replayed %d stored input(s)\n", replayed);
    return 0;
}
