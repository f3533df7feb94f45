/*
 * Reads through a growable byte buffer that fill tops up in 64 KiB blocks, with next_ marking the
 * first unread byte. Bytes already read are dropped only when a refill is needed. ReadPiece serves
 * ReadLine and ReadWholeLine, and eof asks fill for a single byte. Writes go straight to the file
 * and bypass the buffer.
 */
#include "common/files/line_file.h"

#include <algorithm>

#include "platform/dos_filesystem.h"

namespace mrv {

namespace {
constexpr std::size_t kReadBlock = 64 * 1024;
}

Result<LineFile> LineFile::OpenForRead(std::string_view dos_path) {
    auto f = Dos().open(dos_path, OpenMode::ReadOnly);
    if (!f) return f.error();
    return LineFile(std::move(*f));
}

Result<LineFile> LineFile::CreateForWrite(std::string_view dos_path) {
    auto f = Dos().create(dos_path);
    if (!f) return f.error();
    return LineFile(std::move(*f));
}

Result<LineFile> LineFile::OpenForAppend(std::string_view dos_path) {
    auto f = Dos().open(dos_path, OpenMode::WriteOnly);
    // Only a missing file is created; any other open error is passed up.
    if (!f && f.error() == DosError::FileNotFound) f = Dos().create(dos_path);
    if (!f) return f.error();
    auto end = f->seek(0, SeekFrom::End);
    if (!end) return end.error();
    return LineFile(std::move(*f));
}

Status LineFile::fill(std::size_t want) {
    // Nothing is read when enough unread bytes are buffered or the file's end was already met.
    if (buffer_.size() - next_ >= want || at_end_) return Ok();
    // The unread tail moves to the front before new blocks are appended, so the buffer does not
    // grow with bytes already consumed.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(next_));
    next_ = 0;
    while (buffer_.size() < want && !at_end_) {
        const std::size_t old = buffer_.size();
        buffer_.resize(old + kReadBlock);
        auto got = file_.read(std::span<std::uint8_t>(buffer_.data() + old, kReadBlock));
        if (!got) {
            // On a failed read the buffer shrinks back, so no unfilled bytes pass for data.
            buffer_.resize(old);
            return got.error();
        }
        buffer_.resize(old + *got);
        // Once a read returns nothing, at_end_ stops every later fill from reading again.
        if (*got == 0) at_end_ = true;
    }
    return Ok();
}

bool LineFile::eof() {
    // A failed fill counts as end of file, so a read error ends a reading loop instead of
    // repeating it.
    if (!fill(1)) return true;
    return next_ >= buffer_.size();
}

Result<std::string> LineFile::ReadLine() {
    bool ended = false;
    return ReadPiece(ended);
}

Result<std::string> LineFile::ReadPiece(bool& ended) {
    ended = true;
    // A line of 255 characters keeps the line end behind it: the window
    // looks two bytes further, so that its CR LF (or the LF behind 254
    // characters and a CR) ends it instead of making an empty line of its
    // own.
    MRV_TRY(fill(kMaxLine + 2));
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(next_);
    const std::size_t available = buffer_.size() - next_;
    const auto end = begin + static_cast<std::ptrdiff_t>(std::min(kMaxLine + 2, available));
    const auto lf = std::find(begin, end, std::uint8_t{'\n'});
    if (lf != end) {
        auto text_end = lf;
        if (text_end != begin && *(text_end - 1) == '\r') --text_end;
        // 255 characters then CR LF: the LF is at offset 256 and the text is 255 long, so it is
        // one line and next_ moves 257. 256 characters then LF gives 256, too long, and falls to
        // the window.
        if (static_cast<std::size_t>(text_end - begin) <= kMaxLine) {
            std::string line(begin, text_end);
            next_ += static_cast<std::size_t>(lf - begin) + 1;
            return line;
        }
    }
    // With no line end in reach, 255 bytes are taken. A last line "abc" with no LF gives a window
    // of 3, and ended is true.
    const std::size_t window = std::min(kMaxLine, available);
    next_ += window;
    ended = window < kMaxLine;  // only the file's end stops a window short
    return std::string(begin, begin + static_cast<std::ptrdiff_t>(window));
}

Result<std::string> LineFile::ReadWholeLine() {
    bool ended = false;
    auto line = ReadPiece(ended);
    if (!line || ended) return line;
    // A full window may have ended without the line's end: skip to it.
    for (;;) {
        MRV_TRY(fill(1));
        // The end of the file without an LF ends the skip.
        if (next_ >= buffer_.size()) break;
        const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(next_);
        const auto lf = std::find(begin, buffer_.end(), std::uint8_t{'\n'});
        if (lf != buffer_.end()) {
            next_ += static_cast<std::size_t>(lf - begin) + 1;
            break;
        }
        // No LF in the buffered bytes: all of them are dropped and the next fill reads on.
        next_ = buffer_.size();
    }
    return line;
}

Status LineFile::WriteText(std::string_view text) {
    auto put = file_.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (!put) return put.error();
    // A short write counts as a write fault.
    if (*put < text.size()) return DosError::WriteFault;
    return Ok();
}

Status LineFile::WriteLine(std::string_view text) {
    MRV_TRY(WriteText(text));
    // The line end is written separately, and it is skipped when the text itself failed.
    return WriteText("\r\n");
}

}  // namespace mrv
