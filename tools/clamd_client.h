#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace mrv::tools {

// A ClamAV daemon: a Unix socket path, or "host:port".
struct ClamdAddress {
    std::string unix_path;
    std::string host;
    std::string port;
};

// The daemon to use: MRV_CLAMD, else the local socket that
// /etc/clamav/clamd.conf names, when that configuration lets the daemon
// report the limits it reaches (AlertExceedsMax); nothing otherwise.
std::optional<ClamdAddress> ConfiguredClamd();

// The time one exchange with the daemon may take (connect, send, answer):
// MRV_CLAMD_TIMEOUT in seconds, default 60. A daemon that has not answered
// by then counts as not answering.
std::chrono::milliseconds ClamdTimeout();

// One connection to the daemon; -1 when it cannot be reached in time.
int ConnectClamd(const ClamdAddress& address);

// Scans one open file: over a Unix socket the descriptor itself is passed
// (the daemon needs no right to the path), over TCP the bytes are streamed.
// The daemon's answer ("fd[5]: OK", "stream: Eicar FOUND", "... ERROR"), or
// nothing when the connection failed or the time ran out.
std::optional<std::string> ClamdScanFile(const ClamdAddress& address, int file_fd);

}  // namespace mrv::tools
