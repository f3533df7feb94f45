/*
 * File access for board files: ReadBoardFile reads a whole list or index, tolerating growth during
 * the read, and WriteInPlace rewrites a record without ever extending the file. LogConverted adds
 * the result line of a converted upload.
 */
#include "checker/bases/board_file_bytes.h"

#include "checker/services/node_waiting.h"
#include "checker/state/run_state.h"
#include "common/files/read_rest.h"
#include "common/log/log_file.h"
#include "platform/dos_file.h"

namespace mrv {

Result<std::string> ReadBoardFile(std::string_view dos_path) {
    auto file = OpenWithRetry(dos_path, OpenMode::ReadOnly);
    if (!file) return file.error();
    // Read at once at its present size (a large list or index is not
    // copied as it grows), then whatever was added meanwhile.
    std::string bytes;
    // If the size cannot be read, the whole file comes from ReadRest alone.
    if (const auto size = file->size()) {
        bytes.resize(*size);
        const auto got = file->read({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
        if (!got) return DosError::ReadFault;
        bytes.resize(*got);
        // A short read means the end has been reached, so ReadRest is not needed.
        if (*got < *size) return bytes;
    }
    if (auto read = ReadRest(*file, bytes); !read) return DosError::ReadFault;
    return bytes;
}

Status WriteInPlace(DosFile& file, std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    auto size = file.size();
    if (!size) return size.error();
    // The sum is taken in 64 bits so that it cannot overflow; a write that ends exactly at the end
    // of the file is allowed.
    if (static_cast<std::uint64_t>(offset) + bytes.size() > *size) return DosError::InvalidData;
    if (auto at = file.seek(offset); !at) return at.error();
    auto wrote = file.write(bytes);
    if (!wrote) return wrote.error();
    if (*wrote != bytes.size()) return DosError::WriteFault;
    return file.commit();
}

void LogConverted() {
    const RunState& run = Checker().run;
    // Only the base name is counted: "FOO" (3 characters) gets 50 dots, and a name of 53 or more
    // characters gets none.
    const std::size_t dots = run.upload.name.size() < 53 ? 53 - run.upload.name.size() : 0;
    LogLine("    \x10 Converted to : " + std::string(dots, '.') + run.upload.name + run.upload.ext);
}

}  // namespace mrv
