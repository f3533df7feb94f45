/*
 * Writes the run's log through AppendToFile. OneLogLine makes any text a single line, LogText and
 * LogLine append it without or with CR LF and keep LineOpen, and LogFileHead lays out an archive's
 * head.
 */
#include "common/log/log_file.h"

#include <algorithm>

#include "common/log/append_file.h"

namespace mrv {

namespace {
constexpr std::size_t kHeadNameWidth = 54;
constexpr std::size_t kHeadNameMax = 50;
constexpr unsigned char kArrowGlyph = 0x10;  // the checker's own mark in front of archive lines
}  // namespace

std::string OneLogLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 80h and above pass unchanged.
        if ((byte < 0x20 && byte != kArrowGlyph) || byte == 0x7F) c = byte == '\t' ? ' ' : '?';
    }
    return line;
}

LogState& Log() {
    static LogState state;
    return state;
}

std::uint16_t LogText(std::string_view text) {
    if (!Log().LogOpen) return 0;
    // Empty text leaves LineOpen as it was; LogLine always clears it.
    if (!text.empty()) Log().LineOpen = true;
    return AppendToFile(Log().path, OneLogLine(text));
}

std::uint16_t LogLine(std::string_view text) {
    if (!Log().LogOpen) return 0;
    Log().LineOpen = false;
    std::string line = OneLogLine(text);
    line += "\r\n";
    return AppendToFile(Log().path, line);
}

void LogFileHead(std::string_view arc_name_ext, std::string_view text, std::size_t indent) {
    // The indent is capped at 25, half the name limit.
    indent = std::min(indent, kHeadNameMax / 2);
    const std::size_t name_max = kHeadNameMax - indent, width = kHeadNameWidth - indent;
    std::string name = std::string(arc_name_ext) + std::string(text);
    // With indent 0 the name part is at most 50, or ".." plus the last 50, which is 52, then
    // dotted to 54. With indent 4 the limits are 46 and 50, and the line stays 58 long.
    if (name.size() > name_max) name = ".." + name.substr(name.size() - name_max);
    if (name.size() < width) name.append(width - name.size(), '.');
    LogText("  " + std::string(indent, ' ') + "\x10 " + name);
}

}  // namespace mrv
