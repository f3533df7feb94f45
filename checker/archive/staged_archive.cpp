#include "checker/archive/staged_archive.h"

#include <span>
#include <vector>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/archive/archive_ops.h"
#include "checker/archive/conversion_journal.h"
#include "checker/bases/files_bbs.h"
#include "checker/bases/left_entry.h"
#include "checker/checks/conversion_bookkeeping.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/check_database.h"
#include "checker/services/list_update.h"
#include "checker/services/run_end.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/log/log_file.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr const char* kDizCopy = "MRVDIZ";  // the description found in the archive, kept in the stage

RunState& Run() { return Checker().run; }
ConfigState& Config() { return Checker().config; }

// The stage of the current check.
struct Stage {
    bool open = false;
    bool placed = false;  // the new archive stands under its final name
    std::string dir;      // the upload's dir + "MRVCVT.<node>"
    ConversionJournal journal;
};
Stage g_stage;

std::string TargetExt() { return "." + Config().CvtPack.Extension.str(); }

bool Exists(std::string_view path) { return Dos().get_attributes(path).ok(); }

// Whether a copy must be on the disk when CopyFile returns: only what a run
// after a power cut reads back (the stage the journal names) is worth the
// wait; work files are made again by the next run.
enum class Durable { Yes, No };

Status CopyFile(std::string_view from, std::string_view to, Durable durable) {
    auto in = Dos().open(from, OpenMode::ReadOnly);
    if (!in) return in.error();
    auto out = Dos().create(to);
    if (!out) return out.error();
    std::vector<std::uint8_t> block(256 * 1024);
    for (;;) {
        auto got = in->read(block);
        if (!got) return got.error();
        if (*got == 0) break;
        auto put = out->write(std::span(block).first(*got));
        if (!put) return put.error();
        if (*put != *got) return DosError::WriteFault;  // the disk is full
    }
    return durable == Durable::Yes ? out->commit() : Ok();
}

void RemoveStageDir(const std::string& dir) {
    if (DirExists(dir) && !Dos().remove_tree(dir)) LogLine("! Could not remove " + dir);
}

bool ExtensionChanges(const ConversionJournal& j) {
    return UpperCase(j.Upload.view()) != UpperCase(j.Target.view());
}

// Whether a finish still has to change the description list: not when it
// already names the new archive and no longer the old one (the run that was
// stopped got that far). Without a change of name the entry is written again
// only with a description to write, which gives the same entry again.
bool ListStillToChange(const ConversionJournal& j) {
    const std::string old_name = SplitDosPath(j.Upload.view()).name + SplitDosPath(j.Upload.view()).ext;
    const std::string new_name = SplitDosPath(j.Target.view()).name + SplitDosPath(j.Target.view()).ext;
    if (ExtensionChanges(j)) return IsListed(old_name) || !IsListed(new_name);
    return !IsListed(new_name) || FileExists(DizWorkFile()) || !j.PicDesc.empty();
}

bool HasConversionRecord(std::string_view upload) {
    const std::string list = Config().HomeDir + "ARJDAT$$." + Run().NodeSuffix;
    for (const ConversionRecord& r : ReadConversionRecords(list)) {
        if (UpperCase(r.OldArchive.view()) == UpperCase(upload)) return true;
    }
    return false;
}

// Finishes a placed conversion that a run left unfinished, as that run
// would have: the run state is set up for the archive and put back after.
void FinishLeftConversion(const ConversionJournal& j) {
    RunState& run = Run();
    ConfigState& config = Config();
    const RunState saved_run = run;
    const PackerEntry saved_cvt = config.CvtPack;
    const auto saved_delete = config.cfg.DeleteOldArchives;
    const DosPathParts upload = SplitDosPath(j.Upload.view());
    const DosPathParts target = SplitDosPath(j.Target.view());
    run.upload.dir = upload.dir;
    run.upload.name = upload.name;
    run.upload.ext = run.upload.old_ext = upload.ext;
    run.upload.pic_desc = j.PicDesc.str();
    run.RunMode = j.run_mode;
    run.upload.av_secured = false;
    run.upload.verdict.clear_refusal();
    run.upload.verdict.clear_not_checked();
    config.CvtPack.Extension = target.ext.empty() ? std::string() : target.ext.substr(1);
    const std::string diz = j.Stage.str() + "\\" + kDizCopy;
    if (Exists(diz)) (void)CopyFile(diz, DizWorkFile(), Durable::No);
    LogLine("! " + j.Upload.str() + " was converted to " + target.name + target.ext +
            " by a run that ended before it was done: finished now");

    bool finished = true;
    std::string path = j.Upload.str();
    PackerEntry packer = config.CvtPack;
    if (j.run_mode == OneFileA) {
        // The "/B" run finishes it: it only has to know.
        (void)Dos().set_attributes(j.Target.view(), attr::kHidden | attr::kArchive);
        if (!HasConversionRecord(j.Upload.view())) {
            ConversionRecord record;
            record.ConfigFile = config.CfgFileName;
            record.PackerIndex = static_cast<std::uint16_t>(FindPacker(config.packers, config.CvtPack.Extension.view()));
            record.OldArchive = j.Upload.view();
            record.PicDesc = j.PicDesc.view();
            AppendConversionRecord(record);
        }
        if (j.flags & ConversionJournal::RecordNew) WRITEDAT(upload.name + upload.ext);
    } else {
        const bool list = (j.flags & ConversionJournal::ChangeList) && ListStillToChange(j);
        config.cfg.DeleteOldArchives = (j.flags & ConversionJournal::DeleteOld) ? 1 : 0;
        finished = AFTER_CNVT(run.upload, path, packer, list) && FinishLeftEntry();
    }
    if (finished && (j.flags & ConversionJournal::RecordNew)) WRITEDAT(target.name + target.ext);
    (void)Dos().remove_file(DizWorkFile());
    // The run that ended never marked its area done: it is read again, and
    // the rest of its uploads checked.
    if (finished) DateDatForRescan();
    if (finished) {
        RemoveStageDir(j.Stage.str());
        RemoveJournal();
    } else {
        LogLine("! " + j.Upload.str() + ": its list entry could not be changed; the next run tries again");
    }
    const std::int32_t not_checked = run.NotCheckedCount + (finished ? 0 : 1);
    run = saved_run;
    run.NotCheckedCount = not_checked;
    config.CvtPack = saved_cvt;
    config.cfg.DeleteOldArchives = saved_delete;
}

}  // namespace

