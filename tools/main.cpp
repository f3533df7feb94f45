// The DOS packers and the virus scanner that MORVANTE's built-in packer table
// names, as one program installed under each of their names (arj, pkzip,
// pkunzip, lha, ice, pkarc, pkxarc, pak, zoo, sqz, hpacka, scan). It acts by
// the name it is started under, takes the command line the checker builds
// from that row, does the job with the Linux tool that reads the format, and
// ends with the exit codes the row expects; 127 when that Linux tool is not
// installed, 126 when no installed tool can do the job.
#include <csignal>
#include <cctype>
#include <string>
#include <vector>

#include "tools/personalities.h"
#include "tools/tool_support.h"

namespace {

struct Personality {
    const char* name;
    int (*main)(const std::vector<std::string>&);
};

constexpr Personality kPersonalities[] = {
    {"arj", mrv::tools::ArjMain},       {"pkzip", mrv::tools::PkzipMain},   {"pkunzip", mrv::tools::PkunzipMain},
    {"lha", mrv::tools::LhaMain},       {"ice", mrv::tools::IceMain},       {"pkarc", mrv::tools::PkarcMain},
    {"pkxarc", mrv::tools::PkxarcMain}, {"pak", mrv::tools::PakMain},       {"zoo", mrv::tools::ZooMain},
    {"sqz", mrv::tools::SqzMain},       {"hpacka", mrv::tools::HpackMain}, {"scan", mrv::tools::ScanMain},
};

// "ARJ.EXE", "/usr/libexec/morvante/arj" -> "arj".
std::string NameOf(const char* argv0) {
    std::string name = argv0;
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    // A tool that stops reading a list on its input must not end us.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string name = NameOf(argc > 0 ? argv[0] : "");
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    for (const auto& p : kPersonalities) {
        if (name == p.name) return p.main(args);
    }
    std::string names;
    for (const auto& p : kPersonalities) names += std::string(names.empty() ? "" : ", ") + p.name;
    mrv::tools::Say("mrvtool", "start me under the name of a DOS tool: " + names);
    return 2;
}
