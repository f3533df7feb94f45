// LHA.EXE and ICE.EXE: lhasa tests and unpacks LHarc and LHA archives (ICE
// archives are LHarc -lh1- archives); jlha creates LHA archives. Nothing
// here writes -lh1- any more, so ICE archives are only read.
#include "tools/personalities.h"
#include "tools/tool_support.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace mrv::tools {

namespace {

constexpr int kBad = 2, kDiskFull = 1;

std::string Cwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

int Code(int code, const std::string& archive) {
    if (code == 0 || code == kToolMissing) return code;
    return DiskIsFull(archive) ? kDiskFull : kBad;
}

int LzhFamily(const char* who, const std::vector<std::string>& args, bool can_create) {
    const Words w = SplitWords(args, CommandWord::First, SwitchesAfterArchive::AreNames);
    if (w.command.empty() || w.archive.empty()) {
        Say(who, "usage: <command> [switches] <archive> [names]");
        return kBad;
    }
    const std::string archive = Operand(w.archive);
    if (w.command == "T" || w.command == "E" || w.command == "X") {
        const auto lhasa = FindTool(who, "lhasa", "lhasa");
        if (!lhasa) return kToolMissing;
        if (w.command == "T") {
            // The headers whole, the closing zero byte there (lhasa reads the
            // members a cut archive still has without complaint), every CRC right.
            auto file = MappedFile::Open(w.archive);
            if (!file) return kBad;
            const Listing listing = ReadLzhHeaders(file->bytes());
            if (!listing.ok()) {
                Say(who, "the archive is damaged: " + listing.error);
                return kBad;
            }
            return Code(RunTool(who, {*lhasa, "tq", archive}), w.archive);
        }
        if (!MeansEverything(w.names)) {
            Say(who, "only whole archives are unpacked here");
            return kNotPossible;
        }
        if (!MembersAreSafe(who, w.archive, ReadLzhHeaders)) return kBad;
        return Code(RunTool(who, {*lhasa, w.command == "E" ? "xfiq2" : "xfq2", archive}), w.archive);
    }
    if (!can_create || (w.command != "A" && w.command != "D")) {
        Say(who, can_create ? "command " + w.command + " is not supported here"
                            : "no installed tool creates or changes these archives (LHarc -lh1-)");
        return kNotPossible;
    }
    const auto jlha = FindTool(who, "jlha", "jlha-utils");
    if (!jlha) return kToolMissing;
    std::vector<std::string> argv{*jlha, w.command == "A" ? "aq" : "dq", archive};
    if (w.command == "A") {
        const bool recurse = std::any_of(w.switches.begin(), w.switches.end(),
                                         [](const std::string& s) { return s.find_first_of("rR") != std::string::npos; });
        const std::vector<std::string> names = MeansEverything(w.names) ? FilesIn(".", recurse ? Subdirs::Too : Subdirs::No) : w.names;
        if (names.empty()) return 0;
        // LHA keeps a file's directory only when told to (-x); jlha stores
        // the name as it is given. A file named with its directory (the
        // sysop's insert file, say) is added from that directory under its
        // name alone, so no host path lands in the archive.
        const bool keep_dirs = std::any_of(w.switches.begin(), w.switches.end(),
                                           [](const std::string& s) { return s.find_first_of("xX") != std::string::npos; });
        if (!keep_dirs && std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.find('/') != std::string::npos; })) {
            const std::string whole = archive.front() == '/' ? archive : Cwd() + "/" + archive;
            for (const auto& n : names) {
                const auto slash = n.rfind('/');
                ToolRun from;
                if (slash != std::string::npos) from.cwd = slash == 0 ? "/" : n.substr(0, slash);
                const std::string name = slash == std::string::npos ? n : n.substr(slash + 1);
                if (const int code = RunTool(who, {*jlha, "aq", whole, name}, from); code != 0) return Code(code, w.archive);
            }
            return 0;
        }
        // jlha takes every word behind the archive for a file ("-T" too);
        // "./-T" would be stored with its "./".
        argv.insert(argv.end(), names.begin(), names.end());
    } else {
        auto file = MappedFile::Open(w.archive);
        if (!file) return kBad;
        const Listing listing = ReadLzhHeaders(file->bytes());
        if (!listing.ok()) {
            Say(who, "the archive is damaged: " + listing.error);
            return kBad;
        }
        const auto members = MembersToDelete(listing, w.names, '@');
        if (members.empty()) return 0;
        argv.insert(argv.end(), members.begin(), members.end());  // exactly as stored
    }
    return Code(RunTool(who, argv), w.archive);
}

}  // namespace

int LhaMain(const std::vector<std::string>& args) { return LzhFamily("LHA", args, true); }
int IceMain(const std::vector<std::string>& args) { return LzhFamily("ICE", args, false); }

}  // namespace mrv::tools
