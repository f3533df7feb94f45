#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mrv {

// The run's log. Every line is written with its own open-append-close, so a
// crash loses nothing already written and other nodes can append between two
// lines. Until the log is opened for the run, nothing is written.
struct LogState {
    std::string path;
    bool LogOpen = false;
    bool LineOpen = false;  // the last text written has no line end yet
};
LogState& Log();

// Text for the log or the debug file as one line: names, list lines and
// tool messages come from outside, so their line ends and control
// characters become "?" (a tab a blank). Byte 10h stays: the checker marks
// its own lines with it.
std::string OneLogLine(std::string_view text);

// Appends text + CR LF / text alone, made one line by OneLogLine. The DOS error code of the open, or 0.
std::uint16_t LogLine(std::string_view text);
std::uint16_t LogText(std::string_view text);

// Starts the log line of an archive: two blanks, byte 10h, a blank, the
// archive's name and extension followed by text (cut to its last 50
// characters behind ".." when longer), and dots up to 54 characters. The
// caller completes the line with the step's result. With indent, so many
// more blanks stand in front and the name part is as much shorter: the
// result still starts in the same column.
void LogFileHead(std::string_view arc_name_ext, std::string_view text, std::size_t indent = 0);

}  // namespace mrv
