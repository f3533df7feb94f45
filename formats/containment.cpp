#include <algorithm>
#include <array>
#include <string_view>

#include "base/string_helpers.h"
#include "formats/archive_listing.h"

namespace mrv::formats {

namespace {

// DOS device names: a file of such a name is the device to every DOS
// program that opens it, whatever its extension.
constexpr std::array<std::string_view, 8> kDevices = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONFIG$", "KEYBD$", "SCREEN$"};

bool IsDeviceName(std::string_view part) {
    std::string base = UpperCase(part.substr(0, part.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    if (std::find(kDevices.begin(), kDevices.end(), base) != kDevices.end()) return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' && base[3] <= '9';
}

std::optional<std::string> NameProblem(const std::string& name) {
    if (name.empty()) return "has no name";
    if (name.find('\0') != std::string::npos) return "has a zero byte in its name";
    if (name.front() == '/' || name.front() == '\\') return "has an absolute name";
    if (name.size() >= 2 && name[1] == ':') return "names a drive";
    // Every part of the path, with either separator.
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part == "..") return "steps out of its directory";
        if (part.find(':') != std::string_view::npos) return "names a drive or stream";
        if (!part.empty() && part != "." && IsDeviceName(part)) return "is named like a DOS device";
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ContainmentProblem(const Member& member) {
    if (member.is_link) return "is a link or special file";
    if (auto problem = NameProblem(member.name)) return problem;
    // The name unzip writes in place of the stored one must be as harmless.
    if (!member.unicode_name.empty()) {
        if (auto problem = NameProblem(member.unicode_name)) return "under its Unicode name " + *problem;
    }
    return std::nullopt;
}

}  // namespace mrv::formats
