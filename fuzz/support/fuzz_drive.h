#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mrv::fuzz {

// One DOS drive C: over a fresh host directory (in /dev/shm where it exists,
// so each input costs no disk I/O), installed as the process's DOS file
// system on first use and kept for the whole fuzzing run.
class FuzzDrive {
public:
    static FuzzDrive& Get();

    // Writes the input as the host file behind C:\<name> (name in upper case,
    // so that it is its own DOS name), replacing what was there.
    void put(std::string_view name, const std::uint8_t* data, std::size_t size) const;
    void remove(std::string_view name) const;
    const std::string& root() const { return root_; }

private:
    FuzzDrive();
    std::string root_;
};

}  // namespace mrv::fuzz
