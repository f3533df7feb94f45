#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace mrv {

// The one error that is thrown: a fault the program cannot go on from (a
// failed delete after a move, a directory that cannot be removed). It travels
// up to the run-time error report at the top of the program.
class RunTimeError : public std::runtime_error {
public:
    RunTimeError(std::uint16_t code, std::string where, const void* code_address = nullptr)
        : std::runtime_error("run-time error " + std::to_string(code) + " at " + where),
          code_(code), where_(std::move(where)), code_address_(code_address) {}

    std::uint16_t code() const { return code_; }
    const std::string& where() const { return where_; }
    // The code that raised the error, for the report's address line.
    const void* code_address() const { return code_address_; }

private:
    std::uint16_t code_;
    std::string where_;
    const void* code_address_;
};

[[noreturn]] void RaiseRunTimeError(std::uint16_t code, std::string where);

}  // namespace mrv
