/*
 * Appends bytes to a file that other nodes share, retrying an open that another writer's brief
 * hold denies.
 */
#include "common/log/append_file.h"

#include <string>

#include "common/files/line_file.h"
#include "common/run_error.h"
#include "platform/time_source.h"

namespace mrv {

namespace {
constexpr int kBusyRetries = 200;
constexpr int kBusyPauseMs = 10;
}  // namespace

std::uint16_t AppendToFile(std::string_view dos_path, std::string_view bytes) {
    auto file = LineFile::OpenForAppend(dos_path);
    // Only "access denied" is retried, up to 200 more times 10 ms apart; any other open error
    // returns its code at once.
    for (int i = 0; i < kBusyRetries && !file && file.error() == DosError::AccessDenied; ++i) {
        SleepMilliseconds(kBusyPauseMs);
        file = LineFile::OpenForAppend(dos_path);
    }
    if (!file) return code_of(file.error());
    const Status written = file->WriteText(bytes);
    file->close();
    if (!written) RaiseRunTimeError(101, "write " + std::string(dos_path));  // "Disk Write Error"
    return 0;
}

}  // namespace mrv
