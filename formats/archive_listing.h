#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mrv::formats {

// One member of an archive as its headers describe it.
struct Member {
    std::string name;     // the stored name, bytes as stored ('/' or '\' separators)
    bool is_dir = false;
    bool is_link = false;  // a symbolic link or another special file
    int method = 0;        // the format's own compression method number (LZH: its three letters, "lh5" as 'l' << 16 | 'h' << 8 | '5')
    bool encrypted = false;  // its data is enciphered (ZIP's and ARJ's password protection)
    std::string unicode_name;  // the name unzip writes instead, from a ZIP's Unicode path field
};

// A run of bytes in a file.
struct Span {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// What a header reader found: the members, or why the headers do not read;
// and where the archive's own bytes lie: from its first header (start) to
// behind its closing record (end). In between, `loose` are the bytes that
// belong to no header and no member's data (comments, extra fields, gaps
// between members): no reader of this format unpacks them, so something
// else may hide there.
struct Listing {
    std::vector<Member> members;
    std::string error;  // empty when every header read whole
    std::size_t start = 0;
    std::size_t end = 0;
    std::vector<Span> loose;
    bool ok() const { return error.empty(); }
};

using Bytes = std::span<const std::uint8_t>;

// The member headers of one archive format, read the way the tool that
// unpacks it reads them (the same start, the same chain), so that the names
// checked are the names the tool will write. Every reader is bounds-checked
// against the whole file.
Listing ReadZipDirectory(Bytes file);
Listing ReadArjHeaders(Bytes file);
Listing ReadLzhHeaders(Bytes file);
Listing ReadArcHeaders(Bytes file);
Listing ReadZooDirectory(Bytes file);

// Why a member must not be unpacked (it would land outside the target
// directory, it is a link or special file, or it names a DOS device), or
// nothing when it is harmless.
std::optional<std::string> ContainmentProblem(const Member& member);

}  // namespace mrv::formats
