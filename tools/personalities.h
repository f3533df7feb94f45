#pragma once

#include <string>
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

}  // namespace mrv::tools
