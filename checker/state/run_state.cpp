/*
 * Holds one process-wide checker context, made on first use, and small queries over it: bit tests
 * on configuration bytes, and per-node work-file names built from HomeDir and the current
 * NodeSuffix.
 */
#include "checker/state/run_state.h"

#include "base/string_helpers.h"

namespace mrv {

CheckerContext& Checker() {
    static CheckerContext context;
    return context;
}

bool IsRunMode(std::uint8_t mode) { return Checker().run.RunMode == mode; }

bool IsBase(std::uint8_t bits) {
    // Needs the Base run mode and every asked bit: BaseMode 0x01 asked with 0x03 gives false.
    return Checker().run.RunMode == Base && (Checker().config.cfg.BaseMode & bits) == bits;
}

// All asked bits must be set, so asking with 0 always gives true.
bool EftEnabled(std::uint8_t bits) { return (Checker().config.cfg.EftDoor & bits) == bits; }
bool XfdEnabled(std::uint8_t bits) { return (Checker().config.cfg.XfdDoor & bits) == bits; }
bool HasBaseFlag(std::uint8_t bits) { return (Checker().config.cfg.BaseFlags & bits) == bits; }

std::string NodeSuffixFor(std::uint16_t node) { return Hex4(node).substr(1); }

// Each call reads NodeSuffix anew; a name built before the suffix is set carries the default
// "000".
std::string DizWorkFile() { return Checker().config.HomeDir + "MRVDIZ." + Checker().run.NodeSuffix; }
std::string PreparedDizFile() { return Checker().config.HomeDir + "MRVODIZ." + Checker().run.NodeSuffix; }
std::string UnwantedWorkList() { return Checker().config.HomeDir + "MRVHK" + Checker().run.NodeSuffix + ".UNW"; }
std::string NodeLogName() { return Checker().config.HomeDir + "MRVHK" + Checker().run.NodeSuffix + ".LOG"; }

}  // namespace mrv
