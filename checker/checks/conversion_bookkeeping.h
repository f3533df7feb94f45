#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_str.h"
#include "checker/state/upload.h"
#include "config/packer_entry.h"

namespace mrv {

// One record of the deferred-conversion list "ARJDAT$$.<node>" that a "/A"
// run leaves for the "/B" run.
struct ConversionRecord {
    static constexpr std::size_t kSize = 770;
    struct Offset {
        static constexpr std::size_t ConfigFile = 0;
        static constexpr std::size_t PackerIndex = 256;
        static constexpr std::size_t OldArchive = 258;
        static constexpr std::size_t PicDesc = 514;
    };
    ShortStr<255> ConfigFile;
    std::uint16_t PackerIndex = 0;
    ShortStr<255> OldArchive;
    ShortStr<255> PicDesc;

    static std::optional<ConversionRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;
};
static_assert(ConversionRecord::Offset::PicDesc + ShortStr<255>::kFieldSize == ConversionRecord::kSize);

// After a conversion: the description list learns the new name, the old
// archive is deleted (or kept and remembered), and the upload, path and
// packer row switch to the new archive. False when the list could not be
// updated: then the old archive stays, and the upload is unchanged.
// change_list false: the list names the new archive already (a conversion
// that a run left unfinished is being finished).
bool AFTER_CNVT(Upload& upload, std::string& path, PackerEntry& packer, bool change_list = true);
// The records of a node's list, whole ones only (a damaged tail is passed
// over); none when the list is missing.
std::vector<ConversionRecord> ReadConversionRecords(std::string_view dos_path);
// Appends a record to this node's list, replacing the list as a whole.
void AppendConversionRecord(const ConversionRecord& record);

// In a "/A" run: the change is recorded for the "/B" run, and the new
// archive is hidden until then. converted false: the archive was checked but
// not converted (recorded so that "/B" takes it as it is).
void VOR_CNVT(Upload& upload, std::string& path, PackerEntry& packer, bool converted);

}  // namespace mrv
