/*
 * Keeps the node's conversion journal as one fixed-size file in HomeDir, named after the node
 * suffix. JournalFields lists every field with its offset once, and both DecodeRecord and
 * EncodeRecord walk that list, so reading and writing share one layout. ReadJournal passes the
 * file's bytes to Decode, which refuses a record whose paths do not share one directory;
 * WriteJournal replaces the file through a ListUpdate.
 */
#include "checker/archive/conversion_journal.h"

#include "base/dos_path_text.h"
#include "base/record_io.h"
#include "base/string_helpers.h"
#include "checker/services/list_update.h"
#include "checker/state/run_state.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

struct JournalFields {
    template <typename Io, typename Rec>
    void operator()(Io& io, Rec& r) const {
        using O = ConversionJournal::Offset;
        io.field(O::Phase, r.phase);
        io.field(O::RunMode, r.run_mode);
        io.field(O::Flags, r.flags);
        io.field(O::Reserved, r.reserved);
        io.field(O::Upload, r.Upload);
        io.field(O::Target, r.Target);
        io.field(O::Stage, r.Stage);
        io.field(O::KeptAs, r.KeptAs);
        io.field(O::PicDesc, r.PicDesc);
    }
};

std::string JournalName() { return "MRVJOB." + Checker().run.NodeSuffix; }

// A file path's directory, upper case with its backslash; empty for a path
// without a name.
std::string DirOf(std::string_view path) {
    const DosPathParts parts = SplitDosPath(path);
    // A bare name, or a path with no directory, gives empty, which never matches a stage's
    // directory, so Decode refuses such a path.
    if (parts.name.empty() || parts.dir.empty()) return {};
    return UpperCase(parts.dir);
}

}  // namespace

std::string StageDirName(std::string_view node_suffix) { return "MRVCVT." + UpperCase(node_suffix); }

std::optional<ConversionJournal> ConversionJournal::Decode(std::span<const std::uint8_t> bytes,
                                                           std::string_view node_suffix) {
    auto journal = DecodeRecord<ConversionJournal>(bytes, JournalFields{});
    if (!journal) return std::nullopt;
    if (journal->phase != Staging && journal->phase != Committing) return std::nullopt;
    const std::string stage = UpperCase(journal->Stage.view());
    const std::string name = StageDirName(node_suffix);
    // With suffix 1, C:\FILES\MRVCVT.1 passes, while MRVCVT.1 or \MRVCVT.1 alone is refused
    // because something must stand before the backslash.
    if (stage.size() <= name.size() + 1 || !stage.ends_with("\\" + name)) return std::nullopt;
    const std::string dir = stage.substr(0, stage.size() - name.size());
    if (DirOf(journal->Upload.view()) != dir || DirOf(journal->Target.view()) != dir) return std::nullopt;
    if (!journal->KeptAs.empty() && DirOf(journal->KeptAs.view()) != dir) return std::nullopt;
    return journal;
}

std::array<std::uint8_t, ConversionJournal::kSize> ConversionJournal::Encode() const {
    return EncodeRecord(*this, JournalFields{});
}

std::string JournalPath() { return Checker().config.HomeDir + JournalName(); }

std::optional<ConversionJournal> ReadJournal() {
    auto file = Dos().open(JournalPath(), OpenMode::ReadOnly);
    if (!file) return std::nullopt;
    // One byte more than a record, so a read of exactly kSize bytes proves the file is no longer;
    // longer and shorter files are both refused.
    std::array<std::uint8_t, ConversionJournal::kSize + 1> bytes{};
    auto got = file->read(bytes);
    if (!got || *got != ConversionJournal::kSize) return std::nullopt;
    return ConversionJournal::Decode(std::span(bytes).first(ConversionJournal::kSize), Checker().run.NodeSuffix);
}

bool WriteJournal(const ConversionJournal& journal) {
    auto update = ListUpdate::Begin(Checker().config.HomeDir);
    if (!update) return false;
    const auto bytes = journal.Encode();
    return update->replace(JournalName(), std::string(bytes.begin(), bytes.end())).ok();
}

// A failed removal is ignored, and a journal left behind is read again on the next run.
void RemoveJournal() { (void)Dos().remove_file(JournalPath()); }

}  // namespace mrv
