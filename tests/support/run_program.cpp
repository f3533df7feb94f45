/*
 * Starts test programs as child processes tied to the test binary by ForkTied, with standard input
 * on /dev/null. RunProgram catches stdout and stderr together through a pipe and blocks until the
 * child exits. StartProgram sends both to a host file instead and returns the pid, which the
 * caller must later pass to WaitProgram to collect the exit code and reap the child. A child that
 * cannot change to cwd or cannot exec ends with code 127.
 */
#include "tests/support/run_program.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/tied_fork.h"

extern char** environ;

namespace mrv::test {

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const std::string& cwd) {
    ProgramRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return run;  // never leaked into another test child
    const pid_t pid = test::ForkTied();
    if (pid == 0) {
        // Descriptors 1 and 2 both become copies of the pipe's write end. dup2 clears
        // close-on-exec on the copies, so they survive execv, while the originals, closed next,
        // would not.
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        const int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        // Each setenv overrides an inherited variable of the same name, in the child only.
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must close its write end before reading, or read would never see end of file
    // while this process still held it.
    close(out[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) run.output.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal leaves exit_code at -1.
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    return run;
}

int StartProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& cwd,
                 const std::string& output_path) {
    // Everything the child needs is built before the fork.
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        // A variable the caller sets is dropped from the inherited copy and added once below. So
        // with PATH=/bin inherited and env {PATH: /x}, the child sees only PATH=/x. Entries
        // without '=' are kept.
        if (eq != std::string::npos && env.count(entry.substr(0, eq))) continue;
        env_text.push_back(entry);
    }
    for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
    std::vector<char*> envp;
    // envp and argv point into env_text, program and args, all of which live until execve in the
    // child.
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = test::ForkTied();
    if (pid == 0) {
        const int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null_in = open("/dev/null", O_RDONLY);
        if (out < 0 || null_in < 0) _exit(127);
        dup2(null_in, 0);
        dup2(out, 1);
        dup2(out, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // A failed fork gives -1 here, since ForkTied returns what fork returns.
    return pid;
}

int WaitProgram(int pid) {
    int status = 0;
    // Also -1 when waitpid fails, for example for a pid that is not this process's child or that
    // was already reaped.
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace mrv::test
