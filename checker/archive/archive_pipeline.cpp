#include "checker/archive/archive_pipeline.h"

#include "checker/archive/archive_ops.h"
#include "checker/archive/crc_search.h"
#include "checker/archive/insert_file.h"
#include "checker/archive/unwanted_files.h"
#include "checker/archive/unwanted_list.h"
#include "checker/run/check_database.h"
#include "checker/screens/checker_screen.h"
#include "checker/checks/conversion_bookkeeping.h"
#include "checker/checks/dispositions.h"
#include "checker/checks/hack_list.h"
#include "checker/checks/picture_checks.h"
#include "checker/bases/files_bbs.h"
#include "checker/run/node_waiting.h"
#include "checker/run/not_checked.h"
#include "checker/run/run_end.h"
#include "checker/run/run_state.h"
#include "checker/archive/virus_scan.h"
#include "common/debug_hook.h"
#include "base/dos_path_text.h"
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
std::string ArchivePath() { return Run().ArcDir + Run().ArcName + Run().ArcExt; }
std::string SetAsidePath() { return Run().ArcDir + Run().ArcName + "." + Run().NodeSuffix; }
std::string TargetPath() { return Run().ArcDir + Run().ArcName + TargetExt(); }

// Scanning is on: an upload is not checked when it needs the scan and no
// scanner can do it.
bool ScanOn() { return Config().cfg.VirusScan != 0; }
bool SecuredAndKept(const CheckState& c) { return Run().AvSecured && c.Pk.Repack == 0; }

void Must(const Status& s, const char* where) {
    if (!s) RaiseRunTimeError(code_of(s.error()), where);
}

// Takes the archive's date and size; an archive that cannot be opened even
// with its attributes reset ends the run through the error report.
void TakeDateAndSize(const std::string& path) {
    auto file = Dos().open(path, OpenMode::ReadOnly);
    if (!file) {
        (void)Dos().set_attributes(path, attr::kArchive);
        file = Dos().open(path, OpenMode::ReadOnly);
        if (!file) RaiseRunTimeError(code_of(file.error()), "CHKFILE " + path);
    }
    EmitDebugLine("Datum holen  Handle : 5");
    Run().ArcOldTime = file->get_time().value_or(0);
    Run().ArcSize = static_cast<std::int32_t>(file->size().value_or(0));
}

void GiveDateBack(const std::string& path) {
    auto file = Dos().open(path, OpenMode::WriteOnly);
    if (!file) return;  // passed over
    if (Run().ArcOldTime) (void)file->set_time(*Run().ArcOldTime);
}

void RenameBack(const std::string& to) {
    if (FileExists(SetAsidePath())) (void)Dos().rename(SetAsidePath(), to);
}

