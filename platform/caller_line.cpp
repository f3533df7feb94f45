#include "platform/caller_line.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "base/blank_trim.h"
#include "base/cp437.h"
#include "platform/fatal_signals.h"

namespace mrv {

namespace {

using Clock = std::chrono::steady_clock;

// The terminal settings to give back when the program ends abnormally (a
// fatal signal): plain data, so that a signal handler may use it.
struct SavedLine {
    volatile sig_atomic_t fd = -1;
    struct termios settings {};
};
SavedLine g_saved;

int MillisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::string ErrnoText(const char* what, int e) { return std::string(what) + ": " + std::strerror(e); }

bool IsSocket(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// A descriptor of our own on what fd refers to, non-blocking, without
// touching the flags of the descriptor the BBS shares with us: a terminal
// or a pipe is opened anew through /proc; a socket is used as it is, with
// non-blocking sends and receives.
int OwnDescriptor(int fd, int access, bool* socket, std::string* error) {
    if (fcntl(fd, F_GETFD) < 0) {
        *error = "descriptor " + std::to_string(fd) + " is not open";
        return -1;
    }
    *socket = IsSocket(fd);
    if (*socket) {
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (copy < 0) *error = ErrnoText("dup", errno);
        return copy;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int own = open(path.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) *error = ErrnoText(("descriptor " + std::to_string(fd)).c_str(), errno);
    return own;
}

bool ModemLines(int fd) {
    int lines = 0;
    return ioctl(fd, TIOCMGET, &lines) == 0;
}

bool IsControllingTerminal(int fd) {
    const pid_t sid = tcgetsid(fd);
    return sid != -1 && sid == getsid(0);
}

// A descriptor number as a setting or a drop file writes it: decimal
// digits only, 0..65535.
std::optional<int> DescriptorNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const int fd = std::stoi(std::string(digits));
    return fd <= 65535 ? std::optional<int>(fd) : std::nullopt;
}

// The caller's descriptor from a DOOR32.SYS drop file: line 1 the comm type
// (0 local, 1 serial, 2 telnet), line 2 the comm or socket handle, which a
// Linux BBS hands its door as an inherited descriptor. Only the first 4 KiB
// of the file are read; the rest of it is the BBS's business.
std::optional<int> Door32Descriptor(const std::string& path, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = ErrnoText(path.c_str(), errno);
        return std::nullopt;
    }
    std::string text(4096, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    text.resize(got);
    std::string_view lines[2];
    std::string_view rest = text;
    for (auto& line : lines) {  // CR LF as DOS writes it, or LF alone
        const std::size_t end = rest.find('\n');
        std::string_view text_line = rest.substr(0, end);
        if (!text_line.empty() && text_line.back() == '\r') text_line.remove_suffix(1);
        line = TrimBlanks(text_line);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    if (lines[0] == "0") {
        *error = path + ": a local session (comm type 0) has no caller's line";
        return std::nullopt;
    }
    if (lines[0] != "1" && lines[0] != "2") {
        *error = path + ": no DOOR32.SYS comm type (0, 1 or 2) on its first line";
        return std::nullopt;
    }
    const auto handle = DescriptorNumber(lines[1]);
    if (!handle) *error = path + ": no comm or socket handle on its second line";
    return handle;
}

// The caller's terminal shows UTF-8 when MRV_CALLER_CHARSET says so.
std::optional<bool> CallerWantsUtf8(std::string* error) {
    const char* value = std::getenv("MRV_CALLER_CHARSET");
    const std::string name = value ? value : "";
    if (name.empty() || name == "cp437" || name == "CP437") return false;
    if (name == "utf-8" || name == "UTF-8" || name == "utf8") return true;
    *error = "MRV_CALLER_CHARSET=\"" + name + "\" is neither cp437 nor utf-8";
    return std::nullopt;
}

}  // namespace

std::string CallerLineVariable(int port) { return "MRV_COM" + std::to_string(port); }

std::string CallerLineSetting(int port) {
    const char* value = std::getenv(CallerLineVariable(port).c_str());
    return value ? value : "";
}

bool IsStdioLine(std::string_view setting) { return setting == "stdio"; }

std::unique_ptr<CallerLine> CallerLine::Open(std::string_view setting, std::string* error) {
    std::unique_ptr<CallerLine> line(new CallerLine());
    const auto utf8 = CallerWantsUtf8(error);
    if (!utf8) return nullptr;
    line->utf8_ = *utf8;
    std::string why;
    if (IsStdioLine(setting)) {
        line->in_fd_ = OwnDescriptor(STDIN_FILENO, O_RDONLY, &line->in_socket_, &why);
        if (line->in_fd_ >= 0) line->out_fd_ = OwnDescriptor(STDOUT_FILENO, O_WRONLY, &line->out_socket_, &why);
        line->hangup_is_loss_ = true;
    } else if (setting.substr(0, 3) == "fd:" || setting.substr(0, 7) == "door32:") {
        std::optional<int> fd;
        if (setting.substr(0, 3) == "fd:") {
            fd = DescriptorNumber(setting.substr(3));
            if (!fd) {
                *error = "\"" + std::string(setting) + "\" names no descriptor";
                return nullptr;
            }
        } else {
            fd = Door32Descriptor(std::string(setting.substr(7)), error);
            if (!fd) return nullptr;
        }
        line->in_fd_ = OwnDescriptor(*fd, O_RDWR, &line->in_socket_, &why);
        if (line->in_fd_ >= 0 && !line->in_socket_ && !isatty(line->in_fd_)) {
            why = "descriptor " + std::to_string(*fd) + " is neither a socket nor a terminal";
            close(line->in_fd_);
            line->in_fd_ = -1;
        }
        line->out_fd_ = line->in_fd_;
        line->out_socket_ = line->in_socket_;
    } else if (!setting.empty() && setting.front() == '/') {
        const std::string path(setting);
        line->in_fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        line->device_opened_ = true;
        if (line->in_fd_ < 0) {
            why = std::strerror(errno);
        } else if (!isatty(line->in_fd_)) {
            why = "not a serial device or terminal";
            close(line->in_fd_);
            line->in_fd_ = -1;
        }
        line->out_fd_ = line->in_fd_;
    } else {
        *error = "\"" + std::string(setting) + "\" is no device path, fd:N, door32:PATH or stdio";
        return nullptr;
    }
    if (line->in_fd_ < 0 || line->out_fd_ < 0) {
        *error = why;
        return nullptr;
    }

    if (line->out_socket_) {
        line->kind_ = CallerLineKind::Socket;
    } else if (isatty(line->out_fd_)) {
        line->kind_ = ModemLines(line->out_fd_) ? CallerLineKind::Serial : CallerLineKind::Pty;
        if (IsControllingTerminal(line->out_fd_)) line->hangup_is_loss_ = true;
    } else {
        line->kind_ = CallerLineKind::Stream;
    }

    // A terminal becomes a raw 8-bit line: CP437 and the escape sequences
    // pass as they are, the caller's keys neither echo nor raise signals,
    // and the answer to the cursor query can be read without a line end.
    // Hardware flow control on serial lines; never hang-up on close.
    if (line->tty()) {
        struct termios t {};
        if (tcgetattr(line->out_fd_, &t) == 0) {
            line->saved_settings_.assign(reinterpret_cast<const char*>(&t), sizeof t);
            line->settings_saved_ = true;
            g_saved.settings = t;
            if (line->device_opened_) g_saved.settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
            g_saved.fd = line->out_fd_;
            t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
            t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
            t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | HUPCL);
            t.c_cflag |= CS8 | CREAD;
            if (line->kind_ == CallerLineKind::Serial) t.c_cflag |= CRTSCTS;
            t.c_cc[VMIN] = 1;
            t.c_cc[VTIME] = 0;
            (void)tcsetattr(line->out_fd_, TCSANOW, &t);
        }
    }
    if (line->hangup_is_loss_) SetHangupIsCarrierLoss(true);
    return line;
}

CallerLine::~CallerLine() {
    if (settings_saved_) {
        // The settings as found. A device this program opened itself loses
        // hang-up on close: were this the last close, the caller would be
        // dropped. An inherited line stays open in the BBS.
        struct termios t {};
        std::memcpy(&t, saved_settings_.data(), sizeof t);
        if (device_opened_) t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
        (void)tcsetattr(out_fd_, TCSADRAIN, &t);
        g_saved.fd = -1;
    }
    if (in_fd_ >= 0) close(in_fd_);
    if (out_fd_ >= 0 && out_fd_ != in_fd_) close(out_fd_);
}

void CallerLine::mark_gone(std::string reason) {
    if (gone_.empty()) gone_ = reason.empty() ? "the line is gone" : std::move(reason);
}

bool CallerLine::carrier() {
    if (!up()) return false;
    if (hangup_is_loss_ && HangupReceived()) {
        mark_gone("the line hung up (SIGHUP)");
        return false;
    }
    if (kind_ == CallerLineKind::Serial) {
        int lines = 0;
        if (ioctl(out_fd_, TIOCMGET, &lines) != 0) {
            mark_gone(ErrnoText("modem lines", errno));
            return false;
        }
        if (!(lines & TIOCM_CAR)) {
            mark_gone("carrier lost");
            return false;
        }
    }
    // A hang-up, a closed peer or an error shows in poll without reading.
    struct pollfd fds[2] = {{out_fd_, POLLOUT, 0}, {in_fd_, POLLRDHUP, 0}};
    const nfds_t count = in_fd_ == out_fd_ ? 1 : 2;
    if (count == 1) fds[0].events |= POLLRDHUP;
    if (poll(fds, count, 0) > 0) {
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) {
                mark_gone("the other side hung up");
                return false;
            }
        }
    }
    return true;
}

