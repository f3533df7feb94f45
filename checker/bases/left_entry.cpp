/*
 * Calls one registered writer, only in base modes Wme100 and Ezy102; other modes succeed.
 */
#include "checker/bases/left_entry.h"

#include "checker/state/run_state.h"

namespace mrv {

namespace {
LeftEntryWriter g_writer = nullptr;
}  // namespace

bool DriverWritesEntry() { return IsBase(base_mode::Wme100) || IsBase(base_mode::Ezy102); }

void SetLeftEntryWriter(LeftEntryWriter writer) { g_writer = writer; }

bool FinishLeftEntry() {
    if (!DriverWritesEntry()) return true;
    // Without a writer set, those modes fail.
    return g_writer != nullptr && g_writer();
}

}  // namespace mrv
