#include "editor/crc_list.h"

#include <cstdio>
#include <string>

#include "base/byte_reader.h"
#include "base/dos_path_text.h"
#include "base/fill_in.h"
#include "base/string_helpers.h"
#include "common/files/file_crc.h"
#include "common/files/read_rest.h"
#include "common/files/replace_file.h"
#include "config/side_lists.h"
#include "editor/cfg_files.h"
#include "editor/page_kit.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"
#include "platform/message_catalog.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr std::size_t kBoxRoom = 72;  // the longest text a message box shows

// A message naming a path, the path cut from the front so that it fits.
std::string AboutPath(std::string_view before, std::string_view path, std::string_view after) {
    const std::size_t room = kBoxRoom > before.size() + after.size() ? kBoxRoom - before.size() - after.size() : 8;
    return std::string(before) + FitPath(path, room) + std::string(after);
}

std::string CrcHex(std::uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(crc));
    return text;
}

// The list as it is on disk: "" when there is none yet; nothing when it is
// there but cannot be read (then it must not be replaced).
std::optional<std::string> ReadList(const std::string& path) {
    auto file = Dos().open(path, OpenMode::ReadOnly);
    if (!file) {
        if (file.error() == DosError::FileNotFound) return std::string();
        return std::nullopt;
    }
    std::string text;
    if (!ReadRest(*file, text)) return std::nullopt;
    return text;
}

// Whether a line of the list names this size and CRC, read as the checker
// reads it (the CRC's hex digits in either case).
bool Listed(const std::string& list, std::uint32_t size, const std::string& crc) {
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find_first_of("\r\n", start);
        if (end == std::string::npos) end = list.size();
        const auto entry = ParseCrcLine(std::string_view(list).substr(start, end - start));
        if (entry && static_cast<std::uint32_t>(entry->size) == size && UpperCase(entry->crc.view()) == crc) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

void AddUnwantedCrc(const EditorState& state) {
    const std::string list_path = state.config.HomeDir + "MORVANTE.CRC";
    std::string path;
    if (const auto dir = Dos().current_dir()) {
        path = std::string(1, Dos().current_drive()) + ":" + AddBackslash(*dir) + "*.*";
    } else {
        path = state.config.HomeDir + "*.*";
    }
    PushScreen();
    PickFile(path);
    PopScreen();
    if (path.empty() || HasWildcard(path)) return;
    const auto found = Dos().find_all(path, attr::kArchive);
    if (!found || found->empty() || ((*found)[0].attr & attr::kDirectory)) return;  // the file vanished

    const std::uint32_t size = (*found)[0].size;
    // The list keeps sizes as the checker reads them, signed 32-bit.
    if (size > kMaxCrcFileSize) {
        AlertOver(AboutPath(Tr(" Nicht aufgenommen: "), path, Tr(" hat 2 GB oder mehr ")));
        return;
    }
    const auto crc_value = FileCrc(path);
    if (!crc_value) {
        AlertOver(AboutPath(Tr(" Nicht aufgenommen: "), path,
                            FillIn(Tr(" ist nicht lesbar (DOS-Fehler %1) "), {std::to_string(code_of(crc_value.error()))})));
        return;
    }
    const std::string crc = CrcHex(*crc_value);
    const auto list = ReadList(list_path);
    if (!list) {
        AlertOver(Tr(" MORVANTE.CRC ist nicht lesbar: nichts ge\x84ndert "));
        return;
    }
    if (Listed(*list, size, crc)) {
        InfoBox(AboutPath(Tr("Die CRC-Summe von "), path, Tr(" ist schon in der Liste")));
        return;
    }
    // A list whose last line lacks its line end gets one first, so that
    // the new line stands on a line of its own.
    std::string text = *list;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    text += FormatCrcLine(size, *crc_value, path) + "\r\n";
    const Status written = ReplaceFileContents(
        list_path, AsBytes(text));
    if (!written) {
        AlertOver(FillIn(Tr(" Nicht gespeichert: %1 (%2) "),
                         {"MORVANTE.CRC", FillIn(Tr("DOS-Fehler %1, %2"), {std::to_string(code_of(written.error())),
                                                                           describe(written.error())})}));
        return;
    }
    InfoBox(AboutPath("Added: ", path, "  (Size=" + std::to_string(size) + " / CRC=" + crc + ")"));
}

}  // namespace mrv
