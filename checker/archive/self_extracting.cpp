#include "checker/archive/self_extracting.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/string_helpers.h"
#include "checker/archive/archive_inspection.h"
#include "checker/archive/archive_ops.h"
#include "checker/archive/archive_pipeline.h"
#include "checker/archive/cut_out_zip.h"
#include "checker/archive/mz_header.h"
#include "checker/archive/staged_archive.h"
#include "checker/archive/virus_scan.h"
#include "checker/checks/dispositions.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/check_database.h"
#include "checker/services/not_checked.h"
#include "checker/services/run_end.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/log/log_file.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr std::size_t kCopyBlock = 2048;
constexpr std::uint8_t kSlow = 1, kFast = 2;

RunState& Run() { return Checker().run; }
ConfigState& Config() { return Checker().config; }

void CancelIfAsked() {
    if (EscHit()) CANCELLESC(false);
}

// The signature bytes for the debug file, with what would break its line
// shown as dots.
std::string Printable(const std::array<std::uint8_t, 8>& bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) text += b < 0x20 || b == 0x7F ? '.' : static_cast<char>(b);
    return text;
}

// The conversion packer for one check: a self-extracting archive without
// one configured becomes an archive of its own packer.
class ConversionFor {
public:
    explicit ConversionFor(int row) : index_(Config().cfg.CvtPackIndex), pack_(Config().CvtPack) {
        if (index_ == 0) {
            Config().cfg.CvtPackIndex = static_cast<std::uint8_t>(row);
            Config().CvtPack = Config().packers.rows[static_cast<std::size_t>(row)];
        }
    }
    ~ConversionFor() {
        if (index_ == 0) {
            Config().cfg.CvtPackIndex = 0;
            Config().CvtPack = pack_;
        }
    }
    ConversionFor(const ConversionFor&) = delete;
    ConversionFor& operator=(const ConversionFor&) = delete;

private:
    std::uint8_t index_;
    PackerEntry pack_;
};

// The program in front of the archive runs on the caller's machine, and
// whatever else the file holds travels with it: the whole file is scanned
// as a program upload would be before its archive is looked at. False when
// that ends the check (a virus, disposed of; or not checked).
bool WholeProgramPasses(Upload& upload, const std::string& path) {
    RunState& run = Run();
    const ProgramScan scan = ScanProgramFile(path);
    if (scan == ProgramScan::Off || scan == ProgramScan::Clean) return true;
    ++run.ProcessedCount;
    if (scan == ProgramScan::Virus) {
        LogFileHead(upload.name + upload.ext, "");
        Screen().SetMessie("Found Virus");
        LogLine(".........Found Virus");
        upload.verdict.judge_infected();
        Alarm();
        P_B_ARC(upload);
    }
    return false;
}

// The archive cut out of a self-extractor was judged bad or infected: the
// self-extractor holds the same bytes. It is deleted as a converted upload
// would be (DeleteOldArchives), else it goes the way of its archive.
void DisposeOfProgramToo(Upload& upload, const std::string& path) {
    if (!FileExists(path)) return;
    if (Config().cfg.DeleteOldArchives && Dos().remove_file(path)) return;
    const std::string verdict_ext = upload.ext;
    upload.ext = upload.old_ext;
    P_B_ARC(upload);
    upload.ext = verdict_ext;
}

void SlowMode(Upload& upload, std::string path, int row) {
    RunState& run = Run();
    const PackerEntry& pk = Config().packers.rows[static_cast<std::size_t>(row)];
    Screen().ResetActions();
    Screen().SetAction(action::kSfxConversion);
    CancelIfAsked();
    Screen().SetAction(action::kUnpack);
    // The upload's line, so that a failure of the unpack is said of it.
    LogFileHead(upload.name + upload.ext, "");
    PrepareWorkDir();
    const ArchiveInspection inspection = InspectArchive(path, pk.Extension.view());
    if (AcceptInspection(upload, inspection, path)) UNPACKFILE(upload, path, pk, Config().CvtPack);
    if (!upload.verdict.judged_bad() && !IsNotChecked()) {
        if (const int links = Dos().remove_links_below(WorkDirPath()); links > 0) {
            LogLine("......Archive is bad");
            LogLine("  ! " + std::to_string(links) + " symbolic link(s) in the archive removed");
            upload.verdict.judge_bad();
        } else if (!upload.password_protected && !upload.memory_low) {
            const std::string left = MembersLeftOut(inspection, WorkDirPath(), UnpacksFlat(Config().CvtPack));
            if (!left.empty()) MarkNotChecked(left);
        }
    }
    if (upload.verdict.judged_bad() || IsNotChecked()) {
        // Nothing more is checked; what was unpacked goes. An archive its
        // own packer cannot unpack is a bad upload.
        CleanWorkDir();
        if (upload.verdict.judged_bad()) {
            ++run.ProcessedCount;
            Alarm();
            P_B_ARC(upload);
        }
        return;
    }
    LogLine("..........SFX => " + pk.Extension.str());
    upload.sfx_unpacked = true;
    if (EscHit()) CANCELLESC(true);
    ConversionFor conversion(row);
    CHKFILE(pk, upload, path);
}

