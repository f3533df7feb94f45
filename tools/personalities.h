#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mrv::tools {

// The DOS tools, each taking the words of its command line (DOS paths
// already host paths) and giving the exit code its packer row expects.
int ArjMain(const std::vector<std::string>& args);
int PkzipMain(const std::vector<std::string>& args);
int PkunzipMain(const std::vector<std::string>& args);
int LhaMain(const std::vector<std::string>& args);
int IceMain(const std::vector<std::string>& args);
int PkarcMain(const std::vector<std::string>& args);
int PkxarcMain(const std::vector<std::string>& args);
int PakMain(const std::vector<std::string>& args);
int ZooMain(const std::vector<std::string>& args);
int SqzMain(const std::vector<std::string>& args);
int HpackMain(const std::vector<std::string>& args);
int ScanMain(const std::vector<std::string>& args);

// A personality by the name it is started under.
using PersonalityMain = int (*)(const std::vector<std::string>&);
struct Personality {
    const char* name;  // "arj", "pkzip" ...
    PersonalityMain main;
};

// The one of that name: "ARJ.EXE", "/usr/libexec/morvante/arj" and "arj"
// all name ARJ; nothing for another name.
const Personality* PersonalityNamed(std::string_view name_or_path);

// Their names, "arj, pkzip, ...".
std::string PersonalityNames();

}  // namespace mrv::tools
