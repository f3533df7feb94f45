#include "checker/archive/archive_pipeline.h"

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/archive/archive_description.h"
#include "checker/archive/archive_inspection.h"
#include "checker/archive/archive_ops.h"
#include "checker/archive/crc_search.h"
#include "checker/archive/insert_file.h"
#include "checker/archive/nested_archives.h"
#include "checker/archive/self_extracting.h"
#include "checker/archive/staged_archive.h"
#include "checker/archive/unpack_limits.h"
#include "checker/archive/unwanted_files.h"
#include "checker/archive/unwanted_list.h"
#include "checker/archive/upload_log_lines.h"
#include "checker/archive/virus_scan.h"
#include "checker/bases/files_bbs.h"
#include "checker/bases/left_entry.h"
#include "checker/checks/conversion_bookkeeping.h"
#include "checker/checks/dispositions.h"
#include "checker/checks/hack_list.h"
#include "checker/checks/picture_checks.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/check_database.h"
#include "checker/services/node_waiting.h"
#include "checker/services/not_checked.h"
#include "checker/services/run_end.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/wild_delete.h"
#include "common/log/log_file.h"
#include "common/run_error.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"
#include "platform/pc_hardware.h"
#include "platform/process_info.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

RunState& Run() { return Checker().run; }
ConfigState& Config() { return Checker().config; }

std::string TmpDrive() { return Config().cfg.TmpDrive.str().substr(0, 1) + ":"; }
std::string WorkDir() { return TmpDrive() + Run().TmpDirName; }
std::string TargetExt() { return "." + Config().CvtPack.Extension.str(); }
std::string ArchivePath(const Upload& upload) { return upload.dir + upload.name + upload.ext; }
// The name under which an earlier version set an archive aside while packing
// it anew under its own name.
std::string SetAsidePath(const Upload& upload) { return upload.dir + upload.name + "." + Run().NodeSuffix; }
std::string TargetPath(const Upload& upload) { return upload.dir + upload.name + TargetExt(); }

// Scanning is on: an upload is not checked when it needs the scan and no
// scanner can do it.
bool ScanOn() { return Config().cfg.VirusScan != 0; }
bool SecuredAndKept(const CheckState& c, const Upload& upload) { return upload.av_secured && c.Pk.Repack == 0; }

void Must(const Status& s, const char* where) {
    if (!s) RaiseRunTimeError(code_of(s.error()), where);
}

// Takes the archive's date and size; an archive that cannot be opened even
// with its attributes reset ends the run through the error report.
void TakeDateAndSize(Upload& upload, const std::string& path) {
    auto file = Dos().open(path, OpenMode::ReadOnly);
    if (!file) {
        (void)Dos().set_attributes(path, attr::kArchive);
        file = Dos().open(path, OpenMode::ReadOnly);
        if (!file) RaiseRunTimeError(code_of(file.error()), "CHKFILE " + path);
    }
    EmitDebugLine("Datum holen  Handle : 5");
    upload.old_time = file->get_time().value_or(0);
    upload.size = static_cast<std::int32_t>(file->size().value_or(0));
}

void GiveDateBack(const Upload& upload, const std::string& path) {
    auto file = Dos().open(path, OpenMode::WriteOnly);
    if (!file) return;  // passed over
    if (upload.old_time) (void)file->set_time(*upload.old_time);
}

// The target name is taken: the archive stays as it is.
void CantConvert(const CheckState& c, const Upload& upload) {
    if (c.ExtChanged && !upload.sfx_unpacked) return;  // silently
    Screen().SetMessie("Can't convert file, " + upload.name + TargetExt() + " already exists!");
    LogLine("    ! Can't convert file, " + TargetPath(upload) + " already exists!");
}

void ConversionFailed(const Upload& upload) {
    LogLine("    ! Conversion failed: " + upload.dir + upload.name + upload.old_ext + " stays as it was");
}

