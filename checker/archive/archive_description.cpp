/*
 * Reads the description an unpacked archive brings in the work directory, and writes the file
 * base's description back as a FILE_ID.DIZ for the repacked archive. GETDESC first lets
 * DescribeSingleFile describe a lone picture or module, then reads FILE_ID.DIZ or DESC.SDI through
 * ReadSource and the DIZ rules, and either keeps its first line in `pic_desc` or writes all lines
 * to a door file or the per-node work file. PrepareDiz builds the outgoing description, using
 * DizStrOk to drop dummy lines. Write failures raise run-time errors tagged GETDESC, while an
 * unreadable source file is only logged.
 */
#include "checker/archive/archive_description.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/string_helpers.h"
#include "checker/archive/diz_text.h"
#include "checker/archive/generated_description.h"
#include "checker/checks/picture_descriptions.h"
#include "checker/checks/picture_minimums.h"
#include "checker/screens/checker_screen.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/log/append_file.h"
#include "common/log/log_file.h"
#include "common/run_error.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// The work directory as a DOS path: the first character of TmpDrive, a colon, then TmpDirName; a
// TmpDrive starting with D and a TmpDirName of "\TMP001" give "D:\TMP001".
std::string WorkDir() {
    const ConfigState& config = Checker().config;
    return config.cfg.TmpDrive.str().substr(0, 1) + ":" + Checker().run.TmpDirName;
}

// Takes the extension from the last dot, dot included: "A.B.GIF" gives ".GIF". A name without a
// dot gives an empty string, which matches no kind.
std::string ExtensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// A single picture or module, alone in the work directory, is described.
void DescribeSingleFile(Upload& upload, bool& low_res) {
    const ConfigState& config = Checker().config;
    auto found = Dos().find_all(WorkDir() + "\\*.*", attr::kArchive);
    // Exactly one match is needed; an empty directory or several files leave the description
    // untouched.
    if (!found || found->size() != 1) return;
    const std::string file = WorkDir() + "\\" + found->front().name;
    const std::string ext = ExtensionOf(found->front().name);
    struct Kind {
        const char* ext;
        std::uint8_t flag;
        std::string (*describe)(std::string_view);
        bool (*too_low)(std::string_view);
    };
    // Extension, the BaseFlags bit that enables it, the describer, and an optional minimum test; a
    // module has no minimum. The extension must match exactly, in upper case.
    static constexpr Kind kKinds[] = {
        {".MOD", base_flag::ModDesc, ModDescription, nullptr},
        {".GIF", base_flag::GifDesc, GifDescription, GifTooLow},
        {".PCX", base_flag::PcxDesc, PcxDescription, PcxTooLow},
    };
    for (const Kind& kind : kKinds) {
        // The first row whose extension matches and whose flag is set handles the file and ends
        // the search.
        if (ext != kind.ext || !(config.cfg.BaseFlags & kind.flag)) continue;
        Screen().SetAction(action::kPicture);
        upload.pic_desc = kind.describe(file);
        // A picture below the minimums gets no description and no DIZ, and the archive is judged
        // bad.
        if (kind.too_low && kind.too_low(upload.pic_desc)) {
            low_res = true;
            upload.pic_desc.clear();
            upload.verdict.judge_bad();
        } else {
            CREATE_NEW_DIZ(upload, upload.pic_desc);
        }
        return;
    }
}

// The head of the description file as CP437 lines; nothing when it cannot
// be read (a file the archive stored without read permission, say): the
// upload's own file, not the checker's, so the check goes on without it.
std::optional<std::vector<std::string>> ReadSource(const std::string& path) {
    auto file = Dos().open(path, OpenMode::ReadOnly);
    if (!file) {
        LogLine("    ! " + path + " could not be read (DOS error " + std::to_string(code_of(file.error())) + ")");
        return std::nullopt;
    }
    // One byte more than kDizReadMax is read so that a longer file can be told apart: if all
    // kDizReadMax + 1 bytes arrive, `cut` is set and only the first kDizReadMax go on.
    std::vector<std::uint8_t> bytes(kDizReadMax + 1);
    std::size_t got = 0;
    // Short reads just continue; a read of 0 bytes means end of file.
    while (got < bytes.size()) {
        auto n = file->read(std::span(bytes).subspan(got));
        if (!n) {
            LogLine("    ! " + path + " could not be read (DOS error " + std::to_string(code_of(n.error())) + ")");
            return std::nullopt;
        }
        if (*n == 0) break;
        got += *n;
    }
    file->close();
    const bool cut = got > kDizReadMax;
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()), cut ? kDizReadMax : got);
    return DizSourceLines(DizTextAsCp437(head, cut));
}

// Turns a failed Status into a run-time error tagged GETDESC.
void Must(const Status& s) {
    if (!s) RaiseRunTimeError(code_of(s.error()), "GETDESC");
}

}  // namespace

