/*
 * Builds the area's absolute directory: "FILES" with board "C:\BBS\" gives "C:\BBS\FILES\", and
 * "\DL" on drive D gives "D:\DL\".
 */
#include "checker/bases/area_dir.h"

namespace mrv {

std::string FormAreaDir(std::string_view dir, std::string_view bbs_dir, char current_drive) {
    std::string out(dir);
    const bool has_drive = out.size() >= 2 && out[1] == ':';
    if (!has_drive && (out.empty() || out[0] != '\\')) out = std::string(bbs_dir) + out;
    if (out.empty() || out.back() != '\\') out += '\\';
    if (out[0] == '\\') out = std::string(1, current_drive) + ":" + out;
    return out;
}

}  // namespace mrv
