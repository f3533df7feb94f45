#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mrv {

// Tells which watched host directories had entries added or removed, by
// this process or any other on the machine, however close together in time:
// the kernel reports each change as it is made, where a directory's time
// stamps only tell a change from one within the same clock tick.
//
// Only for directories on a local file system: a change another machine
// makes on a network share is not reported here, so such a directory gets
// no watch (Add gives nothing) and its listing is to be checked by other
// means.
class DirectoryWatch {
public:
    enum class Kind {
        Added,     // a name made or moved in
        Removed,   // a name deleted or moved out
        Gone,      // the directory itself was deleted, moved or unmounted, or its watch ended
        Overflow,  // events were lost: every watched directory may have changed
    };
    struct Event {
        int watch = -1;  // -1 with Overflow
        Kind kind = Kind::Overflow;
        std::string name;  // with Added and Removed
    };

    DirectoryWatch() = default;
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;
    ~DirectoryWatch();

    // Starts watching (or goes on watching) a directory; the same directory
    // always gives the same number. Nothing when it cannot be watched
    // soundly: not on a local file system, or the kernel refused.
    std::optional<int> add(const std::string& host_dir);
    void remove(int watch);
    // Every change reported since the last call, in the order made.
    std::vector<Event> take();

private:
    int fd_ = -1;
    bool unavailable_ = false;
};

}  // namespace mrv