bool StageOpen() { return g_stage.open; }

std::optional<std::string> OpenStage() {
    const RunState& run = Run();
    if (g_stage.open) return g_stage.dir;
    const std::string dir = run.upload.dir + StageDirName(run.NodeSuffix);
    ConversionJournal journal;
    journal.phase = ConversionJournal::Staging;
    journal.run_mode = run.RunMode;
    journal.Upload = run.upload.dir + run.upload.name + run.upload.old_ext;
    journal.Target = run.upload.dir + run.upload.name + run.upload.ext;
    journal.Stage = dir;
    // Noted before anything is made, so that nothing made is ever unknown.
    if (!WriteJournal(journal)) {
        LogLine("! Could not write " + JournalPath() + ": nothing is changed in " + run.upload.dir);
        return std::nullopt;
    }
    RemoveStageDir(dir);  // left over by a run of this node
    if (const Status made = Dos().make_dir(dir); !made) {
        LogLine("! Could not make " + dir + " (" + std::string(describe(made.error())) + ")");
        RemoveJournal();
        return std::nullopt;
    }
    (void)Dos().set_attributes(dir, attr::kDirectory | attr::kHidden);
    g_stage = Stage{true, false, dir, journal};
    CallAtRunEnd(AbandonStage);  // a run that ends early throws away what is staged
    EmitDebugLine("STAGE : " + dir);
    return dir;
}

std::string StagedPath(std::string_view name_ext) { return g_stage.dir + "\\" + std::string(name_ext); }

std::optional<std::string> StageCopy(std::string_view path) {
    if (!OpenStage()) return std::nullopt;
    const DosPathParts parts = SplitDosPath(path);
    const std::string copy = StagedPath(parts.name + parts.ext);
    // Committed by PlaceCopy before it takes the file's place.
    if (const Status copied = CopyFile(path, copy, Durable::No); !copied) {
        LogLine("! Could not copy " + std::string(path) + " to " + copy + " (" + std::string(describe(copied.error())) + ")");
        DiscardStage();
        return std::nullopt;
    }
    return copy;
}

