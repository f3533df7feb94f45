#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mrv {

class DosFileSystem;

// Finds a program by its DOS name the way the programs search for packers
// and the scanner: a name with a directory is looked at where it says; a bare
// name in the current directory and then in each directory of search_path
// (DOS directories joined by ";"). In a directory, the host file of that
// name (any case) counts when it is an executable file; otherwise the
// executable named by the name's base in lower case does ("ARJ.EXE" finds
// the host's "arj"). The result is the full DOS path of what was found.
std::optional<std::string> FindProgram(DosFileSystem& fs, std::string_view name, std::string_view search_path);

// The host path of this program's own executable.
std::string ProgramHostPath();
// A host path relative to the directory of that file ("../libexec/morvante"),
// so that the build tree finds what the installed tree keeps beside bin/;
// empty when the program's own file is unknown.
std::string HostPathFromProgramDir(std::string_view relative);

}  // namespace mrv
