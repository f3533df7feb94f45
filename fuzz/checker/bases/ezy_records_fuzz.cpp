// The records of an Ezycom board as the base mode reads them, whatever the
// board (or a damaged disk) left: CONFIG.EZY, FILEPATH.EZY, the per-area
// file lists and FFIDX.EZY, with a key looked up and given a new extension;
// the one-pass lookup of the list's keys answers as the search does.
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "checker/bases/ezy_records.h"
#include "checker/bases/ffidx_table.h"

namespace {

void Use(std::string_view text) {
    if (text.size() > 255) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (size >= mrv::ConfigEzyRecord::kSize) {
        const auto config = mrv::ConfigEzyRecord::Decode(bytes.first(mrv::ConfigEzyRecord::kSize));
        if (!config) std::abort();
        Use(config->BaseDir.view());
        Use(config->IndexDir.view());
    }
    const mrv::EzyPathTable paths = mrv::ParseEzyPathTable(bytes);
    for (std::size_t n = 0; n <= paths.paths.size() + 1; ++n) {
        if (const auto path = paths.path(n); path && path->size() > mrv::FilePathEzyRecord::kMaxPath) std::abort();
    }
    std::vector<std::string> keys;
    for (std::size_t at = 0; at + mrv::EzyListRecord::kSize <= size; at += mrv::EzyListRecord::kSize) {
        auto record = mrv::EzyListRecord::Decode(bytes.subspan(at, mrv::EzyListRecord::kSize));
        if (!record) std::abort();
        const mrv::EzyFileName name = mrv::SplitEzyFileName(record->FileName.view());
        if (name.name.size() > 8 || name.ext.size() > 4) std::abort();
        const auto back = record->Encode();
        if (!std::equal(back.begin(), back.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) std::abort();
        const std::string key = mrv::FfidxKey(name.name, name.ext);
        keys.push_back(key);
        if (const auto found = mrv::FindFfidxEntry(bytes, key)) {
            const std::size_t offset = *found * mrv::FfidxRecord::kSize;
            if (offset + mrv::FfidxRecord::kSize > size) std::abort();
            auto entry = mrv::FfidxRecord::Decode(bytes.subspan(offset, mrv::FfidxRecord::kSize));
            mrv::SetFfidxExtension(entry->Key, name.ext);
            if (entry->Key.stored_length() > 12) std::abort();
        }
    }
    mrv::FfidxTable table(keys);
    const std::size_t split = (size / 2) / mrv::FfidxRecord::kSize;
    table.scan(bytes.first(split * mrv::FfidxRecord::kSize), 0);
    table.scan(bytes.subspan(split * mrv::FfidxRecord::kSize), split);
    for (const std::string& key : keys) {
        const auto want = mrv::FindFfidxEntry(bytes, key);
        const auto got = table.find(key);
        if (!table.knows(key) || got.has_value() != want.has_value() || (want && got->record != *want)) std::abort();
    }
    return 0;
}