Placed PlaceConversion(bool record_new) {
    RunState& run = Run();
    const ConfigState& config = Config();
    const std::string upload = run.upload.dir + run.upload.name + run.upload.old_ext;
    const std::string target = run.upload.dir + run.upload.name + TargetExt();
    const std::string staged = StagedPath(run.upload.name + TargetExt());
    const bool same_name = UpperCase(upload) == UpperCase(target);
    const bool delete_old = config.cfg.DeleteOldArchives != 0;

    ConversionJournal& j = g_stage.journal;
    j.phase = ConversionJournal::Committing;
    j.flags = 0;
    if (delete_old) j.flags |= ConversionJournal::DeleteOld;
    if ((config.cfg.BaseFlags & base_flag::UpdateBase) && !IsBase(base_mode::Rafm120)) j.flags |= ConversionJournal::ChangeList;
    if (record_new) j.flags |= ConversionJournal::RecordNew;
    j.Upload = upload;
    j.Target = target;
    // The old archive, packed anew under its own name and kept: FOO.ZIP stays as FOO.ZI_.
    j.KeptAs = same_name && !delete_old ? run.upload.dir + run.upload.name + "." + run.upload.old_ext.substr(1, 2) + "_" : std::string();
    j.PicDesc = run.upload.pic_desc;
    if (Exists(DizWorkFile())) (void)CopyFile(DizWorkFile(), StagedPath(kDizCopy), Durable::Yes);  // read back after a crash
    if (run.RunMode == OneFileA) (void)Dos().set_attributes(staged, attr::kHidden | attr::kArchive);  // never seen before "/B"
    if (auto file = Dos().open(staged, OpenMode::ReadOnly)) (void)file->commit();
    if (!WriteJournal(j)) {
        LogLine("! Could not write " + JournalPath() + ": " + upload + " stays as it was");
        DiscardStage();
        return Placed::Failed;
    }
    Status placed;
    std::vector<std::string> volumes;
    if (same_name) {
        if (delete_old) volumes = FurtherArjVolumes(upload, upload);
        if (!j.KeptAs.empty()) placed = Dos().replace(upload, j.KeptAs.view());
        if (placed) placed = Dos().replace(staged, upload);
    } else {
        placed = Dos().rename(staged, target);  // never over a file of that name
    }
    if (!placed) {
        if (!same_name && Exists(target)) {
            DiscardStage();
            return Placed::TargetExists;
        }
        LogLine("! Could not put " + staged + " in place (" + std::string(describe(placed.error())) + ")");
        if (!j.KeptAs.empty() && !Exists(upload)) (void)Dos().rename(j.KeptAs.view(), upload);
        DiscardStage();
        return Placed::Failed;
    }
    (void)Dos().flush_dir(run.upload.dir);
    g_stage.placed = true;
    // A multiple-volume archive packed anew as one: its old volumes go.
    for (const auto& v : volumes) (void)Dos().remove_file(v);
    EmitDebugLine("STAGE : " + staged + " put in place");
    return Placed::Done;
}

bool PlaceCopy(std::string_view path) {
    const DosPathParts parts = SplitDosPath(path);
    const std::string copy = StagedPath(parts.name + parts.ext);
    const auto attributes = Dos().get_attributes(path);
    if (auto file = Dos().open(copy, OpenMode::ReadOnly)) (void)file->commit();
    const Status placed = Dos().replace(copy, path);
    if (!placed) {
        LogLine("! Could not put " + copy + " in place (" + std::string(describe(placed.error())) + ")");
        DiscardStage();
        return false;
    }
    (void)Dos().flush_dir(Run().upload.dir);
    if (attributes) (void)Dos().set_attributes(path, *attributes);
    EndStage();
    return true;
}

void EndStage() {
    if (!g_stage.open) return;
    RemoveStageDir(g_stage.dir);
    RemoveJournal();
    g_stage = Stage{};
}

void DiscardStage() {
    if (!g_stage.open) return;
    EmitDebugLine("STAGE : " + g_stage.dir + " thrown away");
    EndStage();
}

void LeaveStageForNextRun() { g_stage = Stage{}; }

void EndStageAfterEntry() {
    const auto j = ReadJournal();
    if (!j || j->phase != ConversionJournal::Committing) return;
    RemoveStageDir(j->Stage.str());
    RemoveJournal();
}

void AbandonStage() {
    if (!g_stage.open) return;
    if (g_stage.placed) {
        // Placed, but not finished: the next run finishes it.
        LeaveStageForNextRun();
        return;
    }
    DiscardStage();
}

void RecoverUnfinishedWork() {
    const RunState& run = Run();
    RemoveTempListsLeftBehind();
    (void)Dos().remove_file(PreparedDizFile());
    const std::string work = Config().cfg.TmpDrive.str().substr(0, 1) + ":" + run.TmpDirName;
    if (DirExists(work)) {
        EmitDebugLine("RECOVER : " + work);
        if (Dos().remove_tree(work)) {
            LogLine("! " + work + " was left by a run that ended early: emptied");
        } else {
            LogLine("! Could not empty " + work);
        }
    }
    if (!Exists(JournalPath())) return;
    const auto j = ReadJournal();
    if (!j) {
        LogLine("! " + JournalPath() + " is damaged: removed");
        RemoveJournal();
        return;
    }
    EmitDebugLine("RECOVER : " + j->Upload.str() + " -> " + j->Target.str());
    const DosPathParts target = SplitDosPath(j->Target.view());
    const std::string staged = j->Stage.str() + "\\" + target.name + target.ext;
    const bool placed = j->phase == ConversionJournal::Committing && !Exists(staged) && Exists(j->Target.view());
    if (!placed) {
        // Nothing reached the upload, or the old archive was pushed aside
        // just before the new one was to take its name: it comes back.
        if (!j->KeptAs.empty() && !Exists(j->Upload.view()) && Exists(j->KeptAs.view())) {
            (void)Dos().rename(j->KeptAs.view(), j->Upload.view());
        }
        if (DirExists(j->Stage.view())) {
            RemoveStageDir(j->Stage.str());
            LogLine("! " + j->Upload.str() + " stays as it was: the work of a run that ended early was thrown away");
        }
        (void)Dos().remove_file(ListTempName(SplitDosPath(j->Upload.view()).dir));
        RemoveJournal();
        return;
    }
    FinishLeftConversion(*j);
}

}  // namespace mrv
