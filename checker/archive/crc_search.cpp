#include "checker/archive/crc_search.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/string_helpers.h"
#include "checker/archive/unwanted_list.h"
#include "checker/screens/checker_screen.h"
#include "checker/state/run_state.h"
#include "common/files/file_crc.h"
#include "common/files/file_queries.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr char kNoCrc[] = "00000000";  // an entry to pass over; the text of a file that cannot be read

// The list's entries by size, in list order among entries of one size, so
// that a file's size finds its candidates at once however long the list is.
class CrcIndex {
public:
    explicit CrcIndex(const std::vector<UnwantedCrc>& list) {
        entries_.reserve(list.size());
        for (const UnwantedCrc& e : list) {
            // Hexadecimal digits in either case name the same CRC.
            std::string crc = UpperCase(e.crc.view());
            if (crc != kNoCrc) entries_.emplace_back(e.size, std::move(crc));
        }
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
    }
    // Whether an entry of this size carries the CRC that crc_of computes
    // (called once, and only when an entry has the size).
    template <typename CrcOf>
    bool listed(std::int64_t size, CrcOf crc_of) const {
        const auto first = std::lower_bound(entries_.begin(), entries_.end(), size,
                                            [](const Entry& e, std::int64_t s) { return e.first < s; });
        if (first == entries_.end() || first->first != size) return false;
        const std::string crc = crc_of();
        for (auto it = first; it != entries_.end() && it->first == size; ++it) {
            if (it->second == crc) return true;
        }
        return false;
    }

private:
    using Entry = std::pair<std::int64_t, std::string>;
    std::vector<Entry> entries_;
};

void SearchTree(const std::string& dir, const CrcIndex& index) {
    auto entries = Dos().find_all(dir + "*.*", attr::kDirectory);
    if (!entries) return;
    std::vector<std::string> subdirs;
    for (const DosDirEntry& e : *entries) {
        if (e.attr & attr::kDirectory) {
            if (e.name != "." && e.name != "..") subdirs.push_back(e.name);
            continue;
        }
        const bool unwanted = index.listed(e.size, [&] {
            Screen().SetMessie("CRC-Check : " + e.name);
            const auto crc = FileCrc(dir + e.name);
            return crc ? CrcText(*crc) : std::string(kNoCrc);
        });
        if (unwanted) ADD2UNW(e.name);
    }
    for (const std::string& sub : subdirs) SearchTree(dir + sub + "\\", index);
}

}  // namespace

std::string CrcText(std::uint32_t crc) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, crc >>= 4) text[static_cast<std::size_t>(i)] = kDigits[crc & 0xF];
    return text;
}

std::uint16_t SearchCRC(const Upload& upload, std::string_view dir) {
    const ConfigState& config = Checker().config;
    if (!config.cfg.RemoveUnwantedCrc || upload.verdict.refused()) return 0;
    Screen().SetMessie("Searching for CRC-Unwanted...");
    if (!FileExists(config.HomeDir + "MORVANTE.CRC")) return 0;
    SearchTree(std::string(dir), CrcIndex(config.UnwantedCrcs));
    return 0;
}

}  // namespace mrv
