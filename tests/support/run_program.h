#pragma once

#include <map>
#include <string>
#include <vector>

namespace mrv::test {

struct ProgramRun {
    int exit_code = -1;  // -1 when it did not exit normally
    std::string output;  // stdout and stderr together
};

// Runs a program with arguments and extra environment variables, without a
// terminal, and waits for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const std::string& cwd = "");

// Starts a program as RunProgram does but returns at once: its output goes
// to the host file output_path. Safe to call from several threads (nothing
// but system calls between fork and exec). -1 when it could not start.
int StartProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& cwd,
                 const std::string& output_path);
// Waits for a started program: its exit code, or -1 when it did not exit
// normally (a signal ended it).
int WaitProgram(int pid);

}  // namespace mrv::test
