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

// The "/B" run: finishes the conversions a "/A" run recorded in
// ARJDAT$$.<node> (the description list, the old archives), then deletes
// that list. Returns to the caller, which ends the program.
void BPass();

}  // namespace mrv