// Packs the work directory anew with the conversion packer, into this
// node's stage beside the upload. The upload is not touched until the new
// archive is complete and in place (PlaceConversion); a packer that fails
// leaves nothing behind, its temp files included.
void PackAnew(CheckState& c, Upload& upload) {
    Screen().SetAction(action::kConvert);
    EmitDebugLine("CHKFILE : CVT");
    const std::string target = TargetPath(upload);
    const bool same_name = UpperCase(upload.dir + upload.name + upload.old_ext) == UpperCase(target);
    if (!same_name && FileExists(target)) {
        CantConvert(c, upload);
        return;
    }
    if (!OpenStage()) {
        ConversionFailed(upload);
        return;
    }
    const std::string staged = StagedPath(upload.name + TargetExt());
    const PackerEntry& cvt = Config().CvtPack;
    const PackerExit exit = RunPacker(cvt.PackProgram.view(), cvt.PackDirParams.str() + " " + staged + " *.*");
    c.ExitCode = exit.exit_code;
    c.DosErr = exit.start_error;
    if (exit.exit_code == 8) {
        Screen().SetMessie("Error: RAM Memory is too low for Packing ! - I skipped it.");
        LogLine("    ! Memory too low for Packing ..................................... Skipped");
        DiscardStage();
        return;
    }
    if (exit.exit_code != 0) {
        Screen().SetMessie(cvt.PackProgram.str() + " reported ErrorLevel while packing.");
        LogLine("  ! " + cvt.PackProgram.str() + " reported an ErrorLevel while packing.");
        ConversionFailed(upload);
        DiscardStage();
        return;
    }
    if (!FileExists(staged)) {
        Screen().SetMessie("Converted Archiv not found !");
        LogLine("! Converted Archiv not found !");
        LogLine("  Check Config of " + cvt.Extension.str());
        DiscardStage();
        return;
    }
    c.Converted = c.Staged = true;
    upload.diz_pending = false;
    {
        auto file = Dos().open(staged, OpenMode::WriteOnly);
        if (!file) {
            (void)Dos().set_attributes(staged, attr::kArchive);
            file = Dos().open(staged, OpenMode::WriteOnly);
            if (!file) RaiseRunTimeError(code_of(file.error()), "CHKFILE " + staged);
        }
        if (upload.old_time) (void)file->set_time(*upload.old_time);
    }
    EmitDebugLine("AfterCon I");
    c.Pk = Config().CvtPack;  // the staged archive is the conversion packer's
}

// Whether SUBSCANFILE records the archive in MV-UAC.DAT after its check.
bool RecordedAfterCheck() {
    const RunState& run = Run();
    return run.RunMode != OneFile && !EftEnabled(1) && !XfdEnabled(1) && !IsBase(base_mode::Ezy102);
}

// A staged conversion takes its place, and the description list and the
// old archive follow. False when it could not be put in place (the archive
// stays as it was).
bool FinishConversion(CheckState& c, Upload& upload, std::string& path) {
    RunState& run = Run();
    switch (PlaceConversion(RecordedAfterCheck())) {
        case Placed::Done: break;
        case Placed::TargetExists:
            CantConvert(c, upload);
            c.Converted = c.Staged = false;
            return false;
        case Placed::Failed:
            ConversionFailed(upload);
            c.Converted = c.Staged = false;
            return false;
    }
    c.Staged = false;
    if (run.RunMode == OneFileA) {
        VOR_CNVT(upload, path, c.Pk, true);
        c.VorDone = true;
        EndStage();
    } else if (AFTER_CNVT(upload, path, c.Pk)) {
        // Where the driver writes the board's entry after the check, the
        // note stays until it has (EndStageAfterEntry).
        if (DriverWritesEntry()) {
            LeaveStageForNextRun();
        } else {
            EndStage();
        }
    } else {
        // In place, but its list entry could not be changed: the old archive
        // stays too, and the next run of this node finishes the job.
        LeaveStageForNextRun();
        return true;
    }
    Screen().ShowDiskLabel(upload.name, upload.ext, ShownArchiveOf(upload, run));
    KnownNames().AddName(upload.name + upload.ext);  // the walk must not check the new archive again
    return true;
}


// Changes the archive in its present form: unwanted files out, the insert
// file and FILE_ID.DIZ in, the banner comment. A packer that cannot do its
// job leaves the upload not checked, and nothing more is changed.
// Whether ChangeArchive will run a packer on the archive.
bool ChangesPlanned(const CheckState& c, const Upload& upload) {
    const ConfigState& config = Config();
    const PackerEntry& pk = c.Pk;
    if (SecuredAndKept(c, upload) || pk.PackProgram.empty() || upload.verdict.refused() || IsNotChecked()) return false;
    return (config.cfg.RemoveUnwanted && !c.UnwDone && FileExists(UnwantedWorkList())) ||
           (config.cfg.AddInsert && !c.InsDone && !config.cfg.InsertFile.empty()) ||
           (config.cfg.WriteDizToArchive && upload.diz_pending) ||
           (config.cfg.StampBanner && !config.cfg.BannerFile.empty() && !pk.CommentParams.empty());
}

