/*
 * Takes the upload's claim and then the directory's MRVDO.DIR semaphore, each failure ending with
 * its own state, and only then decides Take or PassOver.
 */
#include "checker/bases/held_upload.h"

#include "checker/services/check_database.h"
#include "checker/services/node_waiting.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"

namespace mrv {

HeldUpload::HeldUpload(const std::function<bool()>& entry_still_names, Dat dat) {
    const RunState& run = Checker().run;
    const std::string name = run.upload.name + run.upload.ext;
    UploadClaim::Denied why = UploadClaim::Denied::Failed;
    claim_ = UploadClaim::Take(run.upload.dir, run.upload.name, why);
    if (!claim_) {
        state_ = why == UploadClaim::Denied::HeldByAnother ? State::HeldByAnother : State::Failed;
        return;
    }
    const std::string semaphore = run.upload.dir + "MRVDO.DIR";
    // A true result means the wait was cancelled; semaphore_ stays empty, so the destructor gives
    // back the claim only.
    if (WaitSemaphore(semaphore)) {
        state_ = State::Cancelled;
        return;
    }
    semaphore_ = semaphore;
    // The board entry is read only when the file exists, and CHKDAT runs only when both checks
    // pass and the data file is used, after known names are refreshed.
    bool wanted = FileExists(run.upload.dir + name) && entry_still_names();
    if (wanted && dat == Dat::Used) {
        RefreshKnownNames();
        wanted = CHKDAT();
    }
    if (!wanted) EmitDebugLine("HeldUpload : " + run.upload.dir + name + " is gone, renamed or checked meanwhile");
    state_ = wanted ? State::Take : State::PassOver;
}

HeldUpload::~HeldUpload() {
    if (!semaphore_.empty()) ReleaseSemaphore(semaphore_);
    if (claim_) claim_->release();
}

}  // namespace mrv
