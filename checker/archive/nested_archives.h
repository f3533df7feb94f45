#pragma once

#include <string>
#include <string_view>

#include "checker/archive/archive_pipeline.h"
#include "checker/state/upload.h"

namespace mrv {

// Archives inside the unpacked upload. Every inner archive is unpacked into
// a directory of its own beside it (NAME.$, the "OIA" directory), scanned,
// and descended into, down to CheckDepth (the upload is level 1, every
// directory level inside it one more) and never deeper than the nesting
// limit. A broken inner archive makes the upload bad, an infected one
// infected; one that cannot be opened for a limit leaves it not checked.

// Walks dir (drive-relative on the temp drive, with a trailing backslash);
// display names it in the log ("\GAMES\DATA.ZIP\INNER.ARJ").
void OPENINARC(Upload& upload, CheckState& c, const std::string& dir, const std::string& display);

// The kept OIA directories (ScannerSubdirs: kept until the whole tree has
// been scanned once), innermost first.
void MOIADir(const std::string& path);
bool InOiaList(const std::string& path);
void DisposeOIADir();

// The packer row that opens a file inside an upload: by its content first
// (a ZIP named README.TXT is a ZIP), then by its extension as FindPacker
// and VerifyArchive decide. 0 when it is no archive.
int InnerArchiveRow(std::string_view dos_path);

}  // namespace mrv
