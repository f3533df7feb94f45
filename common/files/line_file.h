#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/dos_file.h"

namespace mrv {

// A text file of CR LF lines, read and written byte-wise.
//
// ReadLine gives at most 255 characters: the text of a line of up to 255
// characters, the position then set behind its line end (a CR LF right
// behind 255 characters belongs to the line); from a longer line the first
// 255 characters, and the rest comes on the next call. A bare LF also ends a line (lists edited on Linux), and a
// CR right before it is dropped with it. End of file is asked separately.
class LineFile {
public:
    static constexpr std::size_t kMaxLine = 255;

    static Result<LineFile> OpenForRead(std::string_view dos_path);
    static Result<LineFile> CreateForWrite(std::string_view dos_path);
    // Opens for writing at the end; a missing file is created.
    static Result<LineFile> OpenForAppend(std::string_view dos_path);

    bool eof();
    Result<std::string> ReadLine();
    // The next line whole: its first 255 characters, the rest of a longer
    // line skipped up to and with its line end. For lists read by entry,
    // where the tail of a long line must not pass for a line of its own.
    Result<std::string> ReadWholeLine();
    Status WriteText(std::string_view text);
    Status WriteLine(std::string_view text);
    // The packed DOS date and time of the open file.
    Result<std::uint32_t> file_time() { return file_.get_time(); }
    void close() { file_.close(); }

private:
    explicit LineFile(DosFile file) : file_(std::move(file)) {}
    // Pre: reading. Tops the buffer up to at least `want` unread bytes where
    // the file has them.
    Status fill(std::size_t want);
    // ReadLine's piece; `ended` says whether the line's end came with it.
    Result<std::string> ReadPiece(bool& ended);

    DosFile file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t next_ = 0;  // first unread byte in buffer_
    bool at_end_ = false;
};

}  // namespace mrv
