#include "tools/clamd_client.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace mrv::tools {

namespace {

constexpr char kDaemonConfig[] = "/etc/clamav/clamd.conf";
constexpr std::size_t kChunk = 64 * 1024;

bool SendAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The answer up to its terminating zero byte (commands start with "z").
std::optional<std::string> Answer(int fd) {
    std::string out;
    char c;
    for (;;) {
        const ssize_t n = recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return out.empty() ? std::nullopt : std::optional<std::string>(out);
        if (c == '\0') return out;
        out += c;
    }
}

bool PassDescriptor(int sock, int file_fd) {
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
    return sendmsg(sock, &msg, MSG_NOSIGNAL) == 1;
}

bool StreamFile(int sock, int file_fd) {
    std::vector<char> buf(kChunk);
    for (;;) {
        const ssize_t n = read(file_fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        const std::uint32_t len = htonl(static_cast<std::uint32_t>(n));
        if (!SendAll(sock, &len, sizeof len)) return false;
        if (n == 0) return true;
        if (!SendAll(sock, buf.data(), static_cast<std::size_t>(n))) return false;
    }
}

}  // namespace

std::optional<ClamdAddress> ConfiguredClamd() {
    ClamdAddress a;
    if (const char* env = std::getenv("MRV_CLAMD"); env && *env) {
        const std::string_view v = env;
        const auto colon = v.rfind(':');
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
        if (key_end == std::string::npos || line.front() == '#') continue;
        const std::string key = line.substr(0, key_end);
        std::string value = line.substr(line.find_first_not_of(" \t", key_end));
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
        if (key == "LocalSocket") a.unix_path = value;
        if (key == "AlertExceedsMax") alerts = value == "yes" || value == "true" || value == "1";
    }
    // A daemon that stays silent about its limits would call such a scan clean.
    if (a.unix_path.empty() || !alerts) return std::nullopt;
    return a;
}

int ConnectClamd(const ClamdAddress& address) {
    if (!address.unix_path.empty()) {
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        if (address.unix_path.size() >= sizeof sa.sun_path) return -1;
        std::memcpy(sa.sun_path, address.unix_path.c_str(), address.unix_path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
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
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd >= 0 && connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

std::optional<std::string> ClamdScanFile(const ClamdAddress& address, int file_fd) {
    const int sock = ConnectClamd(address);
    if (sock < 0) return std::nullopt;
    std::optional<std::string> answer;
    const bool by_fd = !address.unix_path.empty();
    const char* command = by_fd ? "zFILDES" : "zINSTREAM";
    if (SendAll(sock, command, std::strlen(command) + 1) &&
        (by_fd ? PassDescriptor(sock, file_fd) : StreamFile(sock, file_fd))) {
        answer = Answer(sock);
    }
    close(sock);
    return answer;
}

}  // namespace mrv::tools