// Packs the work directory anew as the target archive.
void PackAnew(CheckState& c, std::string& path) {
    RunState& run = Run();
    Screen().SetAction(10);
    EmitDebugLine("CHKFILE : CVT");
    const std::string target = TargetPath();
    if (FileExists(target)) {
        if (!(c.ExtChanged && !run.SfxUnpacked)) {
            Screen().SetMessie("Can't convert file, " + run.ArcName + TargetExt() + " already exists!");
            LogLine("    ! Can't convert file, " + target + " already exists!");
        }
        return;
    }
    const PackerEntry& cvt = Config().CvtPack;
    const PackerExit exit = RunPacker(cvt.PackProgram.view(), cvt.PackDirParams.str() + " " + target + " *.*");
    c.ExitCode = exit.exit_code;
    c.DosErr = exit.start_error;
    if (exit.exit_code == 8) {
        Screen().SetMessie("Error: RAM Memory is too low for Packing ! - I skipped it.");
        LogLine("    ! Memory too low for Packing ..................................... Skipped");
        RenameBack(ArchivePath());
        return;
    }
    if (exit.exit_code != 0) {
        Screen().SetMessie(cvt.PackProgram.str() + " reported ErrorLevel while packing.");
        LogLine("  ! " + cvt.PackProgram.str() + " reported an ErrorLevel while packing.");
        RenameBack(ArchivePath());
        return;
    }
    if (!FileExists(target)) {
        Screen().SetMessie("Converted Archiv not found !");
        LogLine("! Converted Archiv not found !");
        LogLine("  Check Config of " + cvt.Extension.str());
        RenameBack(path);
        return;
    }
    if (Config().cfg.DeleteOldArchives) {
        // A set-aside multiple-volume archive takes its volumes along.
        for (const auto& v : FurtherArjVolumes(SetAsidePath(), ArchivePath())) (void)Dos().remove_file(v);
        (void)Dos().remove_file(SetAsidePath());
    } else {
        const std::string kept = run.ArcDir + run.ArcName + "." + run.ArcExt.substr(1, 2) + "_";
        (void)Dos().rename(SetAsidePath(), kept);
    }
    c.Converted = true;
    run.DizPending = false;
    {
        auto file = Dos().open(target, OpenMode::WriteOnly);
        if (!file) {
            (void)Dos().set_attributes(target, attr::kArchive);
            file = Dos().open(target, OpenMode::WriteOnly);
            if (!file) RaiseRunTimeError(code_of(file.error()), "CHKFILE " + target);
        }
        if (run.ArcOldTime) (void)file->set_time(*run.ArcOldTime);
    }
    EmitDebugLine("AfterCon I");
    if (run.RunMode == OneFileA) {
        VOR_CNVT(path, c.Pk);
        c.VorDone = true;
    } else {
        AFTER_CNVT(path, c.Pk);
    }
    Screen().ShowDiskLabel(run.ArcName, run.ArcExt);
    KnownNames().AddName(run.ArcName + run.ArcExt);  // the walk must not check the new archive again
}

// Removes the work directory and returns to the start drive and directory.
void CleanWorkDir() {
    Screen().SetAction(9);
    SelectDrive(TmpDrive()[0]);
    Must(Dos().change_dir(TmpDrive() + "\\"), "CHKFILE cd \\");
    if (DirExists(WorkDir())) {
        ClearAttrTree(WorkDir() + "\\");
        WILDDEL(WorkDir() + "\\*.*");
        Must(Dos().remove_dir(WorkDir()), "CHKFILE rd");
    }
    SelectDrive(Run().StartDrive.empty() ? Dos().current_drive() : Run().StartDrive[0]);
    if (!Run().StartDrive.empty()) Must(Dos().change_dir(Run().StartDrive + Run().StartDir), "CHKFILE cd start");
}

