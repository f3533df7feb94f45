#pragma once

#include <string_view>

#include "checker/state/upload.h"

namespace mrv {

// Scans an unpacked archive's directory (full DOS path, no trailing
// backslash) with the configured scanner: 0 is clean, VirusLevel1 or
// VirusLevel2 a virus (the upload judged infected); any other end, a
// scanner that cannot start or none configured leaves it not checked.
void SCANFILE(Upload& upload, std::string_view dir);

// Scans everything an archive unpacked: SCANFILE for every directory of the
// tree that holds a file, whatever ScannerSubdirs says (the scanner is not
// relied on to walk subdirectories), until a virus is found or the scan
// cannot go on. The built-in SCAN, which scans a directory with everything
// below it, is given the tree once.
void ScanUnpacked(Upload& upload, std::string_view dir);

// One program file scanned as a program upload is: Off when scanning is
// off; NotChecked (and the upload marked so) when no scanner could judge
// it, memory low included.
enum class ProgramScan { Off, Clean, Virus, NotChecked };
ProgramScan ScanProgramFile(std::string_view path);

// The complete check of an uploaded program file (the upload's dir +
// name + ext): scanned, then accepted or disposed of. 0 is clean, 2 memory low,
// VirusLevel1 or VirusLevel2 a virus; any other end leaves it not checked.
void CHK_EXE_COM(Upload& upload, std::string_view path);

// Whether an unpacked archive must be scanned: always with ScanAlways,
// otherwise when it holds a program file anywhere in its tree.
bool NeedsScan(std::string_view dir);

// Whether the directory itself holds a *.EXE, *.COM, *.OVL or *.SYS file, or
// any file that starts as a DOS program ("MZ" or "ZM"), hidden ones too.
bool HasExecutables(std::string_view dir);

}  // namespace mrv
