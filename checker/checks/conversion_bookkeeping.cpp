#include "checker/checks/conversion_bookkeeping.h"

#include "checker/archive/archive_ops.h"
#include "checker/run/check_database.h"
#include "checker/screens/checker_screen.h"
#include "checker/bases/files_bbs.h"
#include "checker/run/run_state.h"
#include "common/debug_hook.h"
#include "common/log/append_file.h"
#include "common/log/log_file.h"
#include "base/record_io.h"
#include "common/run_error.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

struct RecordFields {
    template <typename Io, typename Rec>
    void operator()(Io& io, Rec& r) const {
        using O = ConversionRecord::Offset;
        io.field(O::ConfigFile, r.ConfigFile);
        io.field(O::PackerIndex, r.PackerIndex);
        io.field(O::OldArchive, r.OldArchive);
        io.field(O::PicDesc, r.PicDesc);
    }
};

std::string TargetExt() { return "." + Checker().config.CvtPack.Extension.str(); }

// The run state, the path and the packer row now name the new archive.
void SwitchToNewArchive(std::string& path, PackerEntry& packer) {
    RunState& run = Checker().run;
    run.ArcExt = TargetExt();
    path = run.ArcDir + run.ArcName + run.ArcExt;
    packer = Checker().config.CvtPack;
}

}  // namespace

std::optional<ConversionRecord> ConversionRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<ConversionRecord>(bytes, RecordFields{});
}

std::array<std::uint8_t, ConversionRecord::kSize> ConversionRecord::Encode() const {
    return EncodeRecord(*this, RecordFields{});
}

void AFTER_CNVT(std::string& path, PackerEntry& packer) {
    EmitDebugLine("AFTER_CNVT");
    const ConfigState& config = Checker().config;
    const RunState& run = Checker().run;
    // ArcExt is still the old extension: the description list sees the change.
    if ((config.cfg.BaseFlags & base_flag::UpdateBase) && !IsBase(base_mode::Rafm120)) CHANGE_FBBS1();
    if (config.cfg.DeleteOldArchives && run.ArcExt != TargetExt()) {
        Screen().SetAction(9);
        // A multiple-volume archive was converted whole: its volumes go with it.
        const std::vector<std::string> volumes = FurtherArjVolumes(path, path);
        const Status erased = Dos().remove_file(path);
        if (erased) {
            for (const auto& v : volumes) (void)Dos().remove_file(v);
        }
        if (!erased && erased.error() == DosError::TooManyOpenFiles) {
            Screen().SetMessie("Too much files open while erasing " + path);
            LogLine("  ! Too much files open while erasing " + path);
        } else if (!erased && erased.error() == DosError::AccessDenied) {
            Screen().SetMessie("File access denied while erasing " + path);
            LogLine("  ! File access denied while erasing " + path);
        }
    }
    // A kept old archive is recorded, so that it is not checked again.
    if (!config.cfg.DeleteOldArchives) WRITEDAT(run.ArcName + run.ArcExt);
    SwitchToNewArchive(path, packer);
}

void VOR_CNVT(std::string& path, PackerEntry& packer) {
    const ConfigState& config = Checker().config;
    const RunState& run = Checker().run;
    EmitDebugLine("VOR_CNVT " + run.OldExt + " " + run.ArcExt);
    ConversionRecord record;
    record.ConfigFile = config.CfgFileName;
    record.PackerIndex = static_cast<std::uint16_t>(FindPacker(config.packers, config.CvtPack.Extension.view()));
    record.OldArchive = run.ArcDir + run.ArcName + run.OldExt;
    record.PicDesc = run.PicDesc;
    const auto bytes = record.Encode();
    const std::string list = config.HomeDir + "ARJDAT$$." + run.NodeSuffix;
    if (const std::uint16_t e = AppendToFile(list, std::string(bytes.begin(), bytes.end())); e != 0) {
        RaiseRunTimeError(e, "VOR_CNVT");
    }
    if (run.OldExt == TargetExt()) return;
    SwitchToNewArchive(path, packer);
    (void)Dos().set_attributes(path, attr::kHidden | attr::kArchive);
}

}  // namespace mrv
