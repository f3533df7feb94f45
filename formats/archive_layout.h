#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "formats/archive_listing.h"

namespace mrv::formats {

// What one archive's bytes hold beyond its members: a second archive that
// another reader would find, a member name given twice, a name no file
// system can hold. Each of these shows one reader something else than
// another, so that what was checked is not what a caller may unpack.

enum class Format { Zip, Arj, Lzh, Arc, Zoo };

// The format a packer row's extension stands for ("ZIP", "ARJ", "LZH",
// "LHA", "ICE", "ARC", "PAK", "ZOO"); nothing for formats without a reader.
std::optional<Format> FormatOfExtension(std::string_view extension);
Listing ReadListing(Bytes file, Format format);

// An archive that starts somewhere in `where` and lies in it whole, as far
// as its first header shows: its format's name and offset in the file.
struct FoundArchive {
    std::string_view format;
    std::size_t offset = 0;
};
std::optional<FoundArchive> ArchiveStartIn(Bytes file, Span where);

// A second archive in the bytes that the archive of `listing` leaves to no
// member: in front of it (unless the file is a program, as a
// self-extractor is, whose image the scan of the program covers), between
// and inside its headers, or behind its end. Nothing when there is none.
std::optional<FoundArchive> HiddenArchive(Bytes file, const Listing& listing);

// A member path as DOS compares paths: upper case, "/" between the parts,
// no empty or "." parts.
std::string ComparablePath(std::string_view name);

// The first member whose path another member has too, as DOS sees paths
// (in any case, with either separator); directories are left out.
std::optional<std::string> NamedTwice(const Listing& listing);

// The first member whose name no Linux file system can hold: a part of the
// path longer than 255 bytes, or the whole longer than 4095.
std::optional<std::string> NameTooLong(const Listing& listing);

// The first member packed with a method that none of the Linux tools
// behind the packers here unpacks (unzip, arj, lhasa, nomarch and unar):
// its name and the method as the format spells it ("6", "-lh9-").
struct UnknownMethodMember {
    std::string name;
    std::string method;
};
std::optional<UnknownMethodMember> UnknownMethod(const Listing& listing, Format format);

}  // namespace mrv::formats
