// PKZIP.EXE and PKUNZIP.EXE over Info-ZIP zip and unzip. Names never reach
// zip's options: they go to zip on standard input, with wildcards off, each
// as "./name" (zip takes a bare "-" for its own standard input, in a list
// and in its own walk of "." alike, and would store an empty device).
#include <algorithm>
#include <unistd.h>

#include "tools/personalities.h"
#include "tools/tool_support.h"

namespace mrv::tools {

namespace {

constexpr char kZip[] = "PKZIP", kUnzip[] = "PKUNZIP";
constexpr int kBad = 3, kDiskFull = 50;
constexpr int kUnzipWarning = 1, kUnzipDiskFull = 50, kZipNothingToDo = 12;

std::string Cwd() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

int UnzipCode(int code) {
    if (code == 0 || code == kUnzipWarning) return 0;
    if (code == kToolMissing) return kToolMissing;
    return code == kUnzipDiskFull ? kDiskFull : kBad;
}

int ZipCode(int code, const std::string& archive) {
    if (code == 0 || code == kZipNothingToDo) return 0;
    if (code == kToolMissing) return kToolMissing;
    return DiskIsFull(archive) ? kDiskFull : kBad;
}

// The names, one a line, for zip -@: files as "./name", members as they are
// stored; nothing when a name cannot be written so.
enum class Names { Files, Members };
std::optional<std::string> NameLines(const std::vector<std::string>& names, Names kind) {
    std::string text;
    for (const auto& n : names) {
        if (n.find('\n') != std::string::npos) {
            Say(kZip, "a name holds a line break and cannot be given to zip");
            return std::nullopt;
        }
        text += (kind == Names::Members || n.front() == '/' ? n : "./" + n) + "\n";
    }
    return text;
}

bool HasLetter(const Words& w, char letter) {
    return std::any_of(w.switches.begin(), w.switches.end(), [&](const std::string& s) {
        return s.size() > 1 && s[0] == '-' && s.find_first_of(std::string{letter, static_cast<char>(letter - 'a' + 'A')}, 1) != std::string::npos;
    });
}

}  // namespace

int PkunzipMain(const std::vector<std::string>& args) {
    const Words w = SplitWords(args, CommandWord::None, SwitchesAfterArchive::AreNames);
    if (w.archive.empty()) {
        Say(kUnzip, "usage: PKUNZIP [-t] [-d] <archive> [*.*]");
        return kBad;
    }
    const auto unzip = FindTool(kUnzip, "unzip", "unzip");
    if (!unzip) return kToolMissing;
    // An empty password: a protected archive fails instead of asking.
    std::vector<std::string> argv{*unzip, "-P", ""};
    if (w.has_switch("-t")) {
        argv.insert(argv.end(), {"-tqq", Operand(w.archive)});
        return UnzipCode(RunTool(kUnzip, argv));
    }
    if (!MeansEverything(w.names)) {
        Say(kUnzip, "only whole archives are unpacked here");
        return kNotPossible;
    }
    if (!MembersAreSafe(kUnzip, w.archive, ReadZipDirectory)) return kBad;
    argv.insert(argv.end(), {"-qq", "-o"});
    if (!w.has_switch("-d")) argv.push_back("-j");  // PKUNZIP -d keeps the directories
    argv.insert(argv.end(), {Operand(w.archive), "-d", Cwd()});
    return UnzipCode(RunTool(kUnzip, argv));
}

int PkzipMain(const std::vector<std::string>& args) {
    const Words w = SplitWords(args, CommandWord::None, SwitchesAfterArchive::AreNames);
    if (w.archive.empty()) {
        Say(kZip, "usage: PKZIP [-rp] [-d] [-z] <archive> [names]");
        return kBad;
    }
    const auto zip = FindTool(kZip, "zip", "zip");
    if (!zip) return kToolMissing;
    const std::string archive = Operand(w.archive);
    if (w.has_switch("-z")) {  // the comment comes on standard input
        return ZipCode(RunTool(kZip, {*zip, "-q", "-z", archive}), w.archive);
    }
    if (w.has_switch("-d")) {
        auto file = MappedFile::Open(w.archive);
        if (!file) {
            Say(kZip, "cannot read " + w.archive);
            return kBad;
        }
        const Listing listing = ReadZipDirectory(file->bytes());
        if (!listing.ok()) {
            Say(kZip, "the archive is damaged: " + listing.error);
            return kBad;
        }
        const auto members = MembersToDelete(listing, w.names, '@');
        if (members.empty()) return 0;
        const auto lines = NameLines(members, Names::Members);
        if (!lines) return kBad;
        return ZipCode(RunTool(kZip, {*zip, "-q", "-nw", "-d", archive, "-@"}, ToolRun::WithInput(*lines)), w.archive);
    }
    const bool recurse = HasLetter(w, 'r'), paths = HasLetter(w, 'p');
    std::vector<std::string> argv{*zip, "-q"};
    if (recurse) argv.push_back("-r");
    if (!paths) argv.push_back("-j");
    // Everything: the files here, and with recursion the directories too,
    // which zip then walks itself.
    const std::vector<std::string> names =
        MeansEverything(w.names) ? FilesIn(".", recurse ? Subdirs::Too : Subdirs::No) : w.names;
    if (names.empty()) return 0;  // nothing to add
    const auto lines = NameLines(names, Names::Files);
    if (!lines) return kBad;
    argv.insert(argv.end(), {"-nw", archive, "-@"});
    return ZipCode(RunTool(kZip, argv, ToolRun::WithInput(*lines)), w.archive);
}

}  // namespace mrv::tools
