#pragma once

// What the base-mode benchmarks share: the temporary directory of their
// boards, one timed run of a program with its output thrown away, and the
// median of a series.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mrv::bench {

// A new directory below the system's temporary directory, removed with all
// it holds at the end, unless MRV_BENCH_KEEP is set (for a closer look).
class BoardRoot {
public:
    explicit BoardRoot(const std::string& prefix) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) return;
        path_ = tmpl;
        keep_ = std::getenv("MRV_BENCH_KEEP") != nullptr;
        if (keep_) std::printf("Boards kept in %s\n", path_.c_str());
    }
    ~BoardRoot() {
        if (!path_.empty() && !keep_) std::filesystem::remove_all(path_);
    }
    BoardRoot(const BoardRoot&) = delete;
    BoardRoot& operator=(const BoardRoot&) = delete;

    // Empty when the directory could not be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool keep_ = false;
};

// The time of one run: wall clock, and the processor time the child used
// (user and system), which a busy machine disturbs less; its largest
// resident set (as /usr/bin/time -v reports it) and its exit code.
struct RunTime {
    double wall_ms = 0;
    double cpu_ms = 0;
    long max_rss_kib = 0;
    int exit_code = -1;
};

// Runs a program with the extra environment, output thrown away.
inline RunTime TimedRun(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return {std::chrono::duration<double, std::milli>(end - start).count(), ms(usage.ru_utime) + ms(usage.ru_stime),
            usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace mrv::bench
