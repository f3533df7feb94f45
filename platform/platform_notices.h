#pragma once

#include <string>
#include <vector>

namespace mrv {

// Things the DOS layer has to tell the sysop once (a file system without
// extended attributes, say). They wait here until the log takes them.
void AddPlatformNotice(std::string text);
std::vector<std::string> TakePlatformNotices();

}  // namespace mrv
