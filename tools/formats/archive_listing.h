#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mrv::tools {

// One member of an archive as its headers describe it.
struct Member {
    std::string name;     // the stored name, bytes as stored ('/' or '\' separators)
    bool is_dir = false;
    bool is_link = false;  // a symbolic link or another special file
    int method = 0;        // the format's own compression method number
};

// What a header reader found: the members, or why the headers do not read.
struct Listing {
    std::vector<Member> members;
    std::string error;  // empty when every header read whole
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

}  // namespace mrv::tools
