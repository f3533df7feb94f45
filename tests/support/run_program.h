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

}  // namespace mrv::test
