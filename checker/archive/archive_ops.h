#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checker/state/upload.h"
#include "config/packer_entry.h"

namespace mrv {

// Identifying an archive and running its packer: the row for a file, the
// signature check, the security envelope, testing, unpacking, and the
// packer runs that change an archive.

// The row for an extension; with verify, the current archive (the upload's
// dir + name + ext) must also carry the row's signature.
int FindPacker(std::string_view extension, bool verify);

// True when VerifyArchive is off, the row has no signature, or the first
// eight bytes of the file match it (a zero byte matches any byte).
bool VerifyPackId(std::string_view path, const PackerEntry& row);

// The first row 1..20 with a signature that the eight bytes carry; 0 if none.
int FindPackerById(const std::array<std::uint8_t, 8>& bytes);

// An authenticity seal: for ARJ the main header's flags (02h or 40h); for
// ZIP a header whose extra field holds PKWARE's "AV Info" block (ID 0007h).
// The format is the path's extension, or the extension of the row that
// checks the file (a ZIP uploaded under an ARJ name is read as a ZIP).
bool ArcSecured(std::string_view path);
bool ArcSecured(std::string_view path, std::string_view format_extension);

// What the bytes of a file read as.
struct ArchiveContent {
    bool readable = false;  // the file could be opened
    bool head_read = false; // its first eight bytes are in head
    std::array<std::uint8_t, 8> head{};
    int start_row = 0;      // the first row 1..20 with a signature that the file starts with
    bool zip_end = false;   // a ZIP end-of-directory record ends the file, as ZIP readers look for it
    std::uint32_t zip_entries = 0;  // the entries that record declares (0xFFFF: see the ZIP64 record)
    bool program = false;   // the file starts as a DOS program ("MZ" or "ZM")
};
ArchiveContent ReadArchiveContent(std::string_view path);

// The row that checks the current archive (the upload's dir + name + ext), whose
// extension has a row: that row when the content agrees with its signature
// (or it has none); otherwise the row of the built-in format the content is,
// so that a ZIP uploaded as FOO.ARJ is checked as a ZIP. When the content is
// no known format, VerifyArchive decides as FindPacker does: 0 with it on,
// the extension's row with it off. A file that cannot be read goes by its
// extension.
int PackerForContent(std::string_view extension, const ArchiveContent& content, bool verify);

// The two formats a file reads as at once ("ARJ and ZIP"): a format its
// first bytes carry, and a ZIP directory at its end. Empty when it is one
// format or none.
std::string TwoFormats(const ArchiveContent& content);

// The further volumes of a multiple-volume ARJ archive (its main header says
// another volume follows): <name>.A01, <name>.A02 ... as far as they exist,
// for the directory and name of named_as. Empty for any other archive.
std::vector<std::string> FurtherArjVolumes(std::string_view archive, std::string_view named_as);

// The packer exit state of one run.
struct PackerExit {
    std::uint16_t exit_code = 0;
    std::uint16_t start_error = 0;  // DOS error of the start; 0 when it ran
};

// Whether unpacking leaves out the members' directories: the conversion
// packer cannot store them.
bool UnpacksFlat(const PackerEntry& cvt_pack);

// Tests the archive in place / unpacks it into the current directory, and
// turns the exit code into the upload's facts and log lines. With
// enciphered (its headers say a member needs a password), a failure that
// the row names no code for is the password's, as the row's password code
// would be: many rows name none.
enum class Enciphered { No, Yes };
void CRCCHECK(Upload& upload, std::string_view path, const PackerEntry& row, Enciphered enciphered = Enciphered::No);
void UNPACKFILE(Upload& upload, std::string_view path, const PackerEntry& row, const PackerEntry& cvt_pack,
                Enciphered enciphered = Enciphered::No);

// Runs a command that changes an archive, with the cancel checks around it.
PackerExit RunPacker(std::string_view program, std::string_view arguments);
// Runs a packer command as it is, without those cancel checks (the delete of
// unwanted files inside an archive). As with every packer run, one that
// could not do its job marks the upload not checked.
PackerExit ExecPacker(std::string_view program, std::string_view arguments);
// A non-zero exit code of such a run: the flag, log line and message.
void ReportPackerError(std::uint16_t code, const PackerEntry& row);

// True when a waiting key is a cancel key (Esc, "-", the second code of
// Alt+X) or the process was asked to stop; the key is read in any case.
bool EscHit();

}  // namespace mrv
