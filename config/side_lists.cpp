/*
 * Reads and writes the two side lists. ParseCrcLine reads the unwanted-CRC lines in the format
 * FormatCrcLine writes, and ReadCrcFile applies it to MORVANTE.CRC. ReadDummyDesc loads the
 * dummy-description list. Both readers return an empty list when the program name is the editor's,
 * and both print a progress message on the console when they read.
 */
#include "config/side_lists.h"

#include <cstdio>

#include "common/debug_hook.h"
#include "common/files/line_file.h"
#include "base/string_helpers.h"
#include "config/config_messages.h"

namespace mrv {

namespace {
constexpr std::string_view kEditorName = "MRVCFG";
}

std::optional<UnwantedCrc> ParseCrcLine(std::string_view line) {
    // With no blank, the whole line is the size, and the CRC stays empty.
    const auto blank = line.find(' ');
    const std::string_view size_text = line.substr(0, blank);
    if (!IsNumber(size_text)) return std::nullopt;
    UnwantedCrc entry;
    entry.size = static_cast<std::int32_t>(std::stol(std::string(size_text)));
    std::string_view rest = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // Whatever follows the CRC, such as the quoted file name, is dropped.
    entry.crc = rest.substr(0, rest.find(' '));
    return entry;
}

std::string FormatCrcLine(std::uint32_t size, std::uint32_t crc, std::string_view name) {
    // The size fills 8 columns; a longer size still gets its blank, without
    // which the reader would take size and CRC as one number.
    std::string head = std::to_string(size);
    // For example, size 1234 gets 4 blanks to fill 8 columns, while size 123456789 still gets one
    // blank.
    head.append(head.size() < 8 ? 8 - head.size() : 1, ' ');
    char crc_text[9];
    // %08lX gives 8 upper-case hex digits with leading zeros, and the 9-byte buffer holds them
    // plus the terminator.
    std::snprintf(crc_text, sizeof crc_text, "%08lX", static_cast<unsigned long>(crc));
    return head + crc_text + "   \"" + std::string(name) + "\"";
}

std::vector<UnwantedCrc> ReadCrcFile(std::string_view home_dir, std::string_view program_name) {
    std::vector<UnwantedCrc> list;
    // Run as MRVCFG, no file is opened and no message is printed.
    if (program_name == kEditorName) return list;
    const std::string path = std::string(home_dir) + "MORVANTE.CRC";
    auto file = LineFile::OpenForRead(path);
    if (!file) {
        EmitDebugLine("(CRCSIZE) NOT FOUND : " + path);
        return list;
    }
    EmitDebugLine("ReadCrcFile");
    Messages().print("Reading unwanted crc list...");
    // Lines that do not parse are skipped without a message; a failed read ends the loop early.
    do {
        auto line = file->ReadLine();
        if (!line) break;
        if (auto entry = ParseCrcLine(*line)) list.push_back(*entry);
    } while (!file->eof());
    file->close();
    EmitDebugLine("CLOSED MORVANTE.CRC");
    return list;
}

std::vector<std::string> ReadDummyDesc(std::string_view dummy_list, std::string_view program_name) {
    std::vector<std::string> list;
    if (program_name == kEditorName || dummy_list.empty()) return list;
    EmitDebugLine("ReadDummyDesc");
    Messages().print("Reading dummy description list...");
    auto file = LineFile::OpenForRead(dummy_list);
    if (!file) {
        const std::string text = "! Error while reading list of Dummy-Descriptions";
        Messages().print(text);
        Messages().bell();
        Messages().log(text);
        return list;
    }
    while (!file->eof()) {
        auto line = file->ReadLine();
        if (!line) break;
        EmitDebugLine("DummyDesc : " + *line);
        std::string upper = UpperCase(*line);
        // Upper-casing happens before the check, so a line holding only blanks is still kept, and
        // the list holds only upper-case text.
        if (!upper.empty() && upper.front() != ';') list.push_back(std::move(upper));
    }
    file->close();
    return list;
}

}  // namespace mrv