// Changes the archive in its present form: unwanted files out, the insert
// file and FILE_ID.DIZ in, the banner comment. A packer that cannot do its
// job leaves the upload not checked, and nothing more is changed.
void ChangeArchive(CheckState& c, const std::string& path) {
    const ConfigState& config = Config();
    const RunState& run = Run();
    const PackerEntry& pk = c.Pk;
    const auto allowed = [&] {
        return !SecuredAndKept(c) && !pk.PackProgram.empty() && !run.BadFlag && !run.VirusFlag && !IsNotChecked();
    };
    const auto report = [&](const PackerExit& e) {
        if (e.exit_code != 0 && !IsNotChecked()) ReportPackerError(e.exit_code, pk);
    };
    if (allowed() && config.cfg.RemoveUnwanted && !c.UnwDone && FileExists(UnwantedWorkList())) {
        RemoveUnwantedInArchive(path, c);
    }
    // A password-protected archive gets no advertisement.
    if (allowed() && config.cfg.AddInsert && !c.InsDone && !config.cfg.InsertFile.empty() && !run.PasswordFlag) {
        EmitDebugLine("CHKFILE : INSERT");
        Screen().SetAction(8);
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
    if (allowed() && config.cfg.WriteDizToArchive && Run().DizPending) {
        EmitDebugLine("CHKFILE : INSERT DIZ");
        const std::string semaphore = config.HomeDir + "MRVDO.DIZ";
        const std::string diz = config.HomeDir + "FILE_ID.DIZ";
        const std::string prepared = config.HomeDir + "MRVODIZ." + run.NodeSuffix;
        WaitSemaphore(semaphore);
        Screen().SetAction(2);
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
        Screen().SetAction(11);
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
void RefuseTwoFormats(const std::string& formats) {
    RunState& run = Run();
    ++run.ProcessedCount;
    if (Config().cfg.EftDoor & 1) (void)Dos().remove_file("GOOD");
    LogFileHead(run.ArcName + run.ArcExt, "");
    LogLine("......Archive is bad");
    LogLine("    ! " + ArchivePath() + " holds two archives at once (" + formats + "): refused");
    run.BadFlag = true;
    Alarm();
    P_B_ARC();
}

}  // namespace

void NothingForMe() {
    EFT_GOOD();
    LogFileHead(Run().ArcName + Run().ArcExt, "");
    LogLine("......Nothing for me");
    Run().PicDesc.clear();
    Run().NothingForMeFlag = true;
}

void PrepareWorkDir() {
    SelectDrive(TmpDrive()[0]);
    if (!Dos().make_dir(WorkDir())) {
        // Left over from an earlier check: emptied.
        ClearAttrTree(WorkDir() + "\\");
        WILDDEL(WorkDir() + "\\*.*");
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

void CHKFILE(const PackerEntry& row, std::string& path) {
    RunState& run = Run();
    ConfigState& config = Config();
    CheckState c;
    c.Pk = row;
    EmitDebugLine("CHKFILE : " + ArchivePath() + " Pack : " + c.Pk.Extension.str());
    if (run.RunMode != OneFileB) run.PicDesc.clear();
    c.ExtChanged = run.OldExt != run.ArcExt;
    if (!c.ExtChanged && !run.SfxUnpacked) Screen().ResetActions();
    run.AvSecured = ArcSecured(path, c.Pk.Extension.view());
    if (run.AvSecured) {
        Screen().ShowStatusLine("[ -AV secured ]");
        EmitDebugLine("[ -AV secured ]");
    } else {
        Screen().ShowStatusLine(run.BaseDesc[0]);
    }
    run.DizPending = false;
    if (config.cfg.CvtPackIndex == 0 || config.CvtPack.PackProgram.empty()) config.CvtPack = c.Pk;
    CU2tmp();
    if (run.RunMode == OneFileB && run.OldExt != TargetExt()) {
        path = TargetPath();
        c.Converted = c.UnwDone = c.InsDone = true;
    }
    Screen().ShowDiskLabel(run.ArcName, run.ArcExt);
    Screen().SetMessie("Checking archive");
    ++run.ProcessedCount;
    run.MemLowFlag = false;
    TakeDateAndSize(path);
    if (config.cfg.EftDoor & 1) (void)Dos().remove_file("GOOD");
    if (run.RunMode != OneFileB) {
        LogFileHead(run.ArcName + run.ArcExt, "");
    } else {
        run.ArcExt = TargetExt();
        path = ArchivePath();
    }
    if (run.SfxUnpacked && EscHit()) CANCELLESC(true);

    if (run.RunMode != OneFileB) {
        // Test and unpack. The test runs with the unpacker; without one
        // nothing here can test or open the archive.
        c.NeedUnpack = c.Pk.Repack == 2 || (c.Pk.Repack == 1 && run.AvSecured) || ScanOn() ||
                       run.ArcExt != TargetExt() || (config.cfg.BaseFlags & base_flag::ReadFileIdDiz) ||
                       (config.cfg.BaseFlags & base_flag::ReadDescSdi);
        if (!run.SfxUnpacked && c.Pk.UnpackProgram.empty()) {
            MarkNotChecked("unpacker for " + c.Pk.Extension.str() + " not found");
        } else if (!run.SfxUnpacked && !c.NeedUnpack) {
            CRCCHECK(path, c.Pk);
        }
        if (!c.Pk.UnpackProgram.empty() && c.NeedUnpack) {
            if (!run.SfxUnpacked) {
                Screen().SetAction(4);
                PrepareWorkDir();
                UNPACKFILE(path, c.Pk, config.CvtPack);
                // Whatever the packer let through: no link may lead out of
                // the work directory.
                if (const int links = Dos().remove_links_below(WorkDir()); links > 0) {
                    LogLine("  ! " + std::to_string(links) + " symbolic link(s) in the archive removed");
                    run.BadFlag = true;
                }
                const bool set_aside = (run.AvSecured && c.Pk.Repack != 0) || c.Pk.Repack == 2;
                if (set_aside && !IsNotChecked()) Must(Dos().rename(path, SetAsidePath()), "CHKFILE set aside");
            }
            // Unwanted files, found by content and by name, leave the work tree.
            if (!SecuredAndKept(c) && !IsNotChecked()) {
                SearchCRC(WorkDir() + "\\");
                if (config.cfg.RemoveUnwanted && FileExists(UnwantedWorkList())) KILLINDIR(WorkDir() + "\\", c);
            }
            if (!run.BadFlag && !run.MemLowFlag && !IsNotChecked()) {
                // Checks in the work directory: the scan covers the whole tree.
                if (ScanOn() && !config.cfg.ScannerSubdirs && NeedsScan(WorkDir())) ScanUnpacked(WorkDir());
                if (!run.VirusFlag && !run.BadFlag && !IsNotChecked()) {
                    if (run.PasswordFlag) {
                        LogLine("Password protected !");
                    } else if (ScanOn() && config.cfg.ScannerSubdirs) {
                        LogLine(".......CRC Test okay");
                    } else {
                        LogLine("No problems detected");
                    }
                    Screen().ShowDiskLabel(run.ArcName, run.ArcExt);
                    Screen().SetMessie("Checking archive");
                    Must(Dos().change_dir(WorkDir()), "CHKFILE cd work");
                    if (ScanOn() && config.cfg.ScannerSubdirs && NeedsScan(WorkDir())) ScanUnpacked(WorkDir());
                    if (c.Cancel) CANCELLESC(true);
                }
                SelectDrive(TmpDrive()[0]);
                if (run.VirusFlag) {
                    Screen().SetMessie("Found Virus !");
                    if (!c.Reported) LogLine(".........Found Virus");
                    Alarm();
                } else if (run.BadFlag) {
                    if (c.LowRes && !c.Reported) LogLine("......Low Resolution!");
                    Alarm();
                }
            }
            if (config.cfg.AddInsert && !config.cfg.InsertFile.empty() && !IsNotChecked()) {
                INSERTINDIR(WorkDir() + "\\", c);
            }
            // Conversion. An upload that could not be checked is never
            // packed anew: it stays as it was uploaded.
            const bool forced = c.Pk.Repack == 2 || (c.Pk.Repack == 1 && run.AvSecured) || run.SfxUnpacked;
            const bool refused = run.OldExt == TargetExt() || run.VirusFlag || run.BadFlag || run.MemLowFlag ||
                                 c.Cancel || run.PasswordFlag || SecuredAndKept(c);
            if (IsNotChecked()) {
                RenameBack(ArchivePath());
            } else if (forced || !refused) {
                PackAnew(c, path);
            }
            // After conversion and clean-up.
            path = run.ArcDir + run.ArcName + run.OldExt;
            EmitDebugLine("AfterCon II");
            if (c.ExtChanged && !c.Converted && !run.PasswordFlag && !run.BadFlag && !run.VirusFlag && !IsNotChecked()) {
                AFTER_CNVT(path, c.Pk);
            }
            EmitDebugLine("AfterCon III");
            if (!c.Converted && !c.ExtChanged && !run.BadFlag && !run.VirusFlag && !IsNotChecked()) {
                if (run.RunMode == OneFileA) {
                    if (!c.VorDone) {
                        VOR_CNVT(path, c.Pk);
                        c.VorDone = true;
                    }
                } else {
                    CHANGE_FBBS1();
                }
            }
            path = ArchivePath();  // A in its present form: the converted archive after a conversion
            CleanWorkDir();
            if (c.Cancel) ENDELOG(1);
            if (run.RunMode == OneFileA && c.Converted) {
                if ((config.cfg.EftDoor & 1) && !run.BadFlag && !run.VirusFlag) {
                    auto good = Dos().create("GOOD");
                    if (!good) RaiseRunTimeError(code_of(good.error()), "CHKFILE GOOD");
                }
                if (!c.VorDone) {
                    VOR_CNVT(path, c.Pk);
                    c.VorDone = true;
                }
                KnownNames().AddName(run.ArcName + run.ArcExt);
                return;
            }
        }
    }

    // Changes made to the archive itself, dating and verdict. A virus or a
    // broken archive found is a verdict whatever failed later; an upload
    // that could not be checked gets none and is left as it was.
    if (!run.MemLowFlag && !IsNotChecked()) ChangeArchive(c, path);
    if (!run.BadFlag && !IsNotChecked()) {
        if (config.cfg.TouchFiles) {
            (void)TouchFile(path);
        } else {
            GiveDateBack(path);
        }
    }
    if (run.BadFlag || run.VirusFlag) {
        P_B_ARC();
    } else if (!IsNotChecked()) {
        EFT_GOOD();
    }
}

void NormalCvt(const std::string& path_in) {
    RunState& run = Run();
    ConfigState& config = Config();
    if (EscHit()) CANCELLESC(false);
    Screen().ShowDiskLabel(run.ArcName, run.ArcExt);
    run.SfxUnpacked = run.PasswordFlag = run.BadFlag = run.VirusFlag = run.NothingForMeFlag = false;
    BeginCheck();
    // An archive set aside by a run that was killed comes back first.
    if (!FileExists(path_in) && FileExists(SetAsidePath())) (void)Dos().rename(SetAsidePath(), path_in);
    if (HackListCheck()) {  // a known-bad release, disposed of
        EndCheck();
        return;
    }
    run.OldExt = run.ArcExt;
    // The content decides where it disagrees with the extension: a ZIP
    // uploaded as FOO.ARJ is checked as the ZIP it is.
    const ArchiveContent content = ReadArchiveContent(path_in);
    const int ext_row = FindPacker(config.packers, run.ArcExt);
    const int row = PackerForContent(run.ArcExt, content, config.cfg.VerifyArchive != 0);
    const std::size_t cvt = config.cfg.CvtPackIndex < PackerTable::kRows ? config.cfg.CvtPackIndex : 0;
    config.CvtPack = config.packers.rows[cvt];
    EmitDebugLine("NormalCvt : " + config.CvtPack.Extension.str());
    WaitSemaphore(run.ArcDir + "MRVDO.DIR");
    std::string path = path_in;
    const std::string& ext = run.ArcExt;
    const bool program_ext = ext == ".EXE" || ext == ".COM" || ext == ".SYS" || ext == ".OVL";
    // An upload read as an archive by its extension must not be a second
    // archive as well (self-extracting .EXE files are that by design).
    const std::string two_formats = ext == ".EXE" || ext_row == 0 ? std::string() : TwoFormats(content);
    if (!two_formats.empty()) {
        RefuseTwoFormats(two_formats);
    } else if (row != 0) {
        const PackerEntry& pk = config.packers.rows[static_cast<std::size_t>(row)];
        if (row != ext_row) {
            EmitDebugLine("NormalCvt : content is " + pk.Extension.str());
            LogLine("    ! " + ArchivePath() + " is " + pk.Extension.str() + " inside: checked as one");
        }
        CHKFILE(pk, path);
    } else if (program_ext || (ext_row != 0 && content.program)) {
        // Self-extracting programs get their own check with its own work;
        // until then programs go to the program scan, and so does a program
        // uploaded under an archive's name.
        CHK_EXE_COM(path);
    } else if (ext == ".GIF") {
        CHK_GIF(path);
    } else if (ext == ".PCX") {
        CHK_PCX(path);
    } else if (ext == ".MOD") {
        CHK_MOD(path);
    } else {
        NothingForMe();
    }
    Screen().SetAction(12);
    ReleaseSemaphore(run.ArcDir + "MRVDO.DIR");
    EndCheck();
    if (EscHit()) CANCELLESC(false);
}

}  // namespace mrv
