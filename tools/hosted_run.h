#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/child_process.h"
#include "tools/personalities.h"

namespace mrv::tools {

// The personality a host program is, when it is one of ours: the program
// file is the personality program in tools_dir, under any of its names.
// Nothing for any other program.
const Personality* OwnPersonality(const std::string& host_program, const std::string& tools_dir);

// Runs a personality inside this process as its program would run under
// spec (argv[1..] its words): in spec's directory, with spec's
// redirections, its own lines and its tools' output going where the
// program's would, each tool under the time left of spec's limit and under
// spec's watch. So a tool step costs one process, the Linux tool's. The end
// is the personality's exit code, or the end of a tool that the time limit,
// a cancel or the watch ended (which ended the program with it before).
ChildResult RunHere(const Personality& personality, const ChildSpec& spec,
                    const std::function<void(std::string_view)>& on_output);

}  // namespace mrv::tools
