/*
 * Lists what a name stands for in the checker's DOS view. A host path is first converted to its
 * DOS name, the name is made absolute with wildcards allowed, and every match except volume labels
 * is found. Each entry is formatted as one line prefixed with its directory. Any failed step
 * returns a single line starting with "! " that carries the error's description.
 */
#include "checker/dos_listing.h"

#include <cstdio>

#include "common/dos_datetime.h"
#include "common/dos_path_text.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// A read-only file with the archive bit set gives "R--A".
std::string AttrLetters(std::uint8_t a) {
    std::string s = "----";
    if (a & attr::kReadOnly) s[0] = 'R';
    if (a & attr::kHidden) s[1] = 'H';
    if (a & attr::kSystem) s[2] = 'S';
    if (a & attr::kArchive) s[3] = 'A';
    return s;
}

std::string EntryLine(const std::string& dir, const DosDirEntry& e) {
    const DosDateTime dt = UnpackDosDateTime(e.time);
    char buf[64];
    // A directory shows <DIR> right-aligned in the ten columns where a file shows its size.
    if (e.attr & attr::kDirectory) {
        std::snprintf(buf, sizeof buf, "%10s", "<DIR>");
    } else {
        std::snprintf(buf, sizeof buf, "%10lu", static_cast<unsigned long>(e.size));
    }
    char when[40];
    // The date is written as day.month.year with a four-digit year.
    std::snprintf(when, sizeof when, "%02d.%02d.%04d %02d:%02d", dt.day, dt.month, dt.year, dt.hour, dt.minute);
    char name[16];
    // Names are padded to 12 columns. The 16-byte buffer cuts anything longer than 15 characters.
    std::snprintf(name, sizeof name, "%-12s", e.name.c_str());
    return dir + name + buf + "  " + when + "  " + AttrLetters(e.attr);
}

}  // namespace

std::vector<std::string> ListDosView(std::string_view name) {
    std::string dos_name(name);
    // A name with a slash and no drive or backslash is a host path.
    const bool host_path = name.find('/') != std::string_view::npos && name.find('\\') == std::string_view::npos &&
                           !(name.size() >= 2 && name[1] == ':');
    if (host_path) {
        auto converted = Dos().dos_path_of_host(name);
        if (!converted) return {"! " + std::string(name) + ": no DOS name (" + std::string(describe(converted.error())) + ")"};
        dos_name = *converted;
    }
    auto abs = Dos().absolute(dos_name, Wildcards::Allowed);
    if (!abs) return {"! " + dos_name + ": " + std::string(describe(abs.error()))};
    auto found = Dos().find_all(abs->text(), attr::kAnyFile & ~attr::kVolume);
    if (!found) return {"! " + abs->text() + ": " + std::string(describe(found.error()))};
    // The directory comes from the absolute pattern, so every line starts with the full directory
    // before the entry's name.
    const std::string dir = SplitDosPath(abs->text()).dir;
    std::vector<std::string> lines;
    for (const auto& e : *found) lines.push_back(EntryLine(dir, e));
    return lines;
}

}  // namespace mrv
