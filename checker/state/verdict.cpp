/*
 * The reason string doubles as the not-checked flag: it is set only by mark_not_checked and
 * emptied by clear_not_checked, which begin also calls.
 */
#include "checker/state/verdict.h"

namespace mrv {

void Verdict::begin() {
    clear_not_checked();
    under_way_ = begun_ = true;
}

bool Verdict::mark_not_checked(std::string_view reason, bool own_line) {
    if (not_checked()) return false;
    reason_ = reason.empty() ? std::string("unknown reason") : std::string(reason);
    reason_own_line_ = own_line;
    return true;
}

void Verdict::clear_not_checked() {
    reason_.clear();
    reason_own_line_ = false;
}

VerdictKind Verdict::kind() const {
    if (infected_) return VerdictKind::infected;
    if (bad_) return VerdictKind::bad;
    if (not_checked()) return VerdictKind::not_checked;
    // Pending both before begin and while the check runs; for example, begin then end with nothing
    // found gives good.
    return begun_ && !under_way_ ? VerdictKind::good : VerdictKind::pending;
}

}  // namespace mrv
