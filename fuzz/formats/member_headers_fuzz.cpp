// The member headers the checker and the DOS tool personalities read before
// anything is unpacked: ZIP central directory, ARJ, LZH, ARC/PAK and ZOO
// headers, the ARJ main header's flags, the containment check of every
// member found, and the look for a second archive in the bytes each
// format leaves to no member (the end of the archive, gaps, comments, extra
// fields).
#include <cstddef>
#include <cstdint>

#include "formats/archive_layout.h"
#include "formats/archive_listing.h"
#include "formats/arj_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const mrv::formats::Bytes bytes(data, size);
    for (auto format : {mrv::formats::Format::Zip, mrv::formats::Format::Arj, mrv::formats::Format::Lzh,
                        mrv::formats::Format::Arc, mrv::formats::Format::Zoo}) {
        const mrv::formats::Listing listing = mrv::formats::ReadListing(bytes, format);
        for (const auto& m : listing.members) (void)mrv::formats::ContainmentProblem(m);
        (void)mrv::formats::HiddenArchive(bytes, listing);
        (void)mrv::formats::NamedTwice(listing);
        (void)mrv::formats::NameTooLong(listing);
    }
    (void)mrv::formats::ArchiveStartIn(bytes, {0, size});
    (void)mrv::formats::ArjArchiveFlags(bytes);
    return 0;
}
