/*
 * Scans one file at a time with a ClamAV daemon. ConfiguredClamd chooses the address from
 * MRV_CLAMD or from the daemon's configuration file. ClamdScanFile connects and sends a
 * zero-terminated command. Over a Unix socket it then passes the open descriptor itself (zFILDES);
 * over TCP it streams the file in length-prefixed chunks (zINSTREAM). It finally reads the
 * zero-terminated answer. A single Deadline built from ClamdTimeout covers connect, send and
 * answer together, and every socket step waits through it, since ConnectBy leaves the socket
 * non-blocking.
 */
#include "tools/clamd_client.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace mrv::tools {

namespace {

constexpr char kDaemonConfig[] = "/etc/clamav/clamd.conf";
// Each INSTREAM chunk carries at most 65536 bytes after its 4-byte length.
constexpr std::size_t kChunk = 64 * 1024;
constexpr int kDefaultTimeoutSeconds = 60;

// The end of one exchange with the daemon: connect, send and answer must
// all be done by then, so a daemon that takes the connection and never
// answers cannot hold the upload.
class Deadline {
public:
    // The steady clock is used so that a change of the wall clock cannot move the end.
    explicit Deadline(std::chrono::milliseconds span) : end_(std::chrono::steady_clock::now() + span) {}
    // Waits until fd is ready for `events`; false when the time is up first.
    bool wait(int fd, short events) const {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd, events, 0};
            // poll takes an int of milliseconds, so the time left is capped at 1<<30 before the
            // cast.
            const int n = poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30)));
            // An interrupted poll tries again with the time left recomputed; a poll timeout (n ==
            // 0) gives false.
            if (n < 0 && errno == EINTR) continue;
            return n > 0;
        }
    }

    // Sleeps `span` or what is left of the time; false when none is left.
    bool pause(std::chrono::milliseconds span) const {
        const auto left = end_ - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, span));
        return true;
    }

private:
    std::chrono::steady_clock::time_point end_;
};

bool SendAll(int fd, const void* data, std::size_t size, const Deadline& deadline) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (!deadline.wait(fd, POLLOUT)) return false;
        // MSG_NOSIGNAL turns a peer that has closed into an error instead of SIGPIPE; EAGAIN after
        // POLLOUT goes back to waiting.
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The answer up to its terminating zero byte (commands start with "z").
std::optional<std::string> Answer(int fd, const Deadline& deadline) {
    std::string out;
    char c;
    for (;;) {
        if (!deadline.wait(fd, POLLIN)) return std::nullopt;
        // Reading one byte at a time means nothing past the terminating zero is consumed.
        const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // If the peer closes before a zero byte arrives, the partial answer is returned when there
        // is one, else nothing.
        if (n <= 0) return out.empty() ? std::nullopt : std::optional<std::string>(out);
        if (c == '\0') return out;
        out += c;
    }
}

