// The member headers the DOS tool personalities read before anything is
// unpacked: ZIP central directory, ARJ, LZH, ARC/PAK and ZOO headers, the
// ARJ main header's flags, and the containment check of every member found.
#include <cstddef>
#include <cstdint>

#include "tools/formats/archive_listing.h"
#include "tools/formats/arj_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const mrv::tools::Bytes bytes(data, size);
    for (auto reader : {mrv::tools::ReadZipDirectory, mrv::tools::ReadArjHeaders, mrv::tools::ReadLzhHeaders,
                        mrv::tools::ReadArcHeaders, mrv::tools::ReadZooDirectory}) {
        const mrv::tools::Listing listing = reader(bytes);
        for (const auto& m : listing.members) (void)mrv::tools::ContainmentProblem(m);
    }
    (void)mrv::tools::ArjArchiveFlags(bytes);
    return 0;
}