void GETDESC(Upload& upload, bool& low_res) {
    const ConfigState& config = Checker().config;
    const RunState& run = Checker().run;
    EmitDebugLine("GETDESC");
    DescribeSingleFile(upload, low_res);

    // FILE_ID.DIZ wins over DESC.SDI when both exist and both flags are set; a file whose flag is
    // off is not looked at.
    const bool diz = config.cfg.BaseFlags & base_flag::ReadFileIdDiz;
    const bool sdi = config.cfg.BaseFlags & base_flag::ReadDescSdi;
    std::string source_path;
    if (diz && FileExists(WorkDir() + "\\FILE_ID.DIZ")) {
        source_path = WorkDir() + "\\FILE_ID.DIZ";
    } else if (sdi && FileExists(WorkDir() + "\\DESC.SDI")) {
        source_path = WorkDir() + "\\DESC.SDI";
    }
    if (!source_path.empty()) {
        Screen().SetAction(action::kDescription);
        if (const auto source = ReadSource(source_path)) {
            DizReadRules rules;
            rules.filter = config.cfg.HiBitFilter != 0;
            rules.keep = config.cfg.HiBitKeep.str();
            // The first line is trimmed only when the high-bit filter is on and the base mode is
            // not Ra200.
            rules.trim_first = rules.filter && !IsBase(base_mode::Ra200);
            // For Ezycom's base mode or the Eft door only the first line is kept, in `pic_desc`,
            // and no file is written.
            if (IsBase(base_mode::Ezy102) || EftEnabled(1)) {
                upload.pic_desc = FirstDescriptionLine(*source, rules);
            } else {
                const auto lines = DescriptionLines(*source, rules);
                // The block starts with the upload's name and the conversion packer's extension;
                // "GAME" and "ARJ" give "GAME.ARJ\r\n", and each description line follows with
                // CRLF.
                std::string block = upload.name + "." + config.CvtPack.Extension.str() + "\r\n";
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    block += lines[i] + "\r\n";
                    EmitDebugLine("DizWrite : " + lines[i]);
                    if (i == 0 && !lines[i].empty()) Screen().ShowStatusLine(lines[i]);
                }
                // The Xfd door outside base mode appends to FILEDOOR.XS3 in the upload's
                // directory; AppendToFile returns a nonzero DOS error on failure. Otherwise the
                // per-node work file is created afresh.
                if (XfdEnabled(1) && run.RunMode != Base) {
                    if (const std::uint16_t e = AppendToFile(upload.dir + "FILEDOOR.XS3", block); e != 0) {
                        RaiseRunTimeError(e, "GETDESC");
                    }
                } else {
                    auto target = LineFile::CreateForWrite(DizWorkFile());
                    if (!target) RaiseRunTimeError(code_of(target.error()), "GETDESC " + DizWorkFile());
                    Must(target->WriteText(block));
                    target->close();
                }
                EmitDebugLine("Diz geschlossen");
            }
        }
    }
    // Shows `pic_desc` whether it came from a picture or from a first description line.
    if (!upload.pic_desc.empty()) Screen().ShowStatusLine(upload.pic_desc);
}

// The configured DummyDescription must match exactly, case included. List entries are searched as
// substrings of the upper-cased line, so they are expected in upper case.
bool DizStrOk(const std::string& line) {
    const ConfigState& config = Checker().config;
    EmitDebugLine("DizStrOk(" + line + ")");
    if (line == config.cfg.DummyDescription.view()) return false;
    const std::string upper = UpperCase(line);
    for (const std::string& entry : config.DummyDescs) {
        EmitDebugLine(entry);
        if (upper.find(entry) != std::string::npos) {
            EmitDebugLine("Found");
            return false;
        }
    }
    return true;
}

void PrepareDiz(Upload& upload, const PackerEntry& row) {
    const ConfigState& config = Checker().config;
    // A description prepared for an earlier archive that never went in (an
    // infected one, say) must not reach this one.
    if (FileExists(PreparedDizFile())) (void)Dos().remove_file(PreparedDizFile());
    // The stale file is already gone even when one of these conditions skips the rest: option off,
    // archive judged bad, antivirus-secured with a packer row that does not repack, or low memory.
    if (!config.cfg.WriteDizToArchive || upload.verdict.judged_bad() || (upload.av_secured && row.Repack == 0) || upload.memory_low) return;
    if (FileExists(WorkDir() + "\\FILE_ID.DIZ")) return;  // the archive keeps its own
    const std::vector<std::string> lines =
        PreparedDizLines(upload.base_desc, upload.pic_desc, config.cfg.DizTag.view(), DizStrOk);
    const bool any = std::any_of(upload.base_desc.begin(), upload.base_desc.end(), [](const auto& l) { return !l.empty(); });
    // When every base line is empty and there is no `pic_desc`, nothing is written, and
    // `base_desc` keeps its lines.
    if (!any && upload.pic_desc.empty()) return;

    const PackerEntry& cvt = config.CvtPack;
    // Converted means a conversion packer with an extension and a program, and a different old
    // extension: ".ZIP" against "ARJ" counts, so the DIZ goes into the work directory and is
    // packed with the rest.
    const bool converted = !cvt.Extension.empty() && !cvt.PackProgram.empty() && upload.old_ext != "." + cvt.Extension.str();
    std::string target = PreparedDizFile();
    if (converted) {
        Screen().SetAction(action::kDescription);
        target = WorkDir() + "\\FILE_ID.DIZ";
    }
    bool failed = false;
    if (auto file = LineFile::CreateForWrite(target)) {
        // After the first failed line no further lines are written.
        for (const std::string& line : lines) failed = failed || !file->WriteLine(line);
        if (failed) EmitDebugLine("Fehler beim Anlegen des tempor\x84ren DIZ");
        file->close();
    } else {
        failed = true;
        EmitDebugLine("Fehler beim Anlegen des tempor\x84ren DIZ");
    }
    // `base_desc` is emptied whether or not the write succeeded.
    upload.base_desc.fill({});
    // With no lines or a failed write the target is removed; otherwise `diz_pending` tells the
    // archive step to add it.
    if (lines.empty() || failed) {
        (void)Dos().remove_file(target);
    } else {
        upload.diz_pending = true;
    }
}

}  // namespace mrv
