/*
 * Writes new contents through a temp file: TempNameBeside names it, and ReplaceFileContents fills,
 * commits and closes it before swapping it over the target.
 */
#include "common/files/replace_file.h"

#include <string>

#include "base/dos_path_text.h"
#include "platform/dos_filesystem.h"

namespace mrv {

// Keeps the directory and name and drops the extension, so "DATA.BIN" becomes "DATA.$$$".
std::string TempNameBeside(std::string_view dos_path) {
    const DosPathParts parts = SplitDosPath(dos_path);
    return parts.dir + parts.name + ".$$$";
}

Status ReplaceFileContents(std::string_view dos_path, std::span<const std::uint8_t> bytes) {
    DosFileSystem& fs = Dos();
    const std::string temp = TempNameBeside(dos_path);
    {
        auto out = fs.create(temp);
        if (!out) return out.error();
        Status committed = Status();
        std::size_t done = 0;
        // A write may take only part of the span, so the loop goes on from done until every byte
        // is out or a failure is recorded.
        while (committed && done < bytes.size()) {
            const auto put = out->write(bytes.subspan(done));
            if (!put) committed = put.error();
            else if (*put == 0) committed = DosError::WriteFault;  // a full disk writes nothing
            else done += *put;
        }
        if (committed) committed = out->commit();
        out->close();
        if (!committed) {
            (void)fs.remove_file(temp);
            return committed;
        }
    }
    const Status replaced = fs.replace(temp, dos_path);
    if (!replaced) (void)fs.remove_file(temp);
    return replaced;
}

}  // namespace mrv
