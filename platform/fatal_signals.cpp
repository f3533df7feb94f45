/*
 * Installs the process's signal handling. Fatal signals run the registered reporter on an
 * alternate stack, then end the process with _exit and the settable exit code. SIGINT, SIGTERM and
 * SIGHUP set atomic cancel flags and write a byte into a nonblocking pipe, so a poll on
 * CancelWakeFd returns at once; SIGHUP is only remembered while it is marked as carrier loss.
 * Fault addresses are offsets from the program's load base found through dl_iterate_phdr.
 * InstallCancelSignals must run before CancelWakeFd gives a descriptor, and ClearCancelRequest
 * empties the pipe again.
 */
#include "platform/fatal_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <link.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/caller_line.h"
#include "platform/terminal_console.h"

namespace mrv {

namespace {

// Null until InstallFatalSignalHandler sets it; with none, a fatal signal only restores the
// terminal and exits.
FatalSignalHandler g_handler = nullptr;
volatile sig_atomic_t g_fatal_exit_code = 0;
// Zero until FindProgramBase runs; an offset taken against zero is just the raw address cut to 32
// bits.
std::uintptr_t g_program_base = 0;
std::atomic<bool> g_cancel{false};
std::atomic<int> g_cancel_signal{0};
int g_wake[2] = {-1, -1};  // written by the cancel handler, so that a wait in poll ends at once
std::atomic<bool> g_hangup_is_carrier_loss{false};
std::atomic<bool> g_hangup{false};

// Returning 1 stops dl_iterate_phdr after the first object it reports.
int FindProgramBase(struct dl_phdr_info* info, std::size_t, void*) {
    g_program_base = info->dlpi_addr;  // the first object is the program itself
    return 1;
}

// Reads the program counter from the machine context saved for the signal; on other architectures
// the address is reported as 0.
std::uintptr_t FaultPc(void* context) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

void OnSignal(int sig, siginfo_t* info, void* context) {
    (void)info;
    const std::uintptr_t pc = FaultPc(context);
    // Example: base 0x555555554000 and pc 0x555555555a10 give 0x1a10; a pc below the base is kept
    // as it is.
    const auto address = static_cast<std::uint32_t>(pc >= g_program_base ? pc - g_program_base : pc);
    // The terminal is put back before the reporter writes anything, so the user's shell is usable
    // after the exit.
    RestoreTerminal();
    RestoreCallerLineSettings();
    if (g_handler) g_handler(RunTimeCodeForSignal(sig), address);
    // _exit ends the process without running atexit handlers or flushing stdio buffers.
    _exit(g_fatal_exit_code);
}

void OnCancel(int sig) {
    // errno is saved because the write below may change it while the interrupted code could still
    // be reading it.
    const int saved = errno;
    if (sig == SIGHUP && g_hangup_is_carrier_loss.load()) {
        // The caller's line hung up: the check goes on without the caller.
        g_hangup.store(true);
        errno = saved;
        return;
    }
    g_cancel_signal.store(sig);
    g_cancel.store(true);
    // The pipe is -1 when pipe2 failed; it is nonblocking, so a full pipe drops the byte instead
    // of blocking the handler, and a wake is already pending anyway.
    if (g_wake[1] >= 0) {
        const char byte = 1;
        (void)!write(g_wake[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

std::uint16_t RunTimeCodeForSignal(int signal_number) {
    switch (signal_number) {
        case SIGSEGV:
        case SIGBUS: return 204;
        case SIGFPE: return 200;
        default: return 216;
    }
}

void SetFatalSignalExitCode(int code) { g_fatal_exit_code = code; }

void InstallFatalSignalHandler(FatalSignalHandler handler) {
    g_handler = handler;
    g_fatal_exit_code = 0;
    dl_iterate_phdr(FindProgramBase, nullptr);
    // A stack overflow must still find a stack to report on.
    static char alt_stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = OnSignal;
    // SA_RESETHAND puts the default action back, so a second fault inside the handler ends the
    // process instead of looping.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

std::uint32_t ProgramOffsetOf(const void* code_address) {
    // Finds the base lazily when no fatal handler was installed.
    if (g_program_base == 0) dl_iterate_phdr(FindProgramBase, nullptr);
    const auto pc = reinterpret_cast<std::uintptr_t>(code_address);
    return static_cast<std::uint32_t>(pc >= g_program_base ? pc - g_program_base : pc);
}

void InstallCancelSignals() {
    // The pipe is made only once; on failure both ends become -1, so no wake is written and
    // CancelWakeFd returns -1.
    if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = OnCancel;
    // Without SA_RESTART, a blocking system call that the signal interrupts fails with EINTR, so
    // waits return to their cancel check.
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void IgnoreBrokenPipes() {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, &sa, nullptr);
}

bool CancelRequested() { return g_cancel.load(); }
int CancelSignal() { return g_cancel_signal.load(); }
// Draining the pipe keeps a later poll from waking for a request that has already been cleared.
void ClearCancelRequest() {
    g_cancel.store(false);
    g_cancel_signal.store(0);
    DrainCancelWake();
}

int CancelWakeFd() { return g_wake[0]; }

void SetHangupIsCarrierLoss(bool carrier_loss) { g_hangup_is_carrier_loss.store(carrier_loss); }
bool HangupIsCarrierLoss() { return g_hangup_is_carrier_loss.load(); }
bool HangupReceived() { return g_hangup.load(); }

std::string CancelSignalName(int signal_number) {
    switch (signal_number) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal_number);
    }
}

void DrainCancelWake() {
    if (g_wake[0] < 0) return;
    char buf[64];
    // Reads until the empty nonblocking pipe returns -1 (EAGAIN) or the pipe returns 0.
    while (read(g_wake[0], buf, sizeof buf) > 0) {
    }
}

}  // namespace mrv

#include <ctime>
#include <fcntl.h>

namespace mrv {

bool SignalSafeAppend(const char* host_path, const char* bytes, std::size_t length) {
    // O_NOFOLLOW refuses a symbolic link as the last part of the path; O_APPEND puts each write at
    // the current end of the file.
    const int fd = open(host_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = write(fd, bytes + done, length - done);
        // A write that returns 0 or fails stops the loop, and the result is then false; short
        // writes are continued from where they stopped.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return done == length;
}

// time() is among the calls POSIX allows in a signal handler.
std::int64_t SignalSafeEpochSeconds() { return static_cast<std::int64_t>(time(nullptr)); }

std::int64_t LocalUtcOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // tm_gmtoff is seconds east of UTC, for example 3600 for one hour ahead, and takes daylight
    // saving time at the current moment into account.
    return local.tm_gmtoff;
}

}  // namespace mrv
