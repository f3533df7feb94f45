// The DOS packers and the virus scanner that MORVANTE's built-in packer table
// names, as one program installed under each of their names (arj, pkzip,
// pkunzip, lha, ice, pkarc, pkxarc, pak, zoo, sqz, hpacka, scan). It acts by
// the name it is started under, takes the command line the checker builds
// from that row, does the job with the Linux tool that reads the format, and
// ends with the exit codes the row expects; 127 when that Linux tool is not
// installed, 126 when no installed tool can do the job.
#include <csignal>
#include <string>
#include <vector>

#include "tools/personalities.h"
#include "tools/tool_support.h"

int main(int argc, char** argv) {
    // A tool that stops reading a list on its input must not end us.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto* p = mrv::tools::PersonalityNamed(argc > 0 ? argv[0] : "")) return p->main(args);
    mrv::tools::Say("mrvtool", "start me under the name of a DOS tool: " + mrv::tools::PersonalityNames());
    return 2;
}
