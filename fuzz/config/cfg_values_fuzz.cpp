// The value check both programs run at start: a configuration record and a
// packer table of any content. The input's first 3885 bytes lie over the
// built-in record, the rest over the built-in packer rows 1, 2, 3 ...
#include <algorithm>
#include <cstdlib>

#include "config/cfg_fields.h"
#include "config/value_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mrv::CfgImage image = mrv::CfgRecord::Defaults().Encode();
    const std::size_t in_record = std::min(size, image.size());
    std::copy_n(data, in_record, image.begin());
    mrv::PackerTable packers = mrv::BuildDefaultPackers();
    std::size_t at = in_record;
    for (std::size_t row = 1; row < mrv::PackerTable::kRows && at < size; ++row) {
        auto bytes = packers.rows[row].Encode();
        const std::size_t n = std::min(bytes.size(), size - at);
        std::copy_n(data + at, n, bytes.begin());
        packers.rows[row] = *mrv::PackerEntry::Decode(bytes);
        at += n;
    }
    for (const auto& p : mrv::CheckCfgValues(image, packers)) {
        if (p.field.empty() || p.reason.empty() || !mrv::FindCfgField(p.field)) std::abort();
    }
    for (const auto& p : mrv::CheckPackerRows(packers)) {
        if (p.field.rfind("Row ", 0) != 0 || p.reason.empty()) std::abort();
    }
    (void)mrv::ConfigValueReport("FUZZ.CFG", *mrv::CfgRecord::Decode(image), packers);
    return 0;
}
