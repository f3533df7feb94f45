// ZOO.EXE, SQZ.EXE and HPACKA.EXE: no Debian tool creates these archives.
// unar reads ZOO (checked against our own reading of its directory); nothing
// installed reads SQZ or HPK, so those uploads cannot be checked here.
#include "tools/personalities.h"
#include "tools/tool_support.h"
#include "tools/unar_reader.h"

namespace mrv::tools {

namespace {
constexpr int kZooBad = 1;
}

int ZooMain(const std::vector<std::string>& args) {
    // ZOO's command is a switch: "-T", "-E", "-A", "-D".
    const Words w = SplitWords(args, CommandWord::None, SwitchesAfterArchive::AreNames);
    const std::string command = w.switches.empty() ? "" : w.switches.front();
    const bool test = w.has_switch("-T"), unpack = w.has_switch("-E") || w.has_switch("-X");
    if (w.archive.empty() || (!test && !unpack)) {
        Say("ZOO", command.empty() ? "usage: ZOO -T|-E <archive> [*.*]" : "no installed tool creates or changes ZOO archives");
        return w.archive.empty() ? kZooBad : kNotPossible;
    }
    if (unpack && !MeansEverything(w.names)) {
        Say("ZOO", "only whole archives are unpacked here");
        return kNotPossible;
    }
    auto file = MappedFile::Open(w.archive);
    if (!file) {
        Say("ZOO", "cannot read " + w.archive);
        return kZooBad;
    }
    return UnarRead("ZOO", w.archive, ReadZooDirectory(file->bytes()), {"Zoo", "ZOO"},
                    test ? UnarJob::Test : UnarJob::UnpackFlat, kZooBad);
}

int SqzMain(const std::vector<std::string>&) {
    Say("SQZ", "no installed tool reads SQZ archives");
    return kNotPossible;
}

int HpackMain(const std::vector<std::string>&) {
    Say("HPACKA", "no installed tool reads HPK archives");
    return kNotPossible;
}

}  // namespace mrv::tools
