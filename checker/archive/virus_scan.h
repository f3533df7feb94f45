#pragma once

#include <string_view>

namespace mrv {

// Scans an unpacked archive's directory (full DOS path, no trailing
// backslash) with the configured scanner; a virus sets VirusFlag.
void SCANFILE(std::string_view dir);

// The complete check of an uploaded program file (ArcDir + ArcName +
// ArcExt): scanned, then accepted or disposed of.
void CHK_EXE_COM(std::string_view path);

// Whether an unpacked archive must be scanned: always with ScanAlways,
// otherwise when it holds a program file anywhere in its tree.
bool NeedsScan(std::string_view dir);

// Whether the directory itself holds a *.EXE, *.COM, *.OVL or *.SYS file.
bool HasExecutables(std::string_view dir);

}  // namespace mrv