void ChangeArchive(CheckState& c, const Upload& upload, const std::string& path) {
    const ConfigState& config = Config();
    const RunState& run = Run();
    const PackerEntry& pk = c.Pk;
    const auto allowed = [&] {
        return !SecuredAndKept(c, upload) && !pk.PackProgram.empty() && !upload.verdict.refused() && !IsNotChecked();
    };
    const auto report = [&](const PackerExit& e) {
        if (e.exit_code != 0 && !IsNotChecked()) ReportPackerError(e.exit_code, pk);
    };
    if (allowed() && config.cfg.RemoveUnwanted && !c.UnwDone && FileExists(UnwantedWorkList())) {
        RemoveUnwantedInArchive(path, c);
    }
    // A password-protected archive gets no advertisement.
    if (allowed() && config.cfg.AddInsert && !c.InsDone && !config.cfg.InsertFile.empty() && !upload.password_protected) {
        EmitDebugLine("CHKFILE : INSERT");
        Screen().SetAction(action::kInsert);
        // A missing insert file is the sysop's to mend, not the upload's
        // fault; packers disagree on it (PKZIP has "nothing to do"), so it
        // is named here and no packer runs.
        const std::string insert = config.cfg.InsertFile.str();
        if (FileExists(insert)) {
            report(RunPacker(pk.PackProgram.view(), pk.PackParams.str() + " " + path + " " + insert));
        } else {
            Screen().SetMessie("Couldn't find " + insert);
            LogLine("    ! Insert file " + insert + " not added (DOS error 2)");
        }
    }
    if (allowed() && config.cfg.WriteDizToArchive && upload.diz_pending) {
        EmitDebugLine("CHKFILE : INSERT DIZ");
        const std::string semaphore = config.HomeDir + "MRVDO.DIZ";
        const std::string diz = config.HomeDir + "FILE_ID.DIZ";
        const std::string prepared = config.HomeDir + "MRVODIZ." + run.NodeSuffix;
        if (WaitSemaphore(semaphore)) CANCELLESC(false);  // asked to stop while waiting
        Screen().SetAction(action::kDescription);
        Screen().SetMessie("Inserting FILE_ID.DIZ");
        const Status erased = Dos().remove_file(diz);
        EmitDebugLine("INSERT DIZ Old Erase Error(" + std::to_string(code_of(erased.error())) + ") : " + diz);
        if (!Dos().rename(prepared, diz)) {
            Screen().SetMessie("WHERE IS MY DIZ ?!?");
        } else {
            EmitDebugLine("INSERT DIZ Old Rename Error(0) : " + prepared + " " + diz);
            report(RunPacker(pk.PackProgram.view(), pk.PackParams.str() + " " + path + " " + diz));
            (void)Dos().remove_file(diz);
        }
        ReleaseSemaphore(semaphore);
    }
    if (allowed() && config.cfg.StampBanner && !config.cfg.BannerFile.empty() && !pk.CommentParams.empty()) {
        EmitDebugLine("CHKFILE : LOGO");
        Screen().SetAction(action::kLogo);
        PackerExit e;
        if (pk.CommentFilePrefix.view() == "<") {
            e = RunPacker("COMMAND.COM", " /C " + pk.PackProgram.str() + " " + pk.CommentParams.str() + " " + path + " <" +
                                             config.cfg.BannerFile.str());
        } else {
            e = RunPacker(pk.PackProgram.view(), pk.CommentParams.str() + " " + path + " " + pk.CommentFilePrefix.str() +
                                                     config.cfg.BannerFile.str());
        }
        report(e);
    }
}

