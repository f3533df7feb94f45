#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mrv {

// What is wrong with a command line, found before anything is made, read or
// written: the text names the parameter as typed; exit_code is
// exit_code::kUsage, or exit_code::kConfig for a /C: file that is not there.
struct ArgumentError {
    std::string text;
    int exit_code = 0;
};

// Checks the checker's command line: args as typed, params as DosParameters
// made them, home_dir the home directory's DOS name ("" while it does not
// exist). Refused are no parameter at all; an option the checker does not
// know (a word starting with "/" or "-"); "/A" or "/B" not in first place;
// "/C:" without a name or naming a configuration that does not exist; a
// missing archive where the run needs one, a second one, or one in the
// wrong place; an archive, or the directory of a wildcard, that does not
// exist; a directory named as an archive. A wildcard that matches nothing in
// an existing directory is no error (a run with nothing to do), and the
// values of /N:, /P:, /T: and /.<Ext> are judged where they are read.
std::optional<ArgumentError> CheckArguments(const std::vector<std::string>& args, const std::vector<std::string>& params,
                                            const std::string& home_dir);

}  // namespace mrv
