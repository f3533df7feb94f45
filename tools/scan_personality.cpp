// SCAN.EXE over ClamAV: through a running daemon where one is configured and
// answers (its signatures stay loaded), else with clamscan. 0 clean, 1 a
// virus, 2 memory low, 3 any other trouble: a scanner that cannot scan, a
// file it could not read, or a limit of the scanner reached (too deep, too
// big, too many files), which is never taken for clean.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tools/clamd_client.h"
#include "tools/personalities.h"
#include "tools/tool_host.h"
#include "tools/tool_support.h"

namespace mrv::tools {

namespace {

constexpr char kWho[] = "SCAN";
constexpr int kClean = 0, kVirus = 1, kMemoryLow = 2, kError = 3;
constexpr std::string_view kLimits = "Heuristics.Limits.Exceeded";
constexpr std::string_view kNoSignatures = "the virus scanner has no signatures (run freshclam)";

struct Findings {
    bool virus = false;
    bool trouble = false;  // an error, or a limit reached
    void take_found(std::string_view signature) {
        if (signature.starts_with(kLimits)) trouble = true;
        else virus = true;
    }
    int code() const { return virus ? kVirus : trouble ? kError : kClean; }
};

void Print(const std::string& line) {
    CurrentHost().write(1, line + "\n");
}

// The signature in "<path>: <signature> FOUND" (the path may hold ": ").
std::optional<std::string> FoundSignature(std::string_view line) {
    constexpr std::string_view kFound = " FOUND";
    if (!line.ends_with(kFound)) return std::nullopt;
    line.remove_suffix(kFound.size());
    const auto colon = line.rfind(": ");
    return std::string(colon == std::string_view::npos ? line : line.substr(colon + 2));
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

// Every regular file below the targets; links are not followed.
std::vector<std::string> FilesBelow(const std::vector<std::string>& targets) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const auto& t : targets) {
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(t, ec))) {
            files.push_back(t);
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(t, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path().string());
        }
        if (ec) {
            Say(kWho, "cannot read " + t + ": " + ec.message());
            files.push_back(t);  // opening it fails below: an error, not clean
        }
    }
    return files;
}

int ScanWithDaemon(const ClamdAddress& daemon, const std::vector<std::string>& targets) {
    Findings f;
    for (const auto& path : FilesBelow(targets)) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            Say(kWho, "cannot open " + path);
            f.trouble = true;
            continue;
        }
        const auto answer = ClamdScanFile(daemon, fd);
        close(fd);
        if (!answer) {
            const auto ms = ClamdTimeout().count();
            Say(kWho, "the ClamAV daemon did not answer within " +
                          (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
            return kError;
        }
        if (auto signature = FoundSignature(*answer)) {
            Print(path + ": " + *signature + " FOUND");
            f.take_found(*signature);
        } else if (!answer->ends_with(": OK")) {
            Say(kWho, "ClamAV daemon: " + path + ": " + *answer);
            f.trouble = true;
        }
    }
    return f.code();
}

int ScanWithClamscan(const std::vector<std::string>& targets, const std::string& database) {
    const auto clamscan = FindTool(kWho, "clamscan", "clamav");
    if (!clamscan) return kToolMissing;
    std::vector<std::string> argv{*clamscan, "--no-summary", "--infected", "--recursive", "--alert-exceeds-max=yes"};
    if (!database.empty()) argv.push_back("--database=" + database);
    argv.insert(argv.end(), targets.begin(), targets.end());
    std::string output;
    const int code = RunToolCaptured(kWho, argv, output, Stderr::Captured);
    CurrentHost().write(1, output);
    Findings f;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (auto signature = FoundSignature(std::string_view(output).substr(start, end - start))) f.take_found(*signature);
        start = end + 1;
    }
    if (code == 0 && !f.virus && !f.trouble) return kClean;
    if (code == 1) return f.virus ? kVirus : kError;  // a limit alone is no virus
    if (code == kToolMissing) return kToolMissing;
    if (output.find("No supported database files found") != std::string::npos) {
        Print(std::string(kWho) + ": " + std::string(kNoSignatures));  // the checker names the cause by this line
        return kError;
    }
    if (output.find("allocate memory") != std::string::npos) return kMemoryLow;
    return kError;
}

}  // namespace

int ScanMain(const std::vector<std::string>& args) {
    std::vector<std::string> targets;
    const char* env_db = std::getenv("MRV_CLAMAV_DB");
    std::string database = env_db ? env_db : "";
    for (const auto& arg : args) {
        struct stat st {};
        const std::string base = BaseOf(arg);
        if (arg.size() > 4 && (arg.compare(0, 4, "/DB=") == 0 || arg.compare(0, 4, "/db=") == 0)) {
            database = arg.substr(4);
        } else if (lstat(arg.c_str(), &st) == 0) {
            targets.push_back(Absolute(arg));
        } else if ((base == "*.*" || base == "*") && stat(DirOf(arg).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            targets.push_back(Absolute(DirOf(arg)));  // everything below that directory
        } else if (IsSwitch(arg)) {
            // A DOS scanner's switch (/NOMEM, /SUB ...): a directory is always
            // scanned with everything below it.
        } else {
            Say(kWho, arg + ": no such file or directory");
            return kError;
        }
    }
    if (targets.empty()) {
        Say(kWho, "nothing to scan");
        return kError;
    }
    // A database named for this scan is clamscan's; otherwise a daemon that
    // answers takes the scan.
    if (database.empty()) {
        if (const auto daemon = ConfiguredClamd()) {
            if (const int probe = ConnectClamd(*daemon); probe >= 0) {
                close(probe);
                return ScanWithDaemon(*daemon, targets);
            }
        }
    }
    return ScanWithClamscan(targets, database);
}

}  // namespace mrv::tools
