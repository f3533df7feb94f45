#pragma once

#include <cstdint>
#include <string_view>

namespace mrv {

// Result of the last MoveOrCopy: 0 done, 1 nothing to do (same name, or a
// wildcard source whose name differs from the target's), 2 a name is empty,
// any other value the DOS error code of the step that failed.
extern std::uint16_t MoveStatus;
// True: move; false: copy. Every caller sets it before MoveOrCopy.
extern bool MoveMode;

// Moves or copies the plain files matching source (hidden and system files
// are not seen) to target. A move renames where it can and otherwise copies
// and deletes the source. A copy replaces an existing target and carries the
// current date and time. When nothing matches, MoveStatus keeps its value.
//
// Where the disk fills up (or a read fails) during a copy, the incomplete
// target is removed, the source stays, and MoveStatus says what failed.
std::uint16_t MoveOrCopy(std::string_view source, std::string_view target);

// Moves one file to a name that must be free, never over an existing file:
// renamed where it can be, else (another drive) copied to a new file and
// the source deleted. 0, or the DOS error of the step that failed (5 when
// the target name is taken); the source is left whole on every failure.
std::uint16_t MoveToFreeName(std::string_view source, std::string_view target);

}  // namespace mrv