// A ZIP cut out of a program that counted its offsets from the program's
// first byte gets them moved back, so that it reads as the ZIP it is. False
// when the file could not be read or written; anything else is left as it
// is for the packer to judge.
bool MendCutOutZip(DosFile& out, std::uint32_t cut) {
    const auto size = out.size();
    if (!size) return false;
    const std::uint32_t tail_size = std::min<std::uint32_t>(*size, ZipEnd::kSize + 0xFFFF);
    std::vector<std::uint8_t> tail(tail_size);
    if (!out.seek(*size - tail_size) || out.read(tail).value_or(0) != tail_size) return false;
    const auto end = ZipEnd::Find(tail, *size);
    if (!end) return true;
    const auto excess = end->Excess(cut);
    if (!excess || *excess == 0) return true;
    std::vector<std::uint8_t> directory(end->directory_size);
    const std::uint64_t start = end->position - end->directory_size;
    if (!out.seek(static_cast<std::int64_t>(start)) || out.read(directory).value_or(0) != directory.size()) return false;
    if (!RebaseCentralDirectory(directory, cut)) return true;
    std::array<std::uint8_t, 4> offset{};
    const std::uint32_t moved = end->directory_offset - cut;
    for (std::size_t i = 0; i < offset.size(); ++i) offset[i] = static_cast<std::uint8_t>(moved >> (8 * i));
    EmitDebugLine("SFX : ZIP offsets moved back by " + std::to_string(cut));
    return out.seek(static_cast<std::int64_t>(start)) && out.write(directory).value_or(0) == directory.size() &&
           out.seek(static_cast<std::int64_t>(end->position + ZipEnd::Offset::DirectoryOffset)) &&
           out.write(offset).value_or(0) == offset.size();
}

void FastMode(Upload& upload, DosFile& sfx, std::uint32_t image_end, std::uint32_t sfx_time, const std::string& path, int row) {
    const PackerEntry& pk = Config().packers.rows[static_cast<std::size_t>(row)];
    Screen().ResetActions();
    Screen().SetAction(action::kSfxConversion);
    LogFileHead(upload.name + upload.ext, "");
    const std::string ext = pk.Extension.str();
    EmitDebugLine("SFX : " + ext);
    Screen().SetMessie("SFX (" + ext + ")");
    const std::string target = upload.dir + upload.name + "." + ext;
    const auto to_program_scan = [&](const char* debug, const char* log, const char* message) {
        if (debug) EmitDebugLine(debug);
        sfx.close();
        LogLine(log);
        Screen().SetMessie(message);
        CancelIfAsked();
        CHK_EXE_COM(upload, path);
    };
    if (FileExists(target)) {
        to_program_scan("SFX : EXIST!", "SFX: Arc alr.exists", "Arc already exists");
        return;
    }
    // Cut out in the node's stage and put in place with one rename, so that
    // the upload's directory never shows half an archive, and a name that
    // turned up meanwhile is not overwritten.
    const auto stage = OpenStage();
    const std::string staged = stage ? StagedPath(upload.name + "." + ext) : std::string();
    auto out = stage ? Dos().create_new(staged) : Result<DosFile>(DosError::PathNotFound);
    if (!out) {
        DiscardStage();
        to_program_scan(nullptr, ".Unable to open file", "Unable to open file");
        return;
    }
    EmitDebugLine("SFX : COPY");
    bool copied = static_cast<bool>(sfx.seek(image_end));
    std::vector<std::uint8_t> block(kCopyBlock);
    while (copied) {
        const auto got = sfx.read(block);
        if (!got) {
            copied = false;
            break;
        }
        if (*got == 0) break;
        const auto put = out->write(std::span<const std::uint8_t>(block.data(), *got));
        if (!put || *put != *got) copied = false;
    }
    sfx.close();
    copied = copied && MendCutOutZip(*out, image_end) && out->commit() && out->set_time(sfx_time);
    out->close();
    if (!copied || !Dos().rename(staged, target)) {
        // A disk that filled, or a name taken meanwhile: nothing cut out,
        // nothing judged.
        DiscardStage();
        LogLine(".Unable to open file");
        MarkNotChecked("the archive could not be cut out of " + upload.name + upload.ext);
        return;
    }
    DiscardStage();
    KnownNames().AddName(upload.name + "." + ext);  // the walk must not check it again
    upload.ext = "." + ext;
    std::string cut = upload.dir + upload.name + upload.ext;
    LogLine("..........SFX => " + ext);
    if (EscHit()) {
        (void)Dos().remove_file(cut);
        CANCELLESC(true);
    }
    {
        ConversionFor conversion(row);
        CHKFILE(pk, upload, cut);
    }
    const std::string cut_out = upload.dir + upload.name + "." + ext;
    if (upload.verdict.refused()) {
        DisposeOfProgramToo(upload, path);
        return;
    }
    if (UploadNotChecked()) {
        // Not checked: the upload stays as it came, the cut-out goes.
        (void)Dos().remove_file(cut_out);
        upload.ext = upload.old_ext;
        return;
    }
    // Converted to another format, the cut-out was a step on the way.
    if (upload.ext != "." + ext && FileExists(cut_out)) (void)Dos().remove_file(cut_out);
    if (Config().cfg.DeleteOldArchives) (void)Dos().remove_file(path);
}

}  // namespace

