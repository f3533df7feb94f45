#include "checker/bases/left_entry.h"

#include "checker/bases/do_ezy.h"
#include "checker/bases/do_wme.h"
#include "checker/run/run_state.h"

namespace mrv {

bool DriverWritesEntry() { return IsBase(base_mode::Wme100) || IsBase(base_mode::Ezy102); }

bool FinishLeftEntry() {
    if (IsBase(base_mode::Wme100)) return WmeFinishLeftEntry();
    if (IsBase(base_mode::Ezy102)) return EzyFinishLeftEntry();
    return true;
}

}  // namespace mrv
