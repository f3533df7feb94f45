#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace mrv {

// The descriptions of picture and module files, read from DOS paths (an
// upload, or a file in an unpacked archive's work directory).

// The first bytes of a file (fewer when it is shorter) and its size.
struct FileHead {
    std::vector<std::uint8_t> bytes;
    std::uint32_t size = 0;
};
// The DOS error of the open or of a read when the file cannot be read.
Result<FileHead> ReadFileHead(std::string_view dos_path, std::size_t count);

// The descriptions of the header readers (checker/checks/picture_headers.h);
// empty when the file is not of that kind or cannot be read.
std::string GifDescription(std::string_view dos_path);
std::string PcxDescription(std::string_view dos_path);
std::string ModDescription(std::string_view dos_path);

}  // namespace mrv
