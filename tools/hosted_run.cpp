#include "tools/hosted_run.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "tools/tool_host.h"

namespace mrv::tools {

namespace {

using Clock = std::chrono::steady_clock;

// The host file a name stands for once every link is followed; empty when
// it is not there.
std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Writes all of text to the end of a file.
void AppendTo(const std::string& path, std::string_view text) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return;
    WriteAll(fd, text);
    close(fd);
}

// Opens the program's redirection files as its start would (an output file
// emptied unless appended to), so that a failure is known before anything
// runs; the errno of the first that fails, else 0.
int PrepareRedirections(const ChildSpec& spec) {
    auto try_open = [](const std::string& path, int flags) {
        const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) return errno;
        close(fd);
        return 0;
    };
    if (!spec.stdin_text && spec.stdin_file) {
        if (const int e = try_open(*spec.stdin_file, O_RDONLY)) return e;
    }
    for (const auto& [file, append] : {std::pair{spec.stdout_file, spec.stdout_append}, std::pair{spec.stderr_file, spec.stderr_append}}) {
        if (!file) continue;
        if (const int e = try_open(*file, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC))) return e;
    }
    return 0;
}

// Tools run as children of this process, each stream going where the
// personality program's own went under the outer spec.
class HostedTools final : public ToolHost {
public:
    HostedTools(const ChildSpec& outer, const std::function<void(std::string_view)>& on_output)
        : outer_(outer), on_output_(on_output), start_(Clock::now()) {}

    int run(std::string_view who, const std::vector<std::string>& argv, const ToolRun& how, std::string* captured,
            Stderr err) override {
        if (ended_) return 128 + ended_->signal;  // the program would have ended with the tool
        ChildSpec c;
        c.host_program = argv[0];
        c.argv = argv;
        c.host_cwd = how.cwd.empty() ? outer_.host_cwd : how.cwd;
        if (how.input_text) c.stdin_text = how.input_text;
        else c.stdin_file = outer_.stdin_file;
        std::string error_text;
        std::function<void(std::string_view)> take = on_output_;
        if (how.silent) {
            c.stdout_file = c.stderr_file = std::string("/dev/null");
        } else if (captured) {
            c.capture_output = true;
            take = [captured](std::string_view bytes) { captured->append(bytes); };
            if (err == Stderr::Ours) {
                c.stderr_file = outer_.stderr_file;
                c.stderr_append = true;
                if (!c.stderr_file) c.stderr_text = &error_text;
            }
        } else {
            c.capture_output = outer_.capture_output;
            c.stdout_file = outer_.stdout_file;
            c.stderr_file = outer_.stderr_file;
            c.stdout_append = c.stderr_append = true;  // emptied at the start of the program
        }
        if (outer_.time_limit_seconds > 0) {
            const auto used = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start_).count();
            c.time_limit_seconds = static_cast<int>(std::max<long long>(1, outer_.time_limit_seconds - used));
        }
        c.keep_going = outer_.keep_going;
        c.watch_interval_ms = outer_.watch_interval_ms;
        const ChildResult r = RunChild(c, take);
        if (!error_text.empty()) write(2, error_text);
        switch (r.kind) {
            case ChildResult::Kind::Exited:
                return r.exit_code;
            case ChildResult::Kind::Signalled:
                return 128 + r.signal;
            case ChildResult::Kind::NotStarted:
            case ChildResult::Kind::RedirectFailed:
                Say(who, argv[0] + " could not start: " + std::strerror(r.host_errno));
                return kToolMissing;
            default:  // the time limit, a cancel or the watch: the program ends with the tool
                ended_ = r;
                return 128 + r.signal;
        }
    }

    void write(int stream, std::string_view text) override {
        const auto& file = stream == 1 ? outer_.stdout_file : outer_.stderr_file;
        if (file) {
            AppendTo(*file, text);
        } else if (outer_.capture_output) {
            on_output_(text);
        } else {
            WriteAll(stream == 1 ? 1 : 2, text);
        }
    }

    std::string own_program() const override { return outer_.host_program; }

    const std::optional<ChildResult>& ended() const { return ended_; }

private:
    const ChildSpec& outer_;
    const std::function<void(std::string_view)>& on_output_;
    Clock::time_point start_;
    std::optional<ChildResult> ended_;
};

// The working directory of this process set for a while, the old one back after.
class InDirectory {
public:
    explicit InDirectory(const std::string& dir) : saved_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (saved_ < 0 || (!dir.empty() && chdir(dir.c_str()) != 0)) error_ = errno;
    }
    ~InDirectory() {
        if (saved_ >= 0) {
            (void)!fchdir(saved_);
            close(saved_);
        }
    }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;
    int error() const { return error_; }

private:
    int saved_;
    int error_ = 0;
};

}  // namespace

const Personality* OwnPersonality(const std::string& host_program, const std::string& tools_dir) {
    const Personality* p = PersonalityNamed(host_program);
    if (!p || tools_dir.empty()) return nullptr;
    const std::string program = RealPath(host_program);
    return !program.empty() && program == RealPath(tools_dir + "/mrvtool") ? p : nullptr;
}

ChildResult RunHere(const Personality& personality, const ChildSpec& spec,
                    const std::function<void(std::string_view)>& on_output) {
    ChildResult r;
    if (const int e = PrepareRedirections(spec)) {
        r.kind = ChildResult::Kind::RedirectFailed;
        r.host_errno = e;
        return r;
    }
    InDirectory here(spec.host_cwd);
    if (here.error()) {
        r.kind = ChildResult::Kind::NotStarted;
        r.host_errno = here.error();
        return r;
    }
    HostedTools tools(spec, on_output);
    const HostedHere hosted(tools);
    const std::vector<std::string> words(spec.argv.begin() + (spec.argv.empty() ? 0 : 1), spec.argv.end());
    int code = 0;
    try {
        code = personality.main(words);
    } catch (...) {
        // The program would have ended on it, abnormally; the checker goes on.
        r.kind = ChildResult::Kind::Signalled;
        r.signal = SIGABRT;
        return r;
    }
    if (tools.ended()) return *tools.ended();
    r.kind = ChildResult::Kind::Exited;
    r.exit_code = code & 0xFF;
    return r;
}

}  // namespace mrv::tools
