#pragma once

#include <string>

namespace mrv {

// The driver for archives named on the command line: one archive (OneFile,
// OneFileA) or every archive a wildcard matches (WildCard), with "/SUB" also
// in subdirectories; archives MV-UAC.DAT already lists are skipped (except
// in OneFile mode). Ends the run through ENDELOG.
[[noreturn]] void DOFILE(const std::string& archive);

// One directory level of the walk.
void SUBSCANFILE(const std::string& path);

// The archive's description from its directory's description list.
void GetDesc();
// A copy of the description list (FILES.BAK) before conversions change it.
void SAVEFBBS();

}  // namespace mrv