// An upload that reads as two archive formats at once (an ARJ with a ZIP
// directory at its end, say) would show each reader something else: only
// one half could be checked. It is refused as a bad archive.
void RefuseTwoFormats(Upload& upload, const std::string& formats) {
    RunState& run = Run();
    ++run.ProcessedCount;
    if (Config().cfg.EftDoor & 1) (void)Dos().remove_file("GOOD");
    LogFileHead(upload.name + upload.ext, "");
    LogLine("......Archive is bad");
    LogLine("    ! " + ArchivePath(upload) + " holds two archives at once (" + formats + "): refused");
    upload.verdict.judge_bad();
    Alarm();
    P_B_ARC(upload);
}

}  // namespace

void CleanWorkDir() {
    Screen().SetAction(action::kCleanTempDir);
    SelectDrive(TmpDrive()[0]);
    Must(Dos().change_dir(TmpDrive() + "\\"), "CHKFILE cd \\");
    // Everything, whatever its attributes and names (also names no DOS
    // program could spell), in one walk of the host tree: the file-by-file
    // DOS deletion took minutes for an upload of 100,000 files.
    if (DirExists(WorkDir())) Must(Dos().remove_tree(WorkDir()), "CHKFILE rd");
    SelectDrive(Run().StartDrive.empty() ? Dos().current_drive() : Run().StartDrive[0]);
    if (!Run().StartDrive.empty()) Must(Dos().change_dir(Run().StartDrive + Run().StartDir), "CHKFILE cd start");
}

std::string WorkDirPath() { return WorkDir(); }

void NothingForMe(Upload& upload) {
    EFT_GOOD();
    LogFileHead(upload.name + upload.ext, "");
    LogLine("......Nothing for me");
    upload.pic_desc.clear();
    upload.nothing_for_me = true;
}

void PrepareWorkDir() {
    SelectDrive(TmpDrive()[0]);
    Must(Dos().change_dir(TmpDrive() + "\\"), "PrepareWorkDir");
    if (!Dos().make_dir(WorkDir())) {
        // Left over from an earlier check: emptied, whatever its files are
        // called, and made anew.
        Must(Dos().remove_tree(WorkDir()), "PrepareWorkDir");
        Must(Dos().make_dir(WorkDir()), "PrepareWorkDir");
    }
    Must(Dos().change_dir(WorkDir()), "PrepareWorkDir");
}

void Alarm() {
    // No keyboard lights or floppy motors to drive here: the tones sound as
    // the bell, the lamps stay dark.
    for (int i = 1; i <= 5; ++i) {
        if (Config().cfg.Noise) Tone(i * 150, 150);
        KeyboardLamp(kNumLockLamp, true);
        if (Config().cfg.Noise) Tone((6 - i) * 150, 150);
        KeyboardLamp(kNumLockLamp, false);
    }
}

