/*
 * Keeps platform notices in one process-wide list. Each take hands over everything queued so far
 * and leaves the list empty.
 */
#include "platform/platform_notices.h"

#include <utility>

namespace mrv {

namespace {
std::vector<std::string>& Pending() {
    static std::vector<std::string> pending;
    return pending;
}
}  // namespace

void AddPlatformNotice(std::string text) { Pending().push_back(std::move(text)); }

std::vector<std::string> TakePlatformNotices() { return std::exchange(Pending(), {}); }

}  // namespace mrv
