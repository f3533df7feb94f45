#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/byte_reader.h"
#include "base/result.h"
#include "platform/dos_file.h"

namespace mrv {

// The whole of a board's file, opened read-only through OpenWithRetry (so
// another node writing it is waited for). The error of the open, or
// ReadFault when the open file could not be read.
Result<std::string> ReadBoardFile(std::string_view dos_path);

// Writes bytes at offset of an open file, which must already reach past
// offset + bytes.size() (InvalidData otherwise): a record is changed in
// place, the file never grows. Committed to the disk before it returns.
Status WriteInPlace(DosFile& file, std::uint32_t offset, std::span<const std::uint8_t> bytes);

// The log line under a converted upload's result, as the FILES.BBS boards
// have it: "    \x10 Converted to : ....FOO.ZIP" (the upload's name and ext of the run).
void LogConverted();

}  // namespace mrv