void CHECKSFX(Upload& upload, const std::string& path) {
    RunState& run = Run();
    CancelIfAsked();
    EmitDebugLine("CHECKSFX : " + path);
    Screen().ShowDiskLabel(upload.name, upload.ext, ShownArchiveOf(upload, run));
    auto file = Dos().open(path, OpenMode::ReadOnly);
    if (!file) {
        LogLine("  ! Error while opening " + path);
        Screen().SetMessie("Error while opening " + path);
        MarkNotChecked("cannot be opened");
        return;
    }
    const std::uint32_t sfx_time = file->get_time().value_or(0);
    std::array<std::uint8_t, MzHeader::kSize> head{};
    const auto header = file->read(head).value_or(0) == head.size() ? MzHeader::Decode(head) : std::nullopt;
    if (!header) {
        // Too short for a program header: no archive can be behind it; it
        // is checked as the program file it claims to be.
        EmitDebugLine("SFX : SHORT");
        file->close();
        CHK_EXE_COM(upload, path);
        return;
    }
    const std::uint32_t image_end = header->ImageEnd();
    const std::uint32_t size = file->size().value_or(0);
    if (image_end >= size) {
        EmitDebugLine("SFX : ENDEEXE");
        file->close();
        CancelIfAsked();
        CHK_EXE_COM(upload, path);
        return;
    }
    std::array<std::uint8_t, 8> id{};
    const bool read = file->seek(image_end) && file->read(id).value_or(0) == id.size();
    int row = 0;
    if (read) {
        EmitDebugLine("ID : " + Printable(id));
        row = FindPackerById(id);
    }
    if (row == 0) {
        file->close();
        EmitDebugLine("SFX : NEIN");
        CancelIfAsked();
        CHK_EXE_COM(upload, path);
        return;
    }
    const std::uint8_t mode = Config().packers.rows[static_cast<std::size_t>(row)].SfxMode;
    if (mode == kSlow || mode == kFast) {
        // Closed for the scan: the scanner reads it, and a disposition
        // must be able to rename it.
        file->close();
        if (!WholeProgramPasses(upload, path)) return;
        file = Dos().open(path, OpenMode::ReadOnly);
        if (!file) {
            MarkNotChecked("cannot be opened");
            return;
        }
    }
    if (mode == kSlow) {
        file->close();
        SlowMode(upload, path, row);
    } else if (mode == kFast) {
        FastMode(upload, *file, image_end, sfx_time, path, row);
    } else {
        file->close();
        if (mode != 0) {
            // A mode no version knows: the row is broken, not the upload.
            LogFileHead(upload.name + upload.ext, "");
            MarkNotChecked("self-extracting mode " + std::to_string(mode) + " of the " +
                           Config().packers.rows[static_cast<std::size_t>(row)].Extension.str() + " row unknown");
            return;
        }
        CHK_EXE_COM(upload, path);
    }
}

}  // namespace mrv
