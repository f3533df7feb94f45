/*
 * Maps CfgRecord to and from its 3885 file bytes with one field list. CfgFields names each member
 * with its offset, and the same list drives the decoder in Decode and the encoder in Encode, so
 * both directions follow one layout. Defaults builds the starting record that both programs share.
 */
#include "config/cfg_record.h"

#include "base/record_io.h"

namespace mrv {

namespace {

// The field list of the record, in file order; Rec is CfgRecord or const
// CfgRecord, Io a RecordDecoder or RecordEncoder.
struct CfgFields {
    // The template covers a const record as well, so one body serves reading into a record and
    // writing from a const one. The calls run in file order, with offsets ascending.
    template <typename Io, typename Rec>
    void operator()(Io& io, Rec& r) const {
        using O = CfgRecord::Offset;
        io.field(O::Reserved0, r.reserved0);
        io.field(O::TmpDrive, r.TmpDrive);
        io.field(O::SpareText, r.SpareText);
        io.field(O::VirusScan, r.VirusScan);
        io.field(O::ScannerPath, r.ScannerPath);
        io.field(O::ScannerParams, r.ScannerParams);
        io.field(O::StampBanner, r.StampBanner);
        io.field(O::BannerFile, r.BannerFile);
        io.field(O::AddInsert, r.AddInsert);
        io.field(O::InsertFile, r.InsertFile);
        io.field(O::LogFile, r.LogFile);
        io.field(O::VirDir, r.VirDir);
        io.field(O::BadDir, r.BadDir);
        io.field(O::EftDoor, r.EftDoor);
        io.field(O::XfdDoor, r.XfdDoor);
        io.field(O::DatAttr, r.DatAttr);
        io.field(O::Noise, r.Noise);
        io.field(O::ComPort, r.ComPort);
        io.field(O::RemoveUnwanted, r.RemoveUnwanted);
        io.field(O::UnwantedList, r.UnwantedList);
        io.field(O::CvtPackIndex, r.CvtPackIndex);
        io.field(O::BaseFlags, r.BaseFlags);
        io.field(O::BaseMode, r.BaseMode);
        io.field(O::DeleteOldArchives, r.DeleteOldArchives);
        io.field(O::AnsiMode, r.AnsiMode);
        io.field(O::CheckDepth, r.CheckDepth);
        io.field(O::Reserved1125, r.reserved1125);
        io.field(O::ProcessSfx, r.ProcessSfx);
        io.field(O::RemoveUnwantedCrc, r.RemoveUnwantedCrc);
        io.field(O::AddCrcNames, r.AddCrcNames);
        io.field(O::VerifyArchive, r.VerifyArchive);
        io.field(O::MinGifWidth, r.MinGifWidth);
        io.field(O::MinGifHeight, r.MinGifHeight);
        io.field(O::MinGifColors, r.MinGifColors);
        io.field(O::MinPcxWidth, r.MinPcxWidth);
        io.field(O::MinPcxHeight, r.MinPcxHeight);
        io.field(O::MinModSamples, r.MinModSamples);
        io.field(O::MinModPatterns, r.MinModPatterns);
        io.field(O::ZoomWindows, r.ZoomWindows);
        io.field(O::WriteDizToArchive, r.WriteDizToArchive);
        io.field(O::LongDescChar, r.LongDescChar);
        io.field(O::FilesBbsName, r.FilesBbsName);
        io.field(O::DlCounterStart, r.DlCounterStart);
        io.field(O::DlCounterEnd, r.DlCounterEnd);
        io.field(O::DizTag, r.DizTag);
        io.field(O::SwapBeforeScan, r.SwapBeforeScan);
        io.field(O::MultiLine, r.MultiLine);
        io.field(O::Semaphores, r.Semaphores);
        io.field(O::HiBitFilter, r.HiBitFilter);
        io.field(O::HiBitKeep, r.HiBitKeep);
        io.field(O::PFilesBbsName, r.PFilesBbsName);
        io.field(O::ScannerSubdirs, r.ScannerSubdirs);
        io.field(O::ScanAlways, r.ScanAlways);
        io.field(O::DizFillSpaces, r.DizFillSpaces);
        io.field(O::RenewFilesBbsRa2, r.RenewFilesBbsRa2);
        io.field(O::TouchFiles, r.TouchFiles);
        io.field(O::DummyList, r.DummyList);
        io.field(O::DummyDescription, r.DummyDescription);
        io.field(O::BootOnVirus, r.BootOnVirus);
        io.field(O::LogoutOnVirus, r.LogoutOnVirus);
        io.field(O::HackListPath, r.HackListPath);
        io.field(O::VirusLevel1, r.VirusLevel1);
        io.field(O::VirusLevel2, r.VirusLevel2);
        io.field(O::Reserved1461, r.reserved1461);
        // The ten hack flags are four-byte short strings back to back from offset 3845; i = 9
        // starts at 3881, and its four bytes end at kSize.
        for (std::size_t i = 0; i < CfgRecord::kHackFlagCount; ++i) {
            io.field(O::HackFlags + i * ShortStr<3>::kFieldSize, r.HackFlags[i]);
        }
    }
};

}  // namespace

CfgRecord CfgRecord::Defaults() {
    // Every field not set below keeps its member default: numbers are zero and the reserved bytes
    // are zeroed.
    CfgRecord r;
    r.TmpDrive = "C:";
    r.SpareText = "\\MV-UAC.$$$";
    r.VirusScan = 1;
    r.ScannerParams = "/NOMEM";
    // 2 is the first DatAttr choice, the hidden attribute.
    r.DatAttr = 2;
    r.Noise = 1;
    r.ComPort = 1;
    r.CvtPackIndex = 2;
    // 0x99 is 1 + 8 + 16 + 128. It turns on UpdateBase, ReadFileIdDiz, ReadDescSdi and ModDesc,
    // and leaves BackupFilesBbs, SlowNewScan, GifDesc and PcxDesc off.
    r.BaseFlags = 0x99;
    r.BaseMode = base_mode::Ra111;
    r.DeleteOldArchives = 1;
    // 2 is the top of the range 0 to 2 allowed for AnsiMode.
    r.AnsiMode = 2;
    r.ProcessSfx = 1;
    r.RemoveUnwantedCrc = 1;
    r.ZoomWindows = 1;
    r.WriteDizToArchive = 1;
    r.LongDescChar = '+';
    r.FilesBbsName = "FILES.BBS";
    r.DlCounterStart = '[';
    r.DlCounterEnd = ']';
    r.DizTag = "This DIZ was inserted by Morvante :)";
    r.HiBitKeep = "\x84\x8E\x94\x99\x81\x99\xE1";  // ä Ä ö Ö ü Ö ß
    r.PFilesBbsName = "PFILES.BBS";
    r.RenewFilesBbsRa2 = 1;
    r.DummyDescription = "Keine Beschreibung verf\x81gbar";
    r.VirusLevel1 = 1;
    return r;
}

std::optional<CfgRecord> CfgRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<CfgRecord>(bytes, CfgFields{});
}

// The same field list drives EncodeRecord, so the bytes come out in the layout that Decode reads.
std::array<std::uint8_t, CfgRecord::kSize> CfgRecord::Encode() const { return EncodeRecord(*this, CfgFields{}); }

}  // namespace mrv
