// A WME area list FILEAREA.n as the base mode reads it, entry by entry, and
// each entry rewritten with a description and changed in place: names and
// lines without their NUL, continuation records without an entry, names
// with directories.
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "checker/bases/wme_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t whole = size - size % mrv::WmeListRecord::kSize;
    const std::span<const std::uint8_t> list(data, whole);
    std::int32_t pos = 1;
    int steps = 0;
    while (pos > 0) {
        const std::int32_t at = pos;
        const mrv::WmeEntry entry = mrv::ReadWmeEntry(list, pos);
        if (entry.next != 0 && entry.next <= at) std::abort();  // the walk always moves on
        if (entry.name.size() > 8 || entry.ext.size() > 4) std::abort();
        for (const auto& line : entry.desc) {
            if (line.size() > mrv::kWmeLineWidth) std::abort();
        }
        if (entry.next != 0 && ++steps < 4) {
            const std::vector<std::string> lines = {entry.desc[0], entry.desc[1]};
            const mrv::WmeRewrite out = mrv::RewriteWmeEntry(list, at, entry.name + entry.ext, lines);
            if (out.list.size() % mrv::WmeListRecord::kSize != 0) std::abort();
            if (mrv::WmeRecordName(out.list, at) != entry.name + entry.ext) std::abort();
            std::vector<std::uint8_t> record(list.begin() + (at - 1) * 102, list.begin() + at * 102);
            mrv::UpdateWmeRecord(record, entry.name + entry.ext, entry.desc[0]);
            if (record.size() != mrv::WmeListRecord::kSize) std::abort();
        }
        pos = entry.next;
    }
    return 0;
}
