#include "checker/checks/dispositions.h"

#include <array>
#include <string>

#include "checker/screens/caller_link.h"
#include "checker/screens/checker_screen.h"
#include "checker/run/run_end.h"
#include "checker/run/run_state.h"
#include "base/byte_writer.h"
#include "common/debug_hook.h"
#include "common/files/line_file.h"
#include "common/files/move_or_copy.h"
#include "common/log/append_file.h"
#include "common/log/log_file.h"
#include "common/run_error.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr std::size_t kXs2NameWidth = 12;

// Moves the upload into a quarantine directory; a failure leaves it in place.
void MoveTo(const std::string& dir, const char* missing_text) {
    const RunState& run = Checker().run;
    const std::string old_path = run.ArcDir + run.ArcName + run.ArcExt;
    MoveMode = true;
    const std::uint16_t status = MoveOrCopy(old_path, dir + "\\" + run.ArcName + run.ArcExt);
    if (status == 0) return;
    LogLine("");
    if (status == 3) {
        LogLine(std::string(missing_text) + dir);
    } else if (status == 5) {
        LogLine("! (Net)Troubles while moving: " + old_path);
    } else {
        LogLine("! Unknown error(" + std::to_string(status) + ") while moving: " + old_path + " to " + dir);
    }
}

void RenameTo(const char* marker) {
    const RunState& run = Checker().run;
    const std::string old_path = run.ArcDir + run.ArcName + run.ArcExt;
    const Status renamed = Dos().rename(old_path, run.ArcDir + run.ArcName + marker);
    if (renamed) return;
    if (renamed.error() == DosError::FileNotFound) {
        LogLine("! Lost " + old_path + " before renaming (?!?)");
    } else if (renamed.error() == DosError::AccessDenied) {
        LogLine("! File access denied for: " + old_path + " while renaming (Net)");
    } else {
        LogLine("! Unknown error while renaming: " + old_path);
    }
}

std::string Padded(std::string name) {
    name.resize(kXs2NameWidth, ' ');
    return name;
}

}  // namespace

void P_B_ARC() {
    EmitDebugLine("P_B_ARC");
    const ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    if (run.VirusFlag) {
        Screen().SetMessie("Archiv is VIRUS infected !!");
        if (CallerOnLine() && config.cfg.LogoutOnVirus) {
            Screen().ShowStatusLine("Please check your disk, loggin user out !");
            (void)HangUp();  // the link counts as closed from now on
        }
        if (!config.cfg.VirDir.empty()) {
            EmitDebugLine("VIR_MOV");
            MoveTo(config.cfg.VirDir.str(), "! VirDir not found : ");
        } else {
            EmitDebugLine("VIR_REN");
            RenameTo(".VIR");
        }
        if (config.cfg.BootOnVirus) ENDELOG(1);
        return;
    }
    Screen().SetMessie("Archiv is BROKEN !!");
    if (!config.cfg.BadDir.empty()) {
        EmitDebugLine("BAD_MOV");
        MoveTo(config.cfg.BadDir.str(), "! BadDir not found : ");
    } else {
        EmitDebugLine("BAD_REN");
        RenameTo(".BAD");
    }
}

void EFT_GOOD() {
    if (!(Checker().config.cfg.EftDoor & 1) || Checker().run.RunMode != OneFile) return;
    EmitDebugLine("EFT_GOOD");
    Screen().SetMessie("Creating Eft GOOD-files");
    auto good = Dos().create("GOOD");
    if (!good) RaiseRunTimeError(code_of(good.error()), "EFT_GOOD");
}

void UPD_EX_EFT() {
    EmitDebugLine("UPD_EX_EFT");
    Screen().SetMessie("Updating EXITINFO.EFT");
    const RunState& run = Checker().run;
    std::array<std::string, 3> lines;
    if (auto in = LineFile::OpenForRead("EXITINFO.EFT")) {
        for (auto& line : lines) {
            if (in->eof()) break;
            line = in->ReadLine().value_or("");
        }
    } else {
        Screen().SetMessie("!! Switch on EXITINFO.EFT next time !!\a\a\a");
        LogLine("    ? AARGH!! Where is EXITINFO.EFT ?? Switch it ON !!");
    }
    lines[0] = run.ArcDir + run.ArcName + run.ArcExt;
    if (!run.PicDesc.empty()) lines[2] = run.PicDesc + " " + lines[2];
    auto out = LineFile::CreateForWrite("EXITINFO.EFT");
    if (!out) RaiseRunTimeError(code_of(out.error()), "UPD_EX_EFT");
    for (const auto& line : lines) {
        if (!out->WriteLine(line)) RaiseRunTimeError(101, "UPD_EX_EFT");
    }
}

void UPD_EX_XFD() {
    const RunState& run = Checker().run;
    EmitDebugLine("UPD_EX_XFD " + run.OldExt + " " + run.ArcExt);
    if (run.OldExt == run.ArcExt) return;
    Screen().SetMessie("Updating EXITINFO.XFD");
    std::array<std::uint8_t, 4> size{};
    ByteWriter w(size);
    w.i32(run.ArcSize);
    auto xs1 = Dos().create(run.ArcDir + run.ArcName + ".XS1");
    if (!xs1) RaiseRunTimeError(code_of(xs1.error()), "UPD_EX_XFD");
    auto put = xs1->write(size);
    if (!put || *put != size.size()) RaiseRunTimeError(101, "UPD_EX_XFD");
    xs1->close();
    const std::string record = Padded(run.ArcName + run.OldExt) + Padded(run.ArcName + run.ArcExt);
    if (const std::uint16_t e = AppendToFile(run.ArcDir + "FILEDOOR.XS2", record); e != 0) RaiseRunTimeError(e, "UPD_EX_XFD");
}

}  // namespace mrv
