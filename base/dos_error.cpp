/*
 * Maps each DosError to a short English text for log and debug lines. Every result is a view of a
 * string literal, so callers may keep it for the life of the program.
 */
#include "base/dos_error.h"

namespace mrv {

std::string_view describe(DosError e) {
    // The switch names every enumerator, so a compiler warning about unhandled enumerators flags
    // one added later and left out here.
    switch (e) {
        case DosError::None: return "no error";
        case DosError::InvalidFunction: return "invalid function";
        case DosError::FileNotFound: return "file not found";
        case DosError::PathNotFound: return "path not found";
        case DosError::TooManyOpenFiles: return "too many open files";
        case DosError::AccessDenied: return "access denied";
        case DosError::InvalidHandle: return "invalid handle";
        case DosError::InsufficientMemory: return "insufficient memory";
        case DosError::InvalidFormat: return "invalid format";
        case DosError::InvalidAccess: return "invalid access code";
        case DosError::InvalidData: return "invalid data";
        case DosError::InvalidDrive: return "invalid drive";
        case DosError::CurrentDirectory: return "cannot remove current directory";
        case DosError::NotSameDevice: return "not same device";
        case DosError::NoMoreFiles: return "no more files";
        case DosError::WriteProtected: return "write protected";
        case DosError::WriteFault: return "write fault";
        case DosError::ReadFault: return "read fault";
        case DosError::GeneralFailure: return "general failure";
        case DosError::SharingViolation: return "sharing violation";
        case DosError::LockViolation: return "lock violation";
        case DosError::FileExists: return "file exists";
    }
    // Reached by a value cast from a wire code that no enumerator names, such as 7 or 14, since an
    // enum class can hold any 16-bit value.
    return "unknown error";
}

}  // namespace mrv
