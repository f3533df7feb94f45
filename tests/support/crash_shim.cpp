// Loaded with LD_PRELOAD into a program under test: kills the process with
// SIGKILL, as a power cut or the OOM killer would end it, at one step of
// writing a temp file ("*.$$$"). MRV_TEST_CRASH_AT names the step: "write"
// (after half of the bytes are written), "fsync" or "rename". With
// MRV_TEST_CRASH_FILE the write and fsync steps watch the file whose path
// ends in that name instead (a database file changed in place). Two more
// steps watch a file named by MRV_TEST_CRASH_FILE only: "renamed" kills right
// after a rename has given a file that name (a converted archive appears, a
// list is replaced), "unlinked" right after a file of that name is deleted.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool CrashAt(const char* step) {
    const char* at = std::getenv("MRV_TEST_CRASH_AT");
    return at && std::strcmp(at, step) == 0;
}

bool IsTempName(const char* path) {
    const std::size_t n = path ? std::strlen(path) : 0;
    return n >= 4 && std::strcmp(path + n - 4, ".$$$") == 0;
}

bool EndsWith(const char* path, const char* tail) {
    const std::size_t n = std::strlen(path), m = std::strlen(tail);
    return n >= m && std::strcmp(path + n - m, tail) == 0;
}

bool IsTempFile(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    if (const char* file = std::getenv("MRV_TEST_CRASH_FILE")) return EndsWith(target, file);
    return IsTempName(target);
}

// The step is this one and path ends in the watched name.
bool CrashAfter(const char* step, const char* path) {
    const char* file = std::getenv("MRV_TEST_CRASH_FILE");
    return CrashAt(step) && file && path && EndsWith(path, file);
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (CrashAt("write") && count > 1 && IsTempFile(fd)) {
        (void)real(fd, buf, count / 2);
        raise(SIGKILL);
    }
    return real(fd, buf, count);
}

int fsync(int fd) {
    static auto real = Next<int (*)(int)>("fsync");
    if (CrashAt("fsync") && IsTempFile(fd)) raise(SIGKILL);
    return real(fd);
}

int rename(const char* from, const char* to) {
    static auto real = Next<int (*)(const char*, const char*)>("rename");
    if (CrashAt("rename") && IsTempName(from)) raise(SIGKILL);
    const int rc = real(from, to);
    if (rc == 0 && CrashAfter("renamed", to)) raise(SIGKILL);
    return rc;
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
    static auto real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int rc = real(from_dir, from, to_dir, to, flags);
    if (rc == 0 && CrashAfter("renamed", to)) raise(SIGKILL);
    return rc;
}

int unlink(const char* path) {
    static auto real = Next<int (*)(const char*)>("unlink");
    const int rc = real(path);
    if (rc == 0 && CrashAfter("unlinked", path)) raise(SIGKILL);
    return rc;
}

}  // extern "C"
