// The packer table: MORVANTE.PKI of any size and content, and the round trip
// of every row that decodes.
#include <cstdlib>
#include <span>

#include "config/packer_entry.h"
#include "config/packer_table.h"
#include "fuzz/support/fuzz_drive.h"
#include "platform/dos_filesystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Only whole kSize rows are checked: with size 2*kSize+3, two rows are round-tripped and the
    // last 3 bytes are skipped here, though they still go into the file below.
    for (std::size_t at = 0; at + mrv::PackerEntry::kSize <= size; at += mrv::PackerEntry::kSize) {
        const std::span<const std::uint8_t> row(data + at, mrv::PackerEntry::kSize);
        // A row that fails to decode is passed over; one that decodes must encode back byte for
        // byte.
        if (const auto entry = mrv::PackerEntry::Decode(row)) {
            const auto again = entry->Encode();
            if (!std::equal(again.begin(), again.end(), row.begin(), row.end())) std::abort();
        }
    }
    mrv::fuzz::FuzzDrive::Get().put("MORVANTE.PKI", data, size);
    mrv::PackerTable table = mrv::BuildDefaultPackers();
    (void)mrv::ReadPackers(table, "C:\\", mrv::Dos());
    for (const auto& row : table.rows) (void)mrv::FindPacker(table, row.Extension.view());
    return 0;
}
