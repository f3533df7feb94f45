/*
 * Turns the name this program was started under into one entry of a fixed table of twelve
 * personalities, and joins the table's names for the usage message.
 */
#include "tools/personalities.h"

#include <cctype>

namespace mrv::tools {

namespace {

constexpr Personality kPersonalities[] = {
    {"arj", ArjMain},       {"pkzip", PkzipMain}, {"pkunzip", PkunzipMain}, {"lha", LhaMain},
    {"ice", IceMain},       {"pkarc", PkarcMain}, {"pkxarc", PkxarcMain},   {"pak", PakMain},
    {"zoo", ZooMain},       {"sqz", SqzMain},     {"hpacka", HpackMain},    {"scan", ScanMain},
};

}  // namespace

const Personality* PersonalityNamed(std::string_view name_or_path) {
    if (const auto slash = name_or_path.rfind('/'); slash != std::string_view::npos) name_or_path.remove_prefix(slash + 1);
    // The name is cut at its first dot and lower-cased, so "/usr/x/ARJ.EXE" becomes "arj"; a name
    // that begins with a dot becomes empty and matches nothing.
    std::string name(name_or_path.substr(0, name_or_path.find('.')));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& p : kPersonalities) {
        if (name == p.name) return &p;
    }
    return nullptr;
}

std::string PersonalityNames() {
    std::string names;
    // A comma goes before every name but the first.
    for (const auto& p : kPersonalities) names += std::string(names.empty() ? "" : ", ") + p.name;
    return names;
}

}  // namespace mrv::tools
