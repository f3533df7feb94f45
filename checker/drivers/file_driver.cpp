#include "checker/drivers/file_driver.h"

#include <array>
#include <vector>

#include "base/blank_trim.h"
#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/archive/archive_ops.h"
#include "checker/archive/archive_pipeline.h"
#include "checker/bases/continuation_lines.h"
#include "checker/bases/files_bbs.h"
#include "checker/checks/conversion_bookkeeping.h"
#include "checker/checks/dispositions.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/check_database.h"
#include "checker/services/list_update.h"
#include "checker/services/node_waiting.h"
#include "checker/services/not_checked.h"
#include "checker/services/result_line.h"
#include "checker/services/run_end.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/files/move_or_copy.h"
#include "common/log/log_file.h"
#include "config/read_config.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr std::size_t kDescWidth = 70;
bool g_nothing_done = true;

// The description part of a list line: the text after the first blank,
// without a download counter standing before it.
std::string DescriptionOf(std::string_view line) {
    const ConfigState& config = Checker().config;
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return {};
    std::string desc(line.substr(blank + 1));
    // Everything up to the first closing counter character goes, whether an
    // opening one stands before it or not; an opening one alone stays.
    const auto close = desc.find(static_cast<char>(config.cfg.DlCounterEnd));
    if (close != std::string::npos) desc.erase(0, close + 1);
    return TrimLeft(desc);
}

// The records of a "/B" run whose archive could not be checked stay in the
// list for the next one: the list is written anew beside it and put in its
// place in one step.
void KeepUnfinished(const std::string& list, const std::vector<ConversionRecord>& records) {
    std::string bytes;
    for (const ConversionRecord& r : records) {
        const auto encoded = r.Encode();
        bytes.append(encoded.begin(), encoded.end());
    }
    const DosPathParts parts = SplitDosPath(list);
    auto update = ListUpdate::Begin(parts.dir);
    if (!update || !update->replace(parts.name + parts.ext, bytes)) {
        LogLine("! Could not keep the archives not checked in " + list);
    }
}

// Runs a description-list update of a "/B" record as a check of its own,
// so that an entry the list could not take counts as not checked.
template <typename Update>
bool ListUpdated(Update update) {
    BeginCheck();
    const bool done = update();
    EndCheck();
    return done;
}

}  // namespace

MaybeRunEnd GetDesc() {
    RunState& run = Checker().run;
    const ConfigState& config = Checker().config;
    EmitDebugLine("GetDesc : " + run.upload.name + run.upload.ext);
    run.upload.base_desc.fill({});
    const std::string semaphore = run.upload.dir + "MRVDO.DIR";
    if (auto end = WaitSemaphore(semaphore)) return end;
    auto opened = OpenWithRetry(run.upload.dir + config.cfg.FilesBbsName.str(), OpenMode::ReadOnly);
    if (opened) {
        opened->close();
        if (auto list = LineFile::OpenForRead(run.upload.dir + config.cfg.FilesBbsName.str())) {
            const std::string wanted = UpperCase(run.upload.name + run.upload.ext);
            while (!list->eof()) {
                const std::string line = list->ReadWholeLine().value_or("");
                if (UpperCase(line.substr(0, line.find(' '))) != wanted) continue;
                const std::string desc = DescriptionOf(line);
                EmitDebugLine("GetDesc : " + desc);
                if (desc.empty()) break;
                run.upload.base_desc[0] = desc.substr(0, kDescWidth);
                Screen().ShowStatusLine(run.upload.base_desc[0]);
                for (std::size_t n = 1; n < run.upload.base_desc.size() && !list->eof(); ++n) {
                    const std::string more = list->ReadWholeLine().value_or("");
                    const auto marker = static_cast<char>(config.cfg.LongDescChar);
                    if (!IsContinuationLine(more, marker)) break;
                    run.upload.base_desc[n] = ContinuationText(more, marker).substr(0, kDescWidth);
                }
                break;
            }
        }
    }
    ReleaseSemaphore(semaphore);
    return std::nullopt;
}

void SAVEFBBS() {
    EmitDebugLine("SAVEFBBS");
    const ConfigState& config = Checker().config;
    if (!(config.cfg.BaseFlags & base_flag::BackupFilesBbs) || !(config.cfg.BaseFlags & base_flag::UpdateBase) ||
        config.cfg.CvtPackIndex == 0) {
        return;
    }
    BackupDescriptionList();
}

