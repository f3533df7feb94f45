// PKARC.COM, PKXARC.COM and PAK.EXE. nomarch tests and unpacks ARC and PAK
// archives (it reads the squeezed members that arc and unar fail on); PAK's
// own methods (crushed, distilled), which nomarch lacks, are read by unar
// after lsar has confirmed it sees the same archive. arc creates ARC archives;
// nothing here creates PAK archives.
#include <algorithm>

#include "tools/personalities.h"
#include "tools/tool_support.h"
#include "tools/unar_reader.h"

namespace mrv::tools {

namespace {

constexpr int kArcBad = 3, kArcDiskFull = 2, kPakBad = 2;
constexpr int kLastNomarchMethod = 9;  // squashed; PAK's crushed (10) and distilled (11) follow

// Tests or unpacks an ARC or PAK archive.
int ReadArcFamily(const char* who, const std::string& archive, bool test, int bad) {
    auto file = MappedFile::Open(archive);
    if (!file) {
        Say(who, "cannot read " + archive);
        return bad;
    }
    const Listing listing = ReadArcHeaders(file->bytes());
    if (!ListingIsSafe(who, listing)) return bad;
    const bool pak_methods = std::any_of(listing.members.begin(), listing.members.end(),
                                         [](const Member& m) { return m.method > kLastNomarchMethod; });
    if (pak_methods) {
        return UnarRead(who, archive, listing, {"ARC", "PAK", "ARC/PAK"}, test ? UnarJob::Test : UnarJob::UnpackFlat, bad);
    }
    const auto nomarch = FindTool(who, "nomarch", "nomarch");
    if (!nomarch) return kToolMissing;
    std::vector<std::string> argv{*nomarch, test ? "-t" : "-U", "--", archive};
    const int code = RunTool(who, argv);
    return code == 0 || code == kToolMissing ? code : bad;
}

int ArcCode(int code, const std::string& archive) {
    if (code == 0 || code == kToolMissing) return code;
    return DiskIsFull(archive) ? kArcDiskFull : kArcBad;
}

}  // namespace

int PkxarcMain(const std::vector<std::string>& args) {
    const Words w = SplitWords(args, CommandWord::None, SwitchesAfterArchive::AreNames);
    if (w.archive.empty()) {
        Say("PKXARC", "usage: PKXARC [/t] [/r] <archive> [*.*]");
        return kArcBad;
    }
    const bool test = w.has_switch("/t") || w.has_switch("-t");
    if (!test && !MeansEverything(w.names)) {
        Say("PKXARC", "only whole archives are unpacked here");
        return kNotPossible;
    }
    return ReadArcFamily("PKXARC", w.archive, test, kArcBad);
}

int PkarcMain(const std::vector<std::string>& args) {
    const Words w = SplitWords(args, CommandWord::First, SwitchesAfterArchive::AreNames);
    if (w.archive.empty() || (w.command != "A" && w.command != "D")) {
        Say("PKARC", "usage: PKARC a|d <archive> [names]");
        return kArcBad;
    }
    const auto arc = FindTool("PKARC", "arc", "arc");
    if (!arc) return kToolMissing;
    std::vector<std::string> argv{*arc, w.command == "A" ? "a" : "d", Operand(w.archive)};
    if (w.command == "A") {
        // ARC keeps no directories: the files of this directory.
        const std::vector<std::string> names = MeansEverything(w.names) ? FilesIn(".") : w.names;
        if (names.empty()) return 0;
        for (const auto& n : names) argv.push_back(Operand(n));
    } else {
        auto file = MappedFile::Open(w.archive);
        if (!file) return kArcBad;
        const Listing listing = ReadArcHeaders(file->bytes());
        if (!listing.ok()) {
            Say("PKARC", "the archive is damaged: " + listing.error);
            return kArcBad;
        }
        const auto members = MembersToDelete(listing, w.names, '@');
        if (members.empty()) return 0;
        for (const auto& m : members) argv.push_back(Operand(m));
    }
    return ArcCode(RunTool("PKARC", argv), w.archive);
}

int PakMain(const std::vector<std::string>& args) {
    const Words w = SplitWords(args, CommandWord::First, SwitchesAfterArchive::AreNames);
    if (w.archive.empty()) {
        Say("PAK", "usage: PAK T|E <archive> [*.*]");
        return kPakBad;
    }
    if (w.command == "T") return ReadArcFamily("PAK", w.archive, true, kPakBad);
    if (w.command == "E" || w.command == "X") {
        if (!MeansEverything(w.names)) {
            Say("PAK", "only whole archives are unpacked here");
            return kNotPossible;
        }
        return ReadArcFamily("PAK", w.archive, false, kPakBad);
    }
    Say("PAK", "no installed tool creates or changes PAK archives");
    return kNotPossible;
}

}  // namespace mrv::tools
