#pragma once

#include <memory>
#include <utility>

namespace mrv {

// A process-wide service with a default implementation that a program or a
// test can replace (the console, the screen, the message sink).
template <typename T>
class Installable {
public:
    static T& Get() { return *Slot(); }
    // Installs next (the default when null); returns the one it replaces.
    static std::unique_ptr<T> Install(std::unique_ptr<T> next) {
        if (!next) next = std::make_unique<T>();
        return std::exchange(Slot(), std::move(next));
    }

private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> slot = std::make_unique<T>();
        return slot;
    }
};

}  // namespace mrv