bool CallerLine::write(std::string_view cp437, int limit_ms) {
    if (!carrier()) return false;
    // A UTF-8 terminal gets each CP437 character as UTF-8; the escape
    // sequences and line controls are ASCII and pass as they are.
    const std::string converted = utf8_ ? Cp437ToUtf8(cp437, Controls::Keep) : std::string();
    std::string_view bytes = utf8_ ? std::string_view(converted) : cp437;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (!bytes.empty()) {
        ssize_t n = out_socket_ ? send(out_fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                                : ::write(out_fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            mark_gone(ErrnoText("write", errno));
            return false;
        }
        const int left = MillisLeft(deadline);
        if (left == 0) {
            mark_gone("the caller took nothing for " +
                      (limit_ms % 1000 == 0 ? std::to_string(limit_ms / 1000) + " seconds" : std::to_string(limit_ms) + " ms"));
            return false;
        }
        struct pollfd fd {out_fd_, POLLOUT, 0};
        const int ready = poll(&fd, 1, left);
        if (ready > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            mark_gone("the other side hung up");
            return false;
        }
        if (hangup_is_loss_ && HangupReceived()) return carrier();
    }
    return true;
}

bool CallerLine::wait_for_data(int wait_ms) {
    if (!up()) return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        struct pollfd fd {in_fd_, POLLIN, 0};
        const int ready = poll(&fd, 1, MillisLeft(deadline));
        if (ready > 0) {
            if (fd.revents & POLLIN) return true;
            if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                mark_gone("the other side hung up");
                return false;
            }
        }
        if (ready < 0 && errno == EINTR && !(hangup_is_loss_ && HangupReceived())) continue;
        return false;
    }
}

