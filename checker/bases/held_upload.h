#pragma once

#include <functional>
#include <optional>
#include <string>

#include "checker/state/upload_claim.h"

namespace mrv {

// One upload, one node, in every base mode. Before a node checks the upload
// a walk found new (the upload's dir + name + ext), it holds the upload's claim
// and then the directory's semaphore, and looks again, now that no other
// node can change it: the file must still be there, the board's entry must
// still name it (entry_still_names reads it anew), and, where the board
// keeps MV-UAC.DAT, the names other nodes recorded meanwhile must not
// include it. An upload gone, renamed or checked is passed over; one held by
// another node is passed over too, and its area is not done for this run
// (that node writes its outcome). Failed: the claim could not be made here
// (logged); the upload is not checked. Cancelled: the run was asked to stop
// while waiting for the directory's semaphore; the claim is given back and
// the run ends cancelled.
// Both are given back, semaphore first, when this goes.
class HeldUpload {
public:
    enum class State { Take, PassOver, HeldByAnother, Failed, Cancelled };
    enum class Dat { Used, NotUsed };

    explicit HeldUpload(const std::function<bool()>& entry_still_names, Dat dat = Dat::Used);
    HeldUpload(const HeldUpload&) = delete;
    HeldUpload& operator=(const HeldUpload&) = delete;
    ~HeldUpload();

    State state() const { return state_; }

private:
    State state_ = State::PassOver;
    std::optional<UploadClaim> claim_;
    std::string semaphore_;
};

}  // namespace mrv
