#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mrv {

// CheckPath's result: negative for an error, else flags with the attributes
// of what was found in the high byte.
namespace path_check {
constexpr int kDriveInvalid = -1, kDirNotFound = -2, kBadDots = -3, kBadDriveLetter = -4, kDirTooLong = -5;
constexpr int kWildcards = 1, kExtension = 2, kName = 4, kDirectory = 8, kDrive = 16, kExists = 32;
}  // namespace path_check

struct PathCheck {
    int result = 0;
    std::string drive;  // "C:"
    std::string dir;    // full, with trailing backslash ("\MRV\")
    std::string name;   // at most 8 characters
    std::string ext;    // with the dot, at most 3 characters after it
    std::string full() const { return drive + dir + name + ext; }
};

// Takes a path apart and looks at what it names. With as_file off, a name
// that is a directory becomes part of the directory.
PathCheck CheckPath(std::string_view path, bool as_file);

// Resolution kinds.
namespace resolve {
constexpr int kProgram = 1, kBatch = 2, kProcessorOnly = 3, kNotFound = 0, kBadName = -3, kNoProcessor = -7;
}  // namespace resolve

// Finds the program a name stands for (adding .COM, .EXE, .BAT, or taking
// the Linux executable named by the lower-case base name; along PATH for a
// bare name) and replaces the name with its full DOS path.
int ResolveProgram(std::string& name);

// The command processor: its name and its own parameters, from COMSPEC.
// The processor that runs is always the built-in one (no shell is ever
// started); COMSPEC gives it its name and parameters.
struct CommandProcessor {
    std::string program;
    std::string params;
};
const CommandProcessor& ResolveComspec();
void ForgetComspec();  // for a changed environment (tests)

// The redirections written into a command's arguments; an output or error
// name starting with ">" appends.
struct Redirection {
    std::optional<std::string> in, out, err;
};
// Parses from start (the first "<" or ">") and cuts the arguments before it.
bool ParseRedirection(std::string& arguments, std::size_t start, Redirection& redirection);

// A writable directory for a swap file: TMP, TEMP, the candidate, or "\".
bool FindSwapDir(std::string& directory, std::string_view candidate);

// A variable of the checker's environment, "" when missing.
std::string GetEnvVar(std::string_view name);

}  // namespace mrv
