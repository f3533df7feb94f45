#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mrv {

// The 16 text attributes (background * 16 + foreground, bit 7 blink) that
// colour both programs, in storage order.
struct ColourTable {
    static constexpr std::size_t kCount = 16;
    static constexpr std::size_t kFileSize = 271;  // MORVANTE.CLR: the table, then zeros

    enum Role : std::size_t {
        WindowTitle = 0,    // "Fenster RahmenText"
        WindowFrame = 1,    // "Fenster Rahmen"
        WindowContent = 2,  // "Fenster Inhalt"
        ScreenTitle = 3,
        ScreenDesktop = 4,
        ScreenStatus = 5,
        ActionBaseMode = 6,
        ActionMessage = 7,
        ActionDone = 8,
        ActionActive = 9,
        ActionInactive = 10,
        ActionDisk = 11,
        ActionDiskLabel = 12,
        ActionDiskShadow = 13,
        CfgHighlight = 14,
        CfgHelp = 15,
    };

    std::array<std::uint8_t, kCount> attr{0x70, 0x18, 0x1E, 0x1E, 0x17, 0x1E, 0x5D, 0x5F,
                                          0x14, 0x74, 0x1B, 0x1E, 0x75, 0x01, 0x71, 0x70};

    std::uint8_t operator[](Role role) const { return attr[role]; }

    // MORVANTE.CLR: the 16 attributes, then zero bytes to the record's size.
    std::array<std::uint8_t, kFileSize> EncodeFile() const {
        std::array<std::uint8_t, kFileSize> bytes{};
        for (std::size_t i = 0; i < kCount; ++i) bytes[i] = attr[i];
        return bytes;
    }
    friend bool operator==(const ColourTable&, const ColourTable&) = default;
};

}  // namespace mrv
