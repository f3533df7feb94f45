#pragma once

#include <cstdint>
#include <string_view>

namespace mrv {

// DOS error codes as DOS returns them from its file services. Values are the
// wire values: callers log and compare them as numbers (MoveStatus, TouchFile).
enum class DosError : std::uint16_t {
    None = 0,
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    InsufficientMemory = 8,
    InvalidFormat = 11,
    InvalidAccess = 12,
    InvalidData = 13,
    InvalidDrive = 15,
    CurrentDirectory = 16,
    NotSameDevice = 17,
    NoMoreFiles = 18,
    WriteProtected = 19,
    WriteFault = 29,
    ReadFault = 30,
    GeneralFailure = 31,
    SharingViolation = 32,
    LockViolation = 33,
    FileExists = 80,
};

constexpr std::uint16_t code_of(DosError e) { return static_cast<std::uint16_t>(e); }

// Short English name of an error, for log and debug lines.
std::string_view describe(DosError e);

}  // namespace mrv
