#pragma once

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

// One connection to the daemon; -1 when it cannot be reached.
int ConnectClamd(const ClamdAddress& address);

// Scans one open file: over a Unix socket the descriptor itself is passed
// (the daemon needs no right to the path), over TCP the bytes are streamed.
// The daemon's answer ("fd[5]: OK", "stream: Eicar FOUND", "... ERROR"), or
// nothing when the connection failed.
std::optional<std::string> ClamdScanFile(const ClamdAddress& address, int file_fd);

}  // namespace mrv::tools
