#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/packer_entry.h"

namespace mrv {

// Identifying an archive and running its packer: the row for a file, the
// signature check, the security envelope, testing, unpacking, and the
// packer runs that change an archive.

// The row for an extension; with verify, the current archive (ArcDir +
// ArcName + ArcExt) must also carry the row's signature.
int FindPacker(std::string_view extension, bool verify);

// True when VerifyArchive is off, the row has no signature, or the first
// eight bytes of the file match it (a zero byte matches any byte).
bool VerifyPackId(std::string_view path, const PackerEntry& row);

// The first row 1..20 with a signature that the eight bytes carry; 0 if none.
int FindPackerById(const std::array<std::uint8_t, 8>& bytes);

// An authenticity seal: for ARJ the main header's flags (02h or 40h); for
// ZIP a header whose extra field holds PKWARE's "AV Info" block (ID 0007h).
bool ArcSecured(std::string_view path);

// The packer exit state of one run.
struct PackerExit {
    std::uint16_t exit_code = 0;
    std::uint16_t start_error = 0;  // DOS error of the start; 0 when it ran
};

// Tests the archive in place / unpacks it into the current directory, and
// turns the exit code into the run-state flags and log lines.
void CRCCHECK(std::string_view path, const PackerEntry& row);
void UNPACKFILE(std::string_view path, const PackerEntry& row, const PackerEntry& cvt_pack);

// Runs a command that changes an archive, with the cancel checks around it.
PackerExit RunPacker(std::string_view program, std::string_view arguments);
// A non-zero exit code of such a run: the flag, log line and message.
void ReportPackerError(std::uint16_t code, const PackerEntry& row);

// True when a waiting key is Esc; the key is read in any case.
bool EscHit();

}  // namespace mrv