MaybeRunEnd SUBSCANFILE(const std::string& path) {
    RunState& run = Checker().run;
    KnownNames().ClearNames();
    DosPathParts parts = SplitDosPath(path);
    if (parts.name.empty()) parts.name = "*";
    if (parts.ext.empty()) parts.ext = ".*";
    run.upload.dir = UpperCase(parts.dir);
    const std::string level_dir = run.upload.dir;
    if (run.RunMode != OneFile && !XfdEnabled(1)) {
        Screen().SetMessie("Reading DAT-File");
        if (auto end = GETDAT()) return end;
    }
    SAVEFBBS();
    auto entries = Dos().find_all(level_dir + parts.name + parts.ext, attr::kArchive | attr::kDirectory);
    if (!entries) return std::nullopt;
    for (const auto& e : *entries) {
        EmitDebugLine("SUBSCANFILE : " + level_dir + e.name);
        if (EscHit()) return RunEnd::cancelled(false);
        if (e.attr & attr::kDirectory) {
            if (run.WithSubdirs && e.name != "." && e.name != "..") {
                const KnownNameList kept = KnownNames();
                if (auto end = SUBSCANFILE(level_dir + e.name + "\\")) return end;
                run.upload.dir = level_dir;
                KnownNames() = kept;
            }
            continue;
        }
        g_nothing_done = false;
        const DosPathParts file = SplitDosPath(level_dir + e.name);
        run.upload.dir = file.dir;
        run.upload.name = file.name;
        run.upload.ext = file.ext;
        Screen().ShowArcName(run.upload.dir);
        // From the look at MV-UAC.DAT to the archive's own line in it, this
        // node holds the directory's semaphore: another node that checks the
        // same directory meanwhile finds the archive recorded, or gone.
        const std::string semaphore = run.upload.dir + "MRVDO.DIR";
        if (auto end = WaitSemaphore(semaphore)) return end;
        // An entry gone since the directory was listed (another node moved
        // it, or an earlier check renamed it) is passed over.
        if (!Dos().get_attributes(level_dir + e.name) && !FileExists(run.upload.dir + run.upload.name + "." + run.NodeSuffix)) {
            EmitDebugLine("SUBSCANFILE : gone : " + level_dir + e.name);
            ReleaseSemaphore(semaphore);
            continue;
        }
        if (run.RunMode != OneFile) RefreshKnownNames();
        const bool is_new = run.RunMode == OneFile || FILE_CHKDAT();
        if (is_new) {
            if (auto end = GetDesc()) {
                ReleaseSemaphore(semaphore);
                return end;
            }
            const std::string as_found = ShownPath(run.upload.dir + run.upload.name + run.upload.ext);
            if (auto end = NormalCvt(run.upload, run.upload.dir + run.upload.name + run.upload.ext)) {
                ReleaseSemaphore(semaphore);
                return end;
            }
            ReportArchiveResult(as_found, Checker().run.upload);
            // An upload that could not be checked is not remembered: the next
            // run tries again.
            const bool checked = !UploadNotChecked();
            if (run.RunMode == WildCard && checked) KnownNames().AddName(run.upload.name + run.upload.ext);
            if (run.RunMode == OneFile && EftEnabled(1)) UPD_EX_EFT(run.upload);
            if (XfdEnabled(1)) UPD_EX_XFD(run.upload);
            if (run.RunMode != OneFile && !EftEnabled(1) && !XfdEnabled(1) && checked) {
                WRITEDAT(run.upload.name + run.upload.ext);
                // Converted in a "/A" run: the upload itself stays until the
                // "/B" run; recorded too, it is not checked again by another
                // node's walk meanwhile.
                if (run.RunMode == OneFileA && run.upload.old_ext != run.upload.ext) WRITEDAT(run.upload.name + run.upload.old_ext);
            }
        }
        ReleaseSemaphore(semaphore);
        if (is_new && EscHit()) return RunEnd::finished(1);
        if (run.RunMode == OneFile || run.RunMode == OneFileA) break;
    }
    KnownNames().ClearNames();
    return std::nullopt;
}

