/*
 * Locates the board's files and loads local settings. The base mode picks an environment variable;
 * its value becomes the board directory after a host path is turned into a DOS path and the text
 * is cut to 79 characters. For RA 2.00, CONFIG.RA in that directory supplies the file base
 * directory. The colour table is read from the home directory, and an empty scanner path is filled
 * by a program search.
 */
#include "config/board_files.h"

#include <array>
#include <vector>

#include "common/debug_hook.h"
#include "base/dos_path_text.h"
#include "config/config_messages.h"
#include "config/config_ra.h"
#include "config/program_home.h"
#include "platform/dos_environment.h"
#include "platform/dos_filesystem.h"
#include "platform/program_lookup.h"

namespace mrv {

namespace {

constexpr std::size_t kMaxDirText = 79;

// CONFIG.RA of RemoteAccess 2.00 names the file base directory.
std::string FileBaseDirFromConfigRa(const std::string& bbs_dir, DosFileSystem& fs) {
    auto record = ReadConfigRa(bbs_dir + "CONFIG.RA", fs);
    if (!record) {
        // A CONFIG.RA that opens but has the wrong format or cannot be read is reported as another
        // version; any other error is reported as a missing file. Either way the file base
        // directory comes back empty.
        const bool other_version = record.error() == DosError::InvalidFormat || record.error() == DosError::ReadFault;
        Messages().alert(other_version ? "Falsche CONFIG.RA Version !" : "Fand CONFIG.RA nicht !");
        return {};
    }
    return AddBackslash(record->FileBasePath.str());
}

}  // namespace

void ReadColor(ColourTable& colours, std::string_view home_dir, DosFileSystem& fs) {
    EmitDebugLine("ReadColor : " + std::string(home_dir) + "MORVANTE.CLR");
    auto file = fs.open(std::string(home_dir) + "MORVANTE.CLR", OpenMode::ReadOnly);
    if (!file) return;
    std::array<std::uint8_t, ColourTable::kFileSize> record{};
    auto got = file->read(record);
    // A short read leaves every colour untouched; from a full record only the first kCount bytes
    // are copied.
    if (!got || *got < record.size()) return;  // not a colour file of ours
    std::copy_n(record.begin(), ColourTable::kCount, colours.attr.begin());
}

std::string_view BbsVariableFor(std::uint8_t base_mode) {
    std::string_view name;
    // Example: base mode 6 sets bits 2 and 4, so "RAFM" wins; a mode with none of these bits
    // yields an empty name and the lookup is skipped.
    if (base_mode & 1) name = "RA";
    if (base_mode & 2) name = "RA";
    if (base_mode & 4) name = "RAFM";
    if (base_mode & 8) name = "SBBS";
    if (base_mode & 16) name = "EZY";
    if (base_mode & 32) name = "WME";
    return name;
}

bool FindBbsDir(ConfigState& state, DosFileSystem& fs) {
    const std::string name(BbsVariableFor(state.cfg.BaseMode));
    std::string value = name.empty() ? std::string() : GetDosEnvironment(fs, name).value_or("");
    // A Linux sysop may give the host directory; the board's files speak DOS.
    if (!value.empty() && value.front() == '/') {
        auto dos = fs.dos_path_of_host(value);
        value = dos ? *dos : std::string();
    }
    if (value.size() > kMaxDirText) value.resize(kMaxDirText);
    if (value.empty()) {
        Messages().alert("Fand die ENV Variable " + name + " nicht !");
        Messages().log("! Couldn't find ENV Variable " + name + " !");
        state.BbsDir.clear();
        return false;
    }
    state.BbsDir = AddBackslash(value);
    // Only RA 2.00 sets FdbDir; other modes leave it as it was.
    if (state.cfg.BaseMode & 2) state.FdbDir = FileBaseDirFromConfigRa(state.BbsDir, fs);
    return true;
}

void FindScanner(ConfigState& state, DosFileSystem& fs) {
    if (!state.cfg.ScannerPath.empty()) return;
    auto found = FindProgram(fs, "SCAN.EXE", ToolSearchPath(fs));
    if (!found) return;
    const std::string name = PortableProgramName(fs, *found);
    // A name longer than the 79-character ScannerPath capacity leaves the path empty.
    if (name.size() <= kMaxDirText) state.cfg.ScannerPath = name;
}

}  // namespace mrv
