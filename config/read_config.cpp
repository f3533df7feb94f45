/*
 * Loads and stores the configuration. ResolveConfigName turns a name into the CFG path and the
 * area-file stem. READCONFIG reads the fixed-size CfgRecord into ConfigState and then loads the
 * area file of the same stem in every case except a wrong file size. WriteConfig stores a record
 * with its scanner path made portable. Failures give debug lines and, only when interactive,
 * alerts.
 */
#include "config/read_config.h"

#include <array>

#include "common/debug_hook.h"
#include "common/files/replace_file.h"
#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "config/config_messages.h"
#include "config/program_home.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr const char* kWrongFormat = "Wrong Cfg-File-Format (or not this Version) !";

void Alert(bool interactive, std::string_view text) {
    if (interactive) Messages().alert(text);
}

void TakeRecord(ConfigState& state, const CfgRecord& record) {
    state.cfg = record;
    // The three switches are derived from the record here, and any nonzero byte turns a switch on.
    state.ZoomOn = record.ZoomWindows != 0;
    state.SoundOn = record.Noise != 0;
    state.SwapOn = record.SwapBeforeScan != 0;
}

}  // namespace

ConfigFileName ResolveConfigName(std::string_view name, std::string_view home_dir) {
    DosPathParts parts = SplitDosPath(name);
    if (parts.dir.empty()) parts.dir = std::string(home_dir);
    // For example, "morvantebbs.cfg" with no directory becomes HomeDir + "MORVANTE" + ".CFG"; only
    // the name is cut to 8 characters, never the extension.
    std::string base = UpperCase(parts.name).substr(0, 8);
    std::string ext = parts.ext.empty() ? std::string(".CFG") : UpperCase(parts.ext);
    return {parts.dir + base + ext, parts.dir + base};
}

bool READCONFIG(ConfigState& state, std::string_view name, bool interactive) {
    const ConfigFileName resolved = ResolveConfigName(name, state.HomeDir);
    EmitDebugLine("READCONFIG : " + resolved.path);
    DosFileSystem& fs = Dos();

    auto file = fs.open(resolved.path, OpenMode::ReadOnly);
    if (!file) {
        bool result = true;
        // Missing the file already held as CfgFileName is not an error: the current settings stay,
        // and the area file is still read.
        if (resolved.path != state.CfgFileName) {
            EmitDebugLine("READCONFIG : Cfg not found");
            Alert(interactive, "Couldn't find CFG-File: " + resolved.path);
            result = false;
        }
        ReadAreaFile(state.areas, resolved.base_name, state.packers, fs);
        return result;
    }
    auto size = file->size();
    // A size that cannot be read, or that differs from kSize, stops here, before CfgFileName or
    // any area data changes.
    if (!size || *size != CfgRecord::kSize) {
        EmitDebugLine("READCONFIG : Cfg wrong format");
        Alert(interactive, kWrongFormat);
        return false;
    }
    std::array<std::uint8_t, CfgRecord::kSize> bytes{};
    auto got = file->read(bytes);
    file->close();
    // This is set before the read is checked, so even after a failed read this path is the held
    // name, and a later call for it that finds no file returns true.
    state.CfgFileName = resolved.path;
    if (!got || *got != bytes.size()) {
        EmitDebugLine("READCONFIG : Cfg wrong format 2");
        Alert(interactive, kWrongFormat);
        ReadAreaFile(state.areas, resolved.base_name, state.packers, fs);
        return false;
    }
    // The dereference relies on Decode accepting the exactly kSize bytes just read.
    TakeRecord(state, *CfgRecord::Decode(bytes));
    ReadAreaFile(state.areas, resolved.base_name, state.packers, fs);
    return true;
}

Status WriteConfig(const CfgRecord& record, std::string_view path) {
    // Our own scanner is stored by its program name, so that the file still
    // finds it after the programs are installed elsewhere.
    // A changed name gets a clean field: the path it replaces must not stay
    // behind it in the file.
    CfgRecord stored = record;
    if (const std::string name = PortableProgramName(Dos(), record.ScannerPath.view()); name != record.ScannerPath.view()) {
        stored.ScannerPath = decltype(stored.ScannerPath)(name);
    }
    const auto bytes = stored.Encode();
    return ReplaceFileContents(path, bytes);
}

}  // namespace mrv