void CHKFILE(const PackerEntry& row, Upload& upload, std::string& path) {
    RunState& run = Run();
    ConfigState& config = Config();
    CheckState c;
    c.Pk = row;
    EmitDebugLine("CHKFILE : " + ArchivePath(upload) + " Pack : " + c.Pk.Extension.str());
    if (run.RunMode != OneFileB) upload.pic_desc.clear();
    c.ExtChanged = upload.old_ext != upload.ext;
    if (!c.ExtChanged && !upload.sfx_unpacked) Screen().ResetActions();
    upload.av_secured = ArcSecured(path, c.Pk.Extension.view());
    if (upload.av_secured) {
        Screen().ShowStatusLine("[ -AV secured ]");
        EmitDebugLine("[ -AV secured ]");
    } else {
        Screen().ShowStatusLine(upload.base_desc[0]);
    }
    upload.diz_pending = false;
    if (config.cfg.CvtPackIndex == 0 || config.CvtPack.PackProgram.empty()) config.CvtPack = c.Pk;
    CU2tmp();
    if (run.RunMode == OneFileB && upload.old_ext != TargetExt()) {
        path = TargetPath(upload);
        c.Converted = c.UnwDone = c.InsDone = true;
    }
    Screen().ShowDiskLabel(upload.name, upload.ext, ShownArchiveOf(upload, run));
    Screen().SetMessie("Checking archive");
    ++run.ProcessedCount;
    upload.memory_low = false;
    TakeDateAndSize(upload, path);
    if (config.cfg.EftDoor & 1) (void)Dos().remove_file("GOOD");
    if (run.RunMode != OneFileB) {
        LogFileHead(upload.name + upload.ext, "");
    } else {
        upload.ext = TargetExt();
        path = ArchivePath(upload);
    }
    if (upload.sfx_unpacked && EscHit()) CANCELLESC(true);

    if (run.RunMode != OneFileB) {
        // Test and unpack. The test runs with the unpacker; without one
        // nothing here can test or open the archive.
        c.NeedUnpack = c.Pk.Repack == 2 || (c.Pk.Repack == 1 && upload.av_secured) || ScanOn() ||
                       upload.ext != TargetExt() || (config.cfg.BaseFlags & base_flag::ReadFileIdDiz) ||
                       (config.cfg.BaseFlags & base_flag::ReadDescSdi);
        // What no packer shows: a second archive in the same bytes, a
        // member named twice. A self-extractor was read before its unpack.
        const ArchiveInspection inspection =
            upload.sfx_unpacked ? ArchiveInspection{} : InspectArchive(path, c.Pk.Extension.view());
        const bool inspected = AcceptInspection(upload, inspection, path);
        if (!inspected) {
            // Refused as it is: neither tested nor unpacked.
        } else if (!upload.sfx_unpacked && c.Pk.UnpackProgram.empty()) {
            MarkNotChecked("unpacker for " + c.Pk.Extension.str() + " not found");
        } else if (!upload.sfx_unpacked && !c.NeedUnpack) {
            CRCCHECK(upload, path, c.Pk, inspection.enciphered ? Enciphered::Yes : Enciphered::No);
        }
        if (inspected && !c.Pk.UnpackProgram.empty() && c.NeedUnpack) {
            if (!upload.sfx_unpacked) {
                Screen().SetAction(action::kUnpack);
                PrepareWorkDir();
                UNPACKFILE(upload, path, c.Pk, config.CvtPack, inspection.enciphered ? Enciphered::Yes : Enciphered::No);
                // Whatever the packer let through: no link may lead out of
                // the work directory.
                if (const int links = Dos().remove_links_below(WorkDir()); links > 0) {
                    LogLine("  ! " + std::to_string(links) + " symbolic link(s) in the archive removed");
                    upload.verdict.judge_bad();
                }
                // Every member must be there to be scanned.
                if (!upload.verdict.judged_bad() && !upload.password_protected && !upload.memory_low && !IsNotChecked()) {
                    const std::string left = MembersLeftOut(inspection, WorkDir(), UnpacksFlat(config.CvtPack));
                    if (!left.empty()) MarkNotChecked(left);
                }
            }
            // Unwanted files, found by content and by name, leave the work tree.
            if (!SecuredAndKept(c, upload) && !IsNotChecked()) {
                SearchCRC(upload, WorkDir() + "\\");
                if (config.cfg.RemoveUnwanted && FileExists(UnwantedWorkList())) KILLINDIR(upload, WorkDir() + "\\", c);
            }
            if (!upload.verdict.judged_bad() && !upload.memory_low && !IsNotChecked()) {
                // Checks in the work directory: the scan covers the whole tree.
                if (ScanOn() && !config.cfg.ScannerSubdirs && NeedsScan(WorkDir())) ScanUnpacked(upload, WorkDir());
                // The archive's own description out, the file base's in.
                if (!IsNotChecked()) {
                    GETDESC(upload, c.LowRes);
                    PrepareDiz(upload, c.Pk);
                }
                bool verdict_written = false;
                if (!upload.verdict.refused() && !IsNotChecked()) {
                    // The upload's verdict waits for its inner archives.
                    const char* verdict = upload.password_protected                          ? "Password protected !"
                                          : ScanOn() && config.cfg.ScannerSubdirs ? ".......CRC Test okay"
                                                                                   : "No problems detected";
                    // Archives inside the archive, each in a directory of its own.
                    c.Depth = 1;
                    OPENINARC(upload, c, run.TmpDirName + "\\", "");
                    Screen().ShowDiskLabel(upload.name, upload.ext, ShownArchiveOf(upload, run));
                    Screen().SetMessie("Checking archive");
                    Must(Dos().change_dir(WorkDir()), "CHKFILE cd work");
                    if (ScanOn() && config.cfg.ScannerSubdirs && !IsNotChecked() && NeedsScan(WorkDir())) {
                        ScanUnpacked(upload, WorkDir());
                    }
                    DisposeOIADir();
                    if (c.Cancel) CANCELLESC(true);
                    if (!upload.verdict.refused()) {
                        // Not checked on the upload's own line: that line said it.
                        if (!IsNotChecked()) {
                            FinishUploadLine(upload, c, verdict);
                        } else if (c.InnerLines && !upload.verdict.reason_own_line()) {
                            FinishUploadLine(upload, c, "Not checked: " + upload.verdict.reason());
                        }
                        verdict_written = true;
                    }
                }
                SelectDrive(TmpDrive()[0]);
                if (upload.verdict.infected()) {
                    Screen().SetMessie("Found Virus !");
                    FinishUploadLine(upload, c, ".........Found Virus");
                    Alarm();
                } else if (upload.verdict.judged_bad()) {
                    if (c.LowRes) {
                        FinishUploadLine(upload, c, "......Low Resolution!");
                    } else if (!verdict_written && c.InnerLines) {
                        FinishUploadLine(upload, c, "......Archive is bad");
                    }
                    Alarm();
                }
            }
            if (config.cfg.AddInsert && !config.cfg.InsertFile.empty() && !IsNotChecked()) {
                INSERTINDIR(upload, WorkDir() + "\\", c);
            }
            // Conversion. An upload that could not be checked is never
            // packed anew: it stays as it was uploaded. The new archive is
            // made in the stage; it takes its place once the changes to the
            // archive itself are made too.
            const bool forced = c.Pk.Repack == 2 || (c.Pk.Repack == 1 && upload.av_secured) || upload.sfx_unpacked;
            const bool refused = upload.old_ext == TargetExt() || upload.verdict.refused() || upload.memory_low ||
                                 c.Cancel || upload.password_protected || SecuredAndKept(c, upload);
            if (!IsNotChecked() && (forced || !refused)) PackAnew(c, upload);
            // After conversion and clean-up.
            path = upload.dir + upload.name + upload.old_ext;
            EmitDebugLine("AfterCon II");
            if (c.ExtChanged && !c.Converted && !upload.password_protected && !upload.verdict.refused() && !IsNotChecked()) {
                AFTER_CNVT(upload, path, c.Pk);
            }
            EmitDebugLine("AfterCon III");
            if (!c.Converted && !c.ExtChanged && !upload.verdict.refused() && !IsNotChecked()) {
                if (run.RunMode == OneFileA) {
                    if (!c.VorDone) {
                        VOR_CNVT(upload, path, c.Pk, false);
                        c.VorDone = true;
                    }
                } else {
                    CHANGE_FBBS1(upload);
                }
            }
            CleanWorkDir();
            if (c.Cancel) ENDELOG(1);
            if (run.RunMode == OneFileA && c.Converted) {
                if ((config.cfg.EftDoor & 1) && !upload.verdict.refused()) {
                    auto good = Dos().create("GOOD");
                    if (!good) RaiseRunTimeError(code_of(good.error()), "CHKFILE GOOD");
                }
                if (IsNotChecked()) {
                    DiscardStage();
                } else if (!FinishConversion(c, upload, path) && !c.VorDone) {
                    VOR_CNVT(upload, path, c.Pk, false);  // recorded as checked, not converted
                    c.VorDone = true;
                }
                KnownNames().AddName(upload.name + upload.ext);
                return;
            }
        }
    }

    // Changes made to the archive itself, dating and verdict. A virus or a
    // broken archive found is a verdict whatever failed later; an upload
    // that could not be checked gets none and is left as it was. The changes
    // are made to the staged conversion, or to a staged copy of the archive,
    // never to the upload under its own name.
    std::string work_on = path;  // A in its present form
    bool staged_copy = false;
    if (c.Staged) {
        work_on = StagedPath(upload.name + TargetExt());
    } else if (!upload.memory_low && ChangesPlanned(c, upload)) {
        if (auto copy = StageCopy(path)) {
            work_on = *copy;
            staged_copy = true;
        }
    }
    if (!upload.memory_low && !IsNotChecked() && (c.Staged || staged_copy)) ChangeArchive(c, upload, work_on);
    if (!upload.verdict.judged_bad() && !IsNotChecked()) {
        if (config.cfg.TouchFiles) {
            (void)TouchFile(work_on);
        } else {
            GiveDateBack(upload, work_on);
        }
    }
    if (c.Staged) {
        if (IsNotChecked()) {
            DiscardStage();
        } else if (!FinishConversion(c, upload, path) && !upload.verdict.refused()) {
            CHANGE_FBBS1(upload);  // the description of the archive as it stays
        }
    } else if (staged_copy) {
        if (!IsNotChecked() && !upload.verdict.refused()) {
            (void)PlaceCopy(path);
        } else {
            DiscardStage();
        }
    }
    if (upload.verdict.refused()) {
        P_B_ARC(upload);
    } else if (!IsNotChecked()) {
        EFT_GOOD();
    }
}

