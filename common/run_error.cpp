/*
 * Raises RunTimeError carrying the return address into its caller.
 */
#include "common/run_error.h"

namespace mrv {

void RaiseRunTimeError(std::uint16_t code, std::string where) {
    throw RunTimeError(code, std::move(where), __builtin_return_address(0));
}

}  // namespace mrv
