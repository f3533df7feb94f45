#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// A DOS command tail as a Linux child's arguments: split on blanks and tabs
// (no shell, no quotes), and every DOS path inside a word - the part of the
// word from a drive letter with colon, or from a backslash, on - turned into
// its host path ("-ZC:\BBS\LOGO.TXT" -> "-Z/srv/bbs/LOGO.TXT"). A wildcard
// in the path's last part passes unchanged ("C:\WORK\*.*" -> "/srv/c/WORK/*.*"),
// as DOS programs expand their own. Words that hold no DOS path, or one with
// no host place (an unmapped drive), stay as they are.
std::vector<std::string> SplitCommandTail(std::string_view tail);
std::string HostWord(std::string_view word);

}  // namespace mrv
