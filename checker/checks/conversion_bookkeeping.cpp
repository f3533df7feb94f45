#include "checker/checks/conversion_bookkeeping.h"

#include "base/record_io.h"
#include "checker/archive/archive_ops.h"
#include "checker/bases/files_bbs.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/check_database.h"
#include "checker/services/list_update.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/log/log_file.h"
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

// The upload, the path and the packer row now name the new archive.
void SwitchToNewArchive(Upload& upload, std::string& path, PackerEntry& packer) {
    upload.ext = TargetExt();
    path = upload.dir + upload.name + upload.ext;
    packer = Checker().config.CvtPack;
}

}  // namespace

std::optional<ConversionRecord> ConversionRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<ConversionRecord>(bytes, RecordFields{});
}

std::array<std::uint8_t, ConversionRecord::kSize> ConversionRecord::Encode() const {
    return EncodeRecord(*this, RecordFields{});
}

bool AFTER_CNVT(Upload& upload, std::string& path, PackerEntry& packer, bool change_list) {
    EmitDebugLine("AFTER_CNVT");
    const ConfigState& config = Checker().config;
    // ArcExt is still the old extension: the description list sees the change.
    bool listed = true;
    if (change_list && (config.cfg.BaseFlags & base_flag::UpdateBase) && !IsBase(base_mode::Rafm120)) {
        upload.converted_archive = true;
        listed = CHANGE_FBBS1(upload);
        upload.converted_archive = false;
    }
    // An entry that still names the old archive keeps it: the list never
    // names a file that is gone. The next run finishes the job.
    if (!listed) return false;
    if (config.cfg.DeleteOldArchives && upload.ext != TargetExt()) {
        Screen().SetAction(action::kCleanTempDir);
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
    if (!config.cfg.DeleteOldArchives) WRITEDAT(upload.name + upload.ext);
    SwitchToNewArchive(upload, path, packer);
    return true;
}

void AppendConversionRecord(const ConversionRecord& record) {
    const ConfigState& config = Checker().config;
    const std::string name = "ARJDAT$$." + Checker().run.NodeSuffix;
    auto update = ListUpdate::Begin(config.HomeDir);
    if (!update) RaiseRunTimeError(code_of(DosError::AccessDenied), "VOR_CNVT");
    // Whole records only: a record cut short by a crash is dropped, so that
    // the records after it are read where they begin.
    std::string bytes = update->read(name).value_or(std::string());
    bytes.resize(bytes.size() - bytes.size() % ConversionRecord::kSize);
    const auto encoded = record.Encode();
    bytes.append(encoded.begin(), encoded.end());
    if (const Status replaced = update->replace(name, bytes); !replaced) {
        RaiseRunTimeError(code_of(replaced.error()), "VOR_CNVT");
    }
}

std::vector<ConversionRecord> ReadConversionRecords(std::string_view dos_path) {
    std::vector<ConversionRecord> records;
    auto file = Dos().open(dos_path, OpenMode::ReadOnly);
    if (!file) return records;
    std::array<std::uint8_t, ConversionRecord::kSize> bytes{};
    for (;;) {
        auto got = file->read(bytes);
        if (!got || *got < bytes.size()) break;
        if (auto record = ConversionRecord::Decode(bytes)) records.push_back(*record);
    }
    return records;
}

void VOR_CNVT(Upload& upload, std::string& path, PackerEntry& packer, bool converted) {
    const ConfigState& config = Checker().config;
    EmitDebugLine("VOR_CNVT " + upload.old_ext + " " + upload.ext);
    ConversionRecord record;
    record.ConfigFile = config.CfgFileName;
    // An archive that was not converted (its conversion was refused or
    // failed) is recorded without a conversion packer, so that the "/B" run
    // takes it as it is and never for the converted archive of its name.
    const bool changed = converted && upload.old_ext != TargetExt();
    record.PackerIndex = changed || upload.old_ext == TargetExt()
                             ? static_cast<std::uint16_t>(FindPacker(config.packers, config.CvtPack.Extension.view()))
                             : 0;
    record.OldArchive = upload.dir + upload.name + upload.old_ext;
    record.PicDesc = upload.pic_desc;
    AppendConversionRecord(record);
    if (!changed) return;
    SwitchToNewArchive(upload, path, packer);
    (void)Dos().set_attributes(path, attr::kHidden | attr::kArchive);
}

}  // namespace mrv
