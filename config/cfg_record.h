/*
 * Defines the in-memory configuration record and the byte layout of its file: a fixed offset for
 * every field, the record size, and the bit values of BaseFlags and BaseMode. Texts are
 * length-prefixed short strings whose file size is their capacity plus one, so each offset follows
 * from the one before. The static_asserts below pin the tail of the layout to kSize. The record
 * and field tables elsewhere list the same offsets in the same order.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/short_str.h"

namespace mrv {

// The configuration record shared by the checker and the editor: one record
// of 3885 bytes, the whole configuration file. Numbers little-endian,
// booleans one byte (non-zero = on; the byte is kept as stored).
struct CfgRecord {
    // Example of the total: the last of the ten four-byte hack flags ends at 3845 + 40 = 3885.
    static constexpr std::size_t kSize = 3885;

    // Byte offsets of the fields.
    struct Offset {
        // Each offset is the previous one plus its field's size. TmpDrive (2 characters) takes 3
        // bytes, so SpareText starts at 38; ScannerPath's 79 characters take 80 bytes, so
        // ScannerParams starts at 375.
        static constexpr std::size_t Reserved0 = 0;  // 35 bytes, carried through
        static constexpr std::size_t TmpDrive = 35;
        static constexpr std::size_t SpareText = 38;
        static constexpr std::size_t VirusScan = 294;
        static constexpr std::size_t ScannerPath = 295;
        static constexpr std::size_t ScannerParams = 375;
        static constexpr std::size_t StampBanner = 631;
        static constexpr std::size_t BannerFile = 632;
        static constexpr std::size_t AddInsert = 712;
        static constexpr std::size_t InsertFile = 713;
        static constexpr std::size_t LogFile = 793;
        static constexpr std::size_t VirDir = 873;
        static constexpr std::size_t BadDir = 953;
        static constexpr std::size_t EftDoor = 1033;
        static constexpr std::size_t XfdDoor = 1034;
        static constexpr std::size_t DatAttr = 1035;
        static constexpr std::size_t Noise = 1036;
        static constexpr std::size_t ComPort = 1037;
        static constexpr std::size_t RemoveUnwanted = 1038;
        static constexpr std::size_t UnwantedList = 1039;
        static constexpr std::size_t CvtPackIndex = 1119;
        static constexpr std::size_t BaseFlags = 1120;
        static constexpr std::size_t BaseMode = 1121;
        static constexpr std::size_t DeleteOldArchives = 1122;
        static constexpr std::size_t AnsiMode = 1123;
        static constexpr std::size_t CheckDepth = 1124;
        static constexpr std::size_t Reserved1125 = 1125;
        static constexpr std::size_t ProcessSfx = 1126;
        static constexpr std::size_t RemoveUnwantedCrc = 1127;
        static constexpr std::size_t AddCrcNames = 1128;
        static constexpr std::size_t VerifyArchive = 1129;
        // The seven minimum sizes are 16-bit words, two bytes apart, from 1130 to 1142.
        static constexpr std::size_t MinGifWidth = 1130;
        static constexpr std::size_t MinGifHeight = 1132;
        static constexpr std::size_t MinGifColors = 1134;
        static constexpr std::size_t MinPcxWidth = 1136;
        static constexpr std::size_t MinPcxHeight = 1138;
        static constexpr std::size_t MinModSamples = 1140;
        static constexpr std::size_t MinModPatterns = 1142;
        static constexpr std::size_t ZoomWindows = 1144;
        static constexpr std::size_t WriteDizToArchive = 1145;
        static constexpr std::size_t LongDescChar = 1146;
        // FilesBbsName takes 13 bytes, from 1147 to 1159, so DlCounterStart is at 1160.
        static constexpr std::size_t FilesBbsName = 1147;
        static constexpr std::size_t DlCounterStart = 1160;
        static constexpr std::size_t DlCounterEnd = 1161;
        static constexpr std::size_t DizTag = 1162;
        static constexpr std::size_t SwapBeforeScan = 1208;
        static constexpr std::size_t MultiLine = 1209;
        static constexpr std::size_t Semaphores = 1210;
        static constexpr std::size_t HiBitFilter = 1211;
        static constexpr std::size_t HiBitKeep = 1212;
        static constexpr std::size_t PFilesBbsName = 1233;
        static constexpr std::size_t ScannerSubdirs = 1246;
        static constexpr std::size_t ScanAlways = 1247;
        static constexpr std::size_t DizFillSpaces = 1248;
        static constexpr std::size_t RenewFilesBbsRa2 = 1249;
        static constexpr std::size_t TouchFiles = 1250;
        static constexpr std::size_t DummyList = 1251;
        static constexpr std::size_t DummyDescription = 1331;
        static constexpr std::size_t BootOnVirus = 1377;
        static constexpr std::size_t LogoutOnVirus = 1378;
        static constexpr std::size_t HackListPath = 1379;
        static constexpr std::size_t VirusLevel1 = 1459;
        static constexpr std::size_t VirusLevel2 = 1460;
        // 1461 + 2384 = 3845, where the hack flags begin; the second static_assert below checks
        // this.
        static constexpr std::size_t Reserved1461 = 1461;  // 2384 bytes, carried through
        static constexpr std::size_t HackFlags = 3845;     // 10 x ShortStr[3]
    };
    static constexpr std::size_t kReserved0Size = 35;
    static constexpr std::size_t kReserved1461Size = 2384;
    static constexpr std::size_t kHackFlagCount = 10;

    // Zeroed by default, so Defaults writes zeros into both reserved ranges.
    std::array<std::uint8_t, kReserved0Size> reserved0{};
    ShortStr<2> TmpDrive;
    ShortStr<255> SpareText;
    std::uint8_t VirusScan = 0;
    ShortStr<79> ScannerPath;
    ShortStr<255> ScannerParams;
    std::uint8_t StampBanner = 0;
    ShortStr<79> BannerFile;
    std::uint8_t AddInsert = 0;
    ShortStr<79> InsertFile;
    ShortStr<79> LogFile;
    ShortStr<79> VirDir;
    ShortStr<79> BadDir;
    std::uint8_t EftDoor = 0;
    std::uint8_t XfdDoor = 0;
    std::uint8_t DatAttr = 0;
    std::uint8_t Noise = 0;
    std::uint8_t ComPort = 0;
    std::uint8_t RemoveUnwanted = 0;
    ShortStr<79> UnwantedList;
    std::uint8_t CvtPackIndex = 0;
    std::uint8_t BaseFlags = 0;
    // Holds one of the base_mode values, each a single bit.
    std::uint8_t BaseMode = 0;
    std::uint8_t DeleteOldArchives = 0;
    std::uint8_t AnsiMode = 0;
    std::uint8_t CheckDepth = 0;
    std::uint8_t reserved1125 = 0;
    std::uint8_t ProcessSfx = 0;
    std::uint8_t RemoveUnwantedCrc = 0;
    std::uint8_t AddCrcNames = 0;
    std::uint8_t VerifyArchive = 0;
    // Encode and Decode place members by Offset, not by their C++ layout, so padding between
    // members never reaches the file.
    std::uint16_t MinGifWidth = 0;
    std::uint16_t MinGifHeight = 0;
    std::uint16_t MinGifColors = 0;
    std::uint16_t MinPcxWidth = 0;
    std::uint16_t MinPcxHeight = 0;
    std::uint16_t MinModSamples = 0;
    std::uint16_t MinModPatterns = 0;
    std::uint8_t ZoomWindows = 0;
    std::uint8_t WriteDizToArchive = 0;
    std::uint8_t LongDescChar = 0;
    ShortStr<12> FilesBbsName;
    std::uint8_t DlCounterStart = 0;
    std::uint8_t DlCounterEnd = 0;
    ShortStr<45> DizTag;
    std::uint8_t SwapBeforeScan = 0;
    std::uint8_t MultiLine = 0;
    std::uint8_t Semaphores = 0;
    std::uint8_t HiBitFilter = 0;
    ShortStr<20> HiBitKeep;
    ShortStr<12> PFilesBbsName;
    std::uint8_t ScannerSubdirs = 0;
    std::uint8_t ScanAlways = 0;
    std::uint8_t DizFillSpaces = 0;
    std::uint8_t RenewFilesBbsRa2 = 0;
    std::uint8_t TouchFiles = 0;
    ShortStr<79> DummyList;
    ShortStr<45> DummyDescription;
    std::uint8_t BootOnVirus = 0;
    std::uint8_t LogoutOnVirus = 0;
    ShortStr<79> HackListPath;
    std::uint8_t VirusLevel1 = 0;
    std::uint8_t VirusLevel2 = 0;
    std::array<std::uint8_t, kReserved1461Size> reserved1461{};
    // Ten three-character short strings, four bytes each in the file.
    std::array<ShortStr<3>, kHackFlagCount> HackFlags;

    // The built-in defaults both programs start with.
    static CfgRecord Defaults();

    // Nothing when the bytes are not exactly one record.
    static std::optional<CfgRecord> Decode(std::span<const std::uint8_t> bytes);
    // The return type fixes the result at kSize bytes, the whole file.
    std::array<std::uint8_t, kSize> Encode() const;

    // Compares every member, reserved bytes included, so two records that differ only in reserved
    // bytes are unequal.
    friend bool operator==(const CfgRecord&, const CfgRecord&) = default;
};

// With kSize at 3885 and the tail starting at 3845, this forces ShortStr<3>::kFieldSize to be 4.
static_assert(CfgRecord::Offset::HackFlags + CfgRecord::kHackFlagCount * ShortStr<3>::kFieldSize == CfgRecord::kSize);
// Together with the assert above, this requires the reserved range to end exactly where the hack
// flags start.
static_assert(CfgRecord::Offset::Reserved1461 + CfgRecord::kReserved1461Size == CfgRecord::Offset::HackFlags);

// Bits of CfgRecord::BaseFlags.
namespace base_flag {
// Eight single bits; the 0x99 in Defaults turns on 1, 8, 16 and 128.
constexpr std::uint8_t UpdateBase = 1;
constexpr std::uint8_t BackupFilesBbs = 2;
constexpr std::uint8_t SlowNewScan = 4;
constexpr std::uint8_t ReadFileIdDiz = 8;
constexpr std::uint8_t ReadDescSdi = 16;
constexpr std::uint8_t GifDesc = 32;
constexpr std::uint8_t PcxDesc = 64;
constexpr std::uint8_t ModDesc = 128;
}  // namespace base_flag

// Values of CfgRecord::BaseMode.
namespace base_mode {
// The modes are distinct bits: Ra200 is 2 and Rafm120 is 4, so a mask test such as base_mode & 4
// picks out one mode.
constexpr std::uint8_t Ra111 = 1;
constexpr std::uint8_t Ra200 = 2;
constexpr std::uint8_t Rafm120 = 4;
constexpr std::uint8_t Sbbs116 = 8;
constexpr std::uint8_t Ezy102 = 16;
constexpr std::uint8_t Wme100 = 32;
}  // namespace base_mode

}  // namespace mrv
