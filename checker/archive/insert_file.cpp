/*
 * Copies the sysop's insert file into an archive's work directory once it is sure the archive will
 * be packed anew.
 */
#include "checker/archive/insert_file.h"

#include <string>

#include "base/dos_error.h"
#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/archive/archive_ops.h"
#include "checker/screens/checker_screen.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/move_or_copy.h"
#include "common/log/log_file.h"

namespace mrv {

void INSERTINDIR(const Upload& upload, std::string_view dir, CheckState& c) {
    const ConfigState& config = Checker().config;
    const std::string target_ext = UpperCase(config.CvtPack.Extension.view());
    if (target_ext.empty() || upload.password_protected) return;
    if (upload.av_secured) {
        // Sealed: only a row that repacks sealed archives lets it be changed.
        const int row = FindPacker(upload.old_ext, false);
        if (config.packers.rows[static_cast<std::size_t>(row)].Repack == 0) return;
    }
    // Repack 2 repacks every archive of the row and 1 only sealed ones, so a sealed upload under
    // Repack 1 counts as repacked even when it is already in the target format.
    const bool repacked = c.Pk.Repack == 2 || (c.Pk.Repack == 1 && upload.av_secured);
    // The upload's extension is upper-cased for the comparison, so .zip and .ZIP both match a ZIP
    // target.
    if (UpperCase(upload.ext) == "." + target_ext && !repacked) return;

    Screen().SetAction(action::kInsert);
    EmitDebugLine("INSERTINDIR");
    const std::string insert = config.cfg.InsertFile.str();
    const DosPathParts parts = SplitDosPath(insert);
    // Cleared so the insert file is copied rather than moved, and it stays in place for the next
    // archive.
    MoveMode = false;
    // A missing insert file is reported as file-not-found without calling MoveOrCopy.
    const std::uint16_t status = FileExists(insert) ? MoveOrCopy(insert, std::string(dir) + parts.name + parts.ext)
                                                    : code_of(DosError::FileNotFound);
    if (status != 0) {
        Screen().SetMessie("Couldn't copy " + insert);
        LogLine("    ! Insert file " + insert + " not copied (DOS error " + std::to_string(status) + ")");
    }
    // This is set even when the copy failed, so the packer never adds the file itself.
    c.InsDone = true;
}

}  // namespace mrv
