#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/short_str.h"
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

// After a conversion: the old archive is deleted (or kept and remembered),
// and the run state, path and packer row switch to the new archive.
void AFTER_CNVT(std::string& path, PackerEntry& packer);
// In a "/A" run: the change is recorded for the "/B" run, and the new
// archive is hidden until then.
void VOR_CNVT(std::string& path, PackerEntry& packer);

}  // namespace mrv
