// ARJ.EXE over Debian's arj, which speaks the DOS syntax and exit codes
// itself. What differs on Linux: "*.*" there matches only names with a dot
// (so everything is "*"), option parsing is ended before the archive, a
// delete list is matched in any case and handed over with the exact member
// names, members are checked before anything is unpacked, and a
// multiple-volume archive is read across all its volumes.
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "formats/arj_headers.h"
#include "tools/personalities.h"
#include "tools/tool_support.h"
#include "tools/volumes.h"

namespace mrv::tools {

namespace {

constexpr char kWho[] = "ARJ";
constexpr int kFatal = 2, kCrcError = 3, kUserError = 7;

// The switches of the command line for arj: ARJ_SW ignored, no queries, the
// row's own switches; "-Z<file>" (a comment file) spelled as arj wants it.
// A switch given twice turns itself off again, so "-y" comes only when the
// row has none ("-yi").
std::vector<std::string> Switches(const Words& w) {
    std::vector<std::string> out{"-+"};
    const bool has_yes = std::any_of(w.switches.begin(), w.switches.end(),
                                     [](const std::string& s) { return s.size() > 1 && (s[1] == 'y' || s[1] == 'Y'); });
    if (!has_yes) out.push_back("-y");
    for (const auto& s : w.switches) {
        if (s.size() > 2 && (s[1] == 'Z' || s[1] == 'z')) out.push_back("-z" + s.substr(2));
        else out.push_back(s);
    }
    return out;
}

// A temp list file of exact member names for "arj d ... !list".
std::optional<std::string> WriteList(const std::vector<std::string>& names) {
    char path[] = "/tmp/mrv-arj-list.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return std::nullopt;
    std::string text;
    for (const auto& n : names) text += n + "\n";
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!ok) {
        unlink(path);
        return std::nullopt;
    }
    return std::string(path);
}

}  // namespace

int ArjMain(const std::vector<std::string>& args) {
    const Words w = SplitWords(args, CommandWord::First, SwitchesAfterArchive::Allowed);
    if (w.command.empty() || w.archive.empty()) {
        Say(kWho, "usage: ARJ <command> [switches] <archive> [names]");
        return kUserError;
    }
    const auto arj = FindTool(kWho, "arj", "arj");
    if (!arj) return kToolMissing;
    std::vector<std::string> argv{*arj, w.command};
    for (const auto& s : Switches(w)) argv.push_back(s);

    const char c = w.command.size() == 1 ? w.command[0] : '?';
    if (c == 'T' || c == 'E' || c == 'X' || c == 'L' || c == 'V') {
        // Every volume must be there; then arj reads across them.
        const VolumeSet set = ArjVolumes(w.archive);
        if (!set.missing.empty()) {
            Say(kWho, "volume " + BaseOf(set.missing) + " is missing; the archive cannot be read whole");
            return kNotPossible;
        }
        if (!set.damaged.empty()) {
            Say(kWho, "the archive is damaged: " + set.damaged);
            return kCrcError;
        }
        if (set.volumes.size() > 1) argv.push_back("-v");
        if (c == 'E' || c == 'X') {
            if (!MeansEverything(w.names)) {
                Say(kWho, "only whole archives are unpacked here");
                return kNotPossible;
            }
            for (const auto& v : set.volumes) {
                if (!MembersAreSafe(kWho, v, ReadArjHeaders)) return kCrcError;
            }
        }
        argv.insert(argv.end(), {"--", w.archive});
        return RunTool(kWho, argv);
    }
    if (c == 'A') {
        argv.insert(argv.end(), {"--", w.archive});
        for (const auto& n : w.names) argv.push_back(n == "*.*" ? "*" : n);
        if (w.names.empty()) argv.push_back("*");
        return RunTool(kWho, argv);
    }
    if (c == 'D') {
        auto file = MappedFile::Open(w.archive);
        if (!file) {
            Say(kWho, "cannot read " + w.archive);
            return kFatal;
        }
        const Listing listing = ReadArjHeaders(file->bytes());
        if (!listing.ok()) {
            Say(kWho, "the archive is damaged: " + listing.error);
            return kCrcError;
        }
        const auto members = MembersToDelete(listing, w.names, '!');
        if (members.empty()) return 0;  // nothing of it in the archive
        // arj takes wildcards even in a list: such a name would take others along.
        for (const auto& m : members) {
            if (m.find_first_of("*?[") != std::string::npos) {
                Say(kWho, "member \"" + m + "\" cannot be named to arj exactly; nothing deleted");
                return kFatal;
            }
        }
        const auto list = WriteList(members);
        if (!list) {
            Say(kWho, "cannot write the list of members to delete");
            return kFatal;
        }
        argv.insert(argv.end(), {"--", w.archive, "!" + *list});
        const int code = RunTool(kWho, argv);
        unlink(list->c_str());
        return code;
    }
    if (c == 'C') {
        argv.insert(argv.end(), {"--", w.archive});
        return RunTool(kWho, argv);
    }
    Say(kWho, "command " + w.command + " is not supported here");
    return kNotPossible;
}

}  // namespace mrv::tools