MaybeRunEnd NormalCvt(Upload& upload, const std::string& path_in) {
    RunState& run = Run();
    ConfigState& config = Config();
    if (EscHit()) return RunEnd::cancelled(false);
    Screen().ShowDiskLabel(upload.name, upload.ext, ShownArchiveOf(upload, run));
    upload.sfx_unpacked = upload.password_protected = upload.nothing_for_me = false;
    upload.verdict.clear_refusal();
    BeginCheck();
    BeginUnpackTotals(TmpDrive()[0]);
    // A description file left by an earlier upload that never reached the
    // file base (an infected one) must not become this upload's.
    if (FileExists(DizWorkFile())) (void)Dos().remove_file(DizWorkFile());
    // An archive set aside by a run that was killed comes back first.
    if (!FileExists(path_in) && FileExists(SetAsidePath(upload))) (void)Dos().rename(SetAsidePath(upload), path_in);
    if (HackListCheck(upload)) {  // a known-bad release, disposed of
        EndCheck();
        return std::nullopt;
    }
    upload.old_ext = upload.ext;
    // The content decides where it disagrees with the extension: a ZIP
    // uploaded as FOO.ARJ is checked as the ZIP it is.
    const ArchiveContent content = ReadArchiveContent(path_in);
    const int ext_row = FindPacker(config.packers, upload.ext);
    const int row = PackerForContent(upload.ext, content, config.cfg.VerifyArchive != 0);
    const std::size_t cvt = config.cfg.CvtPackIndex < PackerTable::kRows ? config.cfg.CvtPackIndex : 0;
    config.CvtPack = config.packers.rows[cvt];
    EmitDebugLine("NormalCvt : " + config.CvtPack.Extension.str());
    if (auto end = WaitSemaphore(upload.dir + "MRVDO.DIR")) {
        EndCheck();
        return end;
    }
    std::string path = path_in;
    const std::string& ext = upload.ext;
    const bool program_ext = ext == ".EXE" || ext == ".COM" || ext == ".SYS" || ext == ".OVL";
    // An upload read as an archive by its extension must not be a second
    // archive as well (self-extracting .EXE files are that by design).
    const std::string two_formats = ext == ".EXE" || ext_row == 0 ? std::string() : TwoFormats(content);
    if (!two_formats.empty()) {
        RefuseTwoFormats(upload, two_formats);
    } else if (row != 0) {
        const PackerEntry& pk = config.packers.rows[static_cast<std::size_t>(row)];
        if (row != ext_row) {
            EmitDebugLine("NormalCvt : content is " + pk.Extension.str());
            LogLine("    ! " + ArchivePath(upload) + " is " + pk.Extension.str() + " inside: checked as one");
        }
        CHKFILE(pk, upload, path);
    } else if (ext == ".EXE" && config.cfg.ProcessSfx) {
        CHECKSFX(upload, path);  // an archive may be appended behind the program
    } else if (program_ext || (ext_row != 0 && content.program)) {
        // Programs go to the program scan, and so does a program uploaded
        // under an archive's name.
        CHK_EXE_COM(upload, path);
    } else if (ext == ".GIF") {
        CHK_GIF(upload, path);
    } else if (ext == ".PCX") {
        CHK_PCX(upload, path);
    } else if (ext == ".MOD") {
        CHK_MOD(upload, path);
    } else {
        NothingForMe(upload);
    }
    AbandonStage();  // nothing staged outlives the check that made it
    (void)Dos().remove_file(PreparedDizFile());  // not taken into the archive (a virus, not checked)
    Screen().SetAction(action::kSearchWait);
    ReleaseSemaphore(upload.dir + "MRVDO.DIR");
    EndCheck();
    if (EscHit()) return RunEnd::cancelled(false);
    return std::nullopt;
}

}  // namespace mrv
