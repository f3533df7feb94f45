/*
 * Appends a block of name, description and blank lines with CRLF line ends to the Xfd door's file
 * in the upload's directory. A nonzero code from AppendToFile is raised as a run-time error.
 */
#include "checker/archive/generated_description.h"

#include <string>

#include "checker/screens/checker_screen.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/log/append_file.h"
#include "common/run_error.h"

namespace mrv {

namespace {
constexpr int kEmptyLines = 8;
}

void CREATE_NEW_DIZ(const Upload& upload, std::string_view description) {
    const RunState& run = Checker().run;
    if (!XfdEnabled(1) || run.RunMode == Base || description.empty()) return;
    EmitDebugLine("CREATE_NEW_DIZ");
    Screen().SetMessie("Making DIZ");
    std::string block = upload.name + upload.ext + "\r\n" + std::string(description) + "\r\n";
    for (int i = 0; i < kEmptyLines; ++i) block += "\r\n";
    if (const std::uint16_t e = AppendToFile(upload.dir + "FILEDOOR.XS3", block); e != 0) {
        RaiseRunTimeError(e, "CREATE_NEW_DIZ");
    }
}

}  // namespace mrv
