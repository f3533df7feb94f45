// What a caller sends back to the cursor position request: read from a real
// socket pair after the query went out, then thrown away. Only the first
// byte decides ANSI; nothing the caller sends can do more.
#include <cstdlib>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "checker/screens/caller_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    std::string error;
    mrv::ResetCallerLink();
    mrv::CallerLinkState& caller = mrv::Caller();
    caller.line = mrv::CallerLine::Open("fd:" + std::to_string(fds[1]), &error);
    if (!caller.line) std::abort();
    caller.query_wait_ms = 2000;  // ends as soon as the answer is there
    const std::size_t length = size < 8192 ? size : 8192;
    // The caller's terminal: waits for the query, answers and hangs up.
    std::thread terminal([&] {
        struct pollfd p {fds[0], POLLIN, 0};
        char query[64];
        if (poll(&p, 1, 5000) > 0) (void)!read(fds[0], query, sizeof query);
        std::size_t done = 0;
        while (done < length) {
            const ssize_t n = write(fds[0], data + done, length - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        shutdown(fds[0], SHUT_WR);
    });
    const bool ansi = mrv::AnsiQuery();
    terminal.join();
    if (ansi != (length > 0 && mrv::IsAnsiAnswer(data[0]))) std::abort();
    mrv::ResetCallerLink();
    close(fds[0]);
    close(fds[1]);
    return 0;
}
