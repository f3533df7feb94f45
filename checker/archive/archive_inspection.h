#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "checker/state/upload.h"
#include "formats/archive_listing.h"

namespace mrv {

// The checker's own reading of an archive before any packer touches it,
// and of what the packer then unpacked. A packer shows the checker one
// archive; a caller's packer may find another in the same bytes, or the
// other copy of a member named twice. Only what every reader sees alike
// can be checked.

struct ArchiveInspection {
    enum class Outcome {
        Sound,         // one archive, every member with a name of its own
        Bad,           // a second archive in its bytes, a member named twice
        NotCheckable,  // a member that no file system here can hold, or no installed tool unpacks
        Unread,        // no reader here for the format, or its headers do not read
    };
    Outcome outcome = Outcome::Unread;
    std::string reason;  // for Bad and NotCheckable, as the log says it
    std::vector<formats::Member> members;  // when the headers read
    bool members_known = false;            // the members are what an unpack writes
    bool enciphered = false;               // a member's data needs a password (when the headers read)
};

// Reads the archive at dos_path in the format of the packer row's
// extension; the bytes of every further volume of a multiple-volume ARJ
// archive too.
ArchiveInspection InspectArchive(std::string_view dos_path, std::string_view format_extension);

// After an unpack into dos_dir: the members the packer left out, as a
// reason for "not checked" ("the unpacker left out 2 of 5 members
// (V.COM)"); empty when the directory holds every member that is a file.
// With flat, members were unpacked without their directories.
std::string MembersLeftOut(const ArchiveInspection& inspection, std::string_view dos_dir, bool flat);

// The judgement of an inspection on the upload's check: a bad archive logs
// its reason and marks the upload bad, a member no file system can hold leaves the
// upload not checked. False when the check must stop there.
bool AcceptInspection(Upload& upload, const ArchiveInspection& inspection, std::string_view display_path);

}  // namespace mrv