bool PassDescriptor(int sock, int file_fd, const Deadline& deadline) {
    // The descriptor travels as SCM_RIGHTS ancillary data riding on one dummy data byte, so
    // success means exactly one byte was sent.
    char byte = 0;
    iovec iov{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* cm = CMSG_FIRSTHDR(&msg);
    cm->cmsg_level = SOL_SOCKET;
    cm->cmsg_type = SCM_RIGHTS;
    cm->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(cm), &file_fd, sizeof(int));
    if (!deadline.wait(sock, POLLOUT)) return false;
    return sendmsg(sock, &msg, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
}

bool StreamFile(int sock, int file_fd, const Deadline& deadline) {
    std::vector<char> buf(kChunk);
    for (;;) {
        // Reading starts at the descriptor's current offset, not necessarily at the start of the
        // file.
        const ssize_t n = read(file_fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        const std::uint32_t len = htonl(static_cast<std::uint32_t>(n));
        if (!SendAll(sock, &len, sizeof len, deadline)) return false;
        // The zero-length chunk is sent at end of file and ends the stream; for example, a
        // 100000-byte file goes as 65536, then 34464, then 0.
        if (n == 0) return true;
        if (!SendAll(sock, buf.data(), static_cast<std::size_t>(n), deadline)) return false;
    }
}

// Connects without blocking past the deadline; the socket stays
// non-blocking (every later step waits through the deadline).
bool ConnectBy(int fd, const sockaddr* address, socklen_t length, const Deadline& deadline) {
    // With O_NONBLOCK set, connect returns EINPROGRESS instead of blocking past the deadline.
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) return false;
    for (;;) {
        if (connect(fd, address, length) == 0 || errno == EISCONN) return true;
        if (errno == EINPROGRESS || errno == EALREADY) {
            if (!deadline.wait(fd, POLLOUT)) return false;
            int error = 0;
            socklen_t size = sizeof error;
            // Once the socket is writable, SO_ERROR tells whether the pending connect succeeded.
            return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        // A local socket whose queue is full says so at once: try again.
        if (errno != EAGAIN && errno != EINTR) return false;
        if (!deadline.pause(std::chrono::milliseconds(50))) return false;
    }
}

int Connect(const ClamdAddress& address, const Deadline& deadline) {
    if (!address.unix_path.empty()) {
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        // A path of sizeof sun_path bytes or more would leave no room for the terminating zero
        // that the memcpy copies.
        if (address.unix_path.size() >= sizeof sa.sun_path) return -1;
        std::memcpy(sa.sun_path, address.unix_path.c_str(), address.unix_path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (!ConnectBy(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa, deadline)) {
            close(fd);
            return -1;
        }
        return fd;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    // Each resolved address is tried in turn until one connects; they all share the one deadline,
    // so a slow first address uses up time the later ones would have had.
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd >= 0 && !ConnectBy(fd, ai->ai_addr, ai->ai_addrlen, deadline)) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

}  // namespace

std::chrono::milliseconds ClamdTimeout() {
    const char* env = std::getenv("MRV_CLAMD_TIMEOUT");
    if (env && *env) {
        char* end = nullptr;
        const double seconds = std::strtod(env, &end);
        // strtod must use the whole string and give more than 0 and less than a day; "2.5" gives
        // 2500 ms, while "10s" or "0" falls back to 60 s.
        if (*end == '\0' && seconds > 0 && seconds < 86400) {
            return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
        }
    }
    return std::chrono::seconds(kDefaultTimeoutSeconds);
}

std::optional<ClamdAddress> ConfiguredClamd() {
    ClamdAddress a;
    if (const char* env = std::getenv("MRV_CLAMD"); env && *env) {
        const std::string_view v = env;
        const auto colon = v.rfind(':');
        // A value starting with '/' or having no colon is a socket path; otherwise it splits at
        // the last colon, so "scanner:3310" gives host "scanner" and port "3310".
        if (v.front() != '/' && colon != std::string_view::npos) {
            a.host = std::string(v.substr(0, colon));
            a.port = std::string(v.substr(colon + 1));
        } else {
            a.unix_path = std::string(v);
        }
        return a;
    }
    std::ifstream conf(kDaemonConfig);
    if (!conf) return std::nullopt;
    bool alerts = false;
    std::string line;
    while (std::getline(conf, line)) {
        const auto key_end = line.find_first_of(" \t");
        // Comment lines and lines without a blank after the key are skipped.
        if (key_end == std::string::npos || line.front() == '#') continue;
        const std::string key = line.substr(0, key_end);
        // The value begins at the first non-blank after the key; trailing spaces and carriage
        // returns are trimmed.
        std::string value = line.substr(line.find_first_not_of(" \t", key_end));
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
        if (key == "LocalSocket") a.unix_path = value;
        // Only "yes", "true" or "1" turn alerts on, and a later line overrides an earlier one.
        if (key == "AlertExceedsMax") alerts = value == "yes" || value == "true" || value == "1";
    }
    // A daemon that stays silent about its limits would call such a scan clean.
    if (a.unix_path.empty() || !alerts) return std::nullopt;
    return a;
}

// The returned socket belongs to the caller, who must close it.
int ConnectClamd(const ClamdAddress& address) { return Connect(address, Deadline(ClamdTimeout())); }

std::optional<std::string> ClamdScanFile(const ClamdAddress& address, int file_fd) {
    const Deadline deadline(ClamdTimeout());
    const int sock = Connect(address, deadline);
    if (sock < 0) return std::nullopt;
    std::optional<std::string> answer;
    // Descriptor passing works only over a Unix socket; TCP streams the bytes instead.
    const bool by_fd = !address.unix_path.empty();
    const char* command = by_fd ? "zFILDES" : "zINSTREAM";
    // The +1 sends the command's terminating zero byte, which ends the command for the daemon.
    if (SendAll(sock, command, std::strlen(command) + 1, deadline) &&
        (by_fd ? PassDescriptor(sock, file_fd, deadline) : StreamFile(sock, file_fd, deadline))) {
        answer = Answer(sock, deadline);
    }
    // The socket is closed on every path, but file_fd stays open and remains the caller's.
    close(sock);
    return answer;
}

}  // namespace mrv::tools
