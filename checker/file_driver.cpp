#include "checker/file_driver.h"

#include "checker/archive_ops.h"
#include "checker/archive_pipeline.h"
#include "checker/checker_screen.h"
#include "checker/dispositions.h"
#include "checker/run_end.h"
#include "checker/run_state.h"
#include "common/debug_hook.h"
#include "common/dos_path_text.h"
#include "common/log/log_file.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

void DOFILE(const std::string& archive) {
    EmitDebugLine("DOFILE");
    RunState& run = Checker().run;
    if (run.RunMode != OneFile) {
        LogLine("! This run mode is not available in this version; nothing was checked.");
        Screen().show_end_screen();
        ENDELOG(0);
    }
    bool nothing_done = true;
    // The first plain or archive-flagged file the name matches (hidden and
    // system files are not seen).
    auto abs = Dos().absolute(archive, Wildcards::Allowed);
    if (abs) {
        if (auto found = Dos().find_all(abs->text(), attr::kArchive)) {
            const DosDirEntry& e = found->front();
            const DosPathParts parts = SplitDosPath(SplitDosPath(abs->text()).dir + e.name);
            run.ArcDir = parts.dir;
            run.ArcName = parts.name;
            run.ArcExt = parts.ext;
            EmitDebugLine("SUBSCANFILE : " + run.ArcDir + e.name);
            if (EscHit()) CANCELLESC(false);
            nothing_done = false;
            Screen().ShowArcName(run.ArcDir);
            NormalCvt(run.ArcDir + run.ArcName + run.ArcExt);
            if (EftEnabled(1)) UPD_EX_EFT();
            if (XfdEnabled(1)) UPD_EX_XFD();
            if (EscHit()) ENDELOG(1);
        }
    }
    if (nothing_done) {
        LogLine("\xFE Nothing to do !");
        Screen().SetMessie("Nothing to do !");
    }
    Screen().show_end_screen();
    ENDELOG(0);
}

}  // namespace mrv