std::optional<std::uint8_t> CallerLine::read_byte() {
    if (!up()) return std::nullopt;
    std::uint8_t byte = 0;
    for (;;) {
        const ssize_t n = in_socket_ ? recv(in_fd_, &byte, 1, MSG_DONTWAIT) : ::read(in_fd_, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) mark_gone("end of file from the caller");
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) mark_gone(ErrnoText("read", errno));
        return std::nullopt;
    }
}

void CallerLine::purge_input() {
    if (!up()) return;
    if (tty()) {
        (void)tcflush(in_fd_, TCIFLUSH);
        return;
    }
    char buf[4096];
    for (int i = 0; i < 16; ++i) {
        const ssize_t n = in_socket_ ? recv(in_fd_, buf, sizeof buf, MSG_DONTWAIT) : ::read(in_fd_, buf, sizeof buf);
        if (n <= 0) break;
    }
}

void CallerLine::purge_output() {
    if (up() && tty()) (void)tcflush(out_fd_, TCOFLUSH);
}

void CallerLine::drain(int limit_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (up()) {
        int queued = 0;
        // TIOCOUTQ and SIOCOUTQ share their number: bytes not yet sent.
        if (ioctl(out_fd_, TIOCOUTQ, &queued) != 0 || queued <= 0 || MillisLeft(deadline) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

HangUpOutcome CallerLine::hang_up() {
    HangUpOutcome outcome = HangUpOutcome::CannotHangUp;
    switch (kind_) {
        case CallerLineKind::Serial: {
            // DTR low drops the line on a modem set to do so; one that is not
            // gets the escape and the hang-up command. DTR stays low.
            const int dtr = TIOCM_DTR;
            (void)ioctl(out_fd_, TIOCMBIC, &dtr);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            int lines = 0;
            if (ioctl(out_fd_, TIOCMGET, &lines) == 0 && (lines & TIOCM_CAR)) {
                (void)write("+++\r\n", 2000);
                std::this_thread::sleep_for(std::chrono::seconds(1));
                (void)write("ATH\r\n", 2000);
                drain(2000);
                std::this_thread::sleep_for(std::chrono::seconds(1));
                lines = 0;
            }
            const bool carrier_left = ioctl(out_fd_, TIOCMGET, &lines) == 0 && (lines & TIOCM_CAR);
            outcome = carrier_left ? HangUpOutcome::StillUp : HangUpOutcome::Dropped;
            break;
        }
        case CallerLineKind::Socket:
            outcome = shutdown(out_fd_, SHUT_RDWR) == 0 || errno == ENOTCONN ? HangUpOutcome::Dropped
                                                                              : HangUpOutcome::StillUp;
            break;
        case CallerLineKind::Pty:
        case CallerLineKind::Stream: break;
    }
    mark_gone("hung up");
    return outcome;
}

void RestoreCallerLineSettings() {
    const int fd = g_saved.fd;
    if (fd >= 0) (void)tcsetattr(fd, TCSANOW, &g_saved.settings);
}

}  // namespace mrv