RunEnd BPass() {
    ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    const std::string list = config.HomeDir + "ARJDAT$$." + run.NodeSuffix;
    if (!Dos().get_attributes(list)) {
        LogLine("! Nothing to do.");
        return RunEnd::finished(0);
    }
    const std::vector<ConversionRecord> records = ReadConversionRecords(list);
    LogLine("\xFE Updating " + config.cfg.FilesBbsName.str() + " and killing old Archives");
    std::vector<ConversionRecord> unfinished;  // not checked: kept for the next "/B" run
    for (const ConversionRecord& record : records) {
        config.CfgFileName = record.ConfigFile.str().substr(0, 79);
        if (!config.CfgFileName.empty()) (void)READCONFIG(config, config.CfgFileName, true);
        config.cfg.CvtPackIndex = static_cast<std::uint8_t>(record.PackerIndex & 0xFF);
        run.upload.pic_desc = record.PicDesc.str();
        if (!run.upload.pic_desc.empty()) Screen().SetMessie(run.upload.pic_desc);
        config.cfg.BaseMode = 3;
        const std::string path = record.OldArchive.str();
        const DosPathParts parts = SplitDosPath(path);
        run.upload.dir = parts.dir;
        run.upload.name = parts.name;
        run.upload.ext = run.upload.old_ext = parts.ext;
        config.CvtPack = INSTALLPACK(config.packers, config.cfg.CvtPackIndex, config.SearchPath, Dos());
        const std::string target_ext = "." + config.CvtPack.Extension.str();
        const bool lost = !Dos().get_attributes(path);
        const std::string as_found = ShownPath(path);
        if (config.cfg.CvtPackIndex == 0 || run.upload.ext == target_ext) {
            Screen().ShowDiskLabel(run.upload.name, run.upload.ext, ShownArchiveOf(run));
            if (!lost) {
                if (auto end = NormalCvt(run.upload, path)) return *end;
                run.upload.ext = run.upload.old_ext;
                if (UploadNotChecked()) {
                    unfinished.push_back(record);
                } else if (!ListUpdated([&] { return CHANGE_FBBS1(run.upload); })) {
                    unfinished.push_back(record);
                } else if (!run.upload.verdict.refused()) {
                    MarkChecked(path);  // its own changes since "/A"
                }
            }
        } else {
            (void)Dos().set_attributes(run.upload.dir + run.upload.name + target_ext, attr::kArchive);  // hidden by the /A run
            if (!lost) {
                // The converted archive gets its archive-level steps; then the
                // conversion is finished under the old name: the description
                // list learns the new extension and the old archive goes.
                // (Taken literally, the pass would compare the extension after
                // CHKFILE, which is always the new one, and never finish.)
                const std::string old_ext = run.upload.ext;
                std::string current = path;
                PackerEntry cvt = config.CvtPack;
                run.upload.verdict.clear_refusal();
                BeginCheck();
                CHKFILE(cvt, run.upload, current);
                EndCheck();
                const std::string converted = current;
                run.upload.old_ext = run.upload.ext = old_ext;
                current = path;
                if (UploadNotChecked()) {
                    unfinished.push_back(record);
                } else if (old_ext != target_ext && !ListUpdated([&] { return AFTER_CNVT(run.upload, current, cvt); })) {
                    unfinished.push_back(record);  // the old archive stays listed, and stays
                } else {
                    if (!run.upload.verdict.refused()) MarkChecked(converted);  // its own changes since "/A"
                    run.upload.ext = target_ext;  // for the result line: the converted archive
                }
            }
        }
        if (!lost) ReportArchiveResult(as_found, Checker().run.upload);
        if (lost && Dos().get_attributes(run.upload.dir + run.upload.name + target_ext) &&
            IsListed(run.upload.name + target_ext)) {
            // Finished already by a "/B" run that was stopped before it
            // could strike the record.
            EmitDebugLine("BPass : " + path + " done before");
        } else if (lost) {
            Screen().SetMessie("Lost archive ?!?");
            LogLine("? " + path + "..." + "Lost archive ?!?");
        }
    }
    if (unfinished.empty()) {
        (void)Dos().remove_file(list);
    } else {
        KeepUnfinished(list, unfinished);
    }
    RemoveTempListNote();  // the pass ends without ENDELOG
    Screen().show_end_screen(ShownArchiveOf(run));
    return RunEnd::without_summary(ExitCodeWithNotChecked(0));
}

RunEnd DOFILE(const std::string& archive) {
    EmitDebugLine("DOFILE");
    g_nothing_done = true;
    std::string path = archive;
    if (auto abs = Dos().absolute(archive, Wildcards::Allowed)) {
        path = abs->text();
        if (!archive.empty() && archive.back() == '\\') path = AddBackslash(path);
    }
    if (auto end = SUBSCANFILE(path)) return *end;
    if (g_nothing_done) {
        LogLine("\xFE Nothing to do !");
        Screen().SetMessie("Nothing to do !");
    }
    Screen().show_end_screen(ShownArchiveOf(Checker().run));
    return RunEnd::finished(0);
}

}  // namespace mrv
