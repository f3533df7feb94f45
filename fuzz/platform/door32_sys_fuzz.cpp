// A DOOR32.SYS drop file as a BBS (or whoever could write the node's
// directory) left it, opened as the caller's line: the file is read in a
// bounded piece, and anything but a comm type and an open socket or terminal
// descriptor is refused with a reason.
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/caller_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        char dir_template[] = "/tmp/mrv-fuzz-door32-XXXXXX";
        const char* dir = mkdtemp(dir_template);
        if (!dir) std::abort();
        return std::string(dir) + "/DOOR32.SYS";
    }();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    if (write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    close(fd);
    std::string error;
    const auto line = mrv::CallerLine::Open("door32:" + path, &error);
    if (!line && error.empty()) std::abort();
    return 0;
}
