#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/archive_listing.h"
#include "platform/mapped_file.h"

namespace mrv::tools {

// The header readers of the archive formats, as the personalities use them.
using formats::Bytes;
using formats::ContainmentProblem;
using formats::Listing;
using formats::Member;
using formats::ReadArcHeaders;
using formats::ReadArjHeaders;
using formats::ReadLzhHeaders;
using formats::ReadZipDirectory;
using formats::ReadZooDirectory;

// Exit codes every personality shares, beyond the codes of its packer row.
constexpr int kToolMissing = 127;  // the Linux tool this operation needs is not installed
constexpr int kNotPossible = 126;  // no installed tool reads this format or does this operation

// Writes all of text to a descriptor (as far as it takes it).
void WriteAll(int fd, std::string_view text);

// One line on standard error, "ARJ: text".
void Say(std::string_view who, std::string_view text);

// The Linux tool by its name, searched along PATH (never this program
// itself, should a personality's directory be on the PATH). When it is
// missing, says which Debian package brings it and gives nothing.
std::optional<std::string> FindTool(std::string_view who, std::string_view tool, std::string_view package);

// How a Linux tool runs: its working directory, and what it reads on
// standard input (the personality's own input when nothing is given).
struct ToolRun {
    std::string cwd;
    std::optional<std::string> input_text;
    bool silent = false;  // its output is not wanted (a probe)
    static ToolRun WithInput(std::string text) {
        ToolRun r;
        r.input_text = std::move(text);
        return r;
    }
    static ToolRun Silent() {
        ToolRun r;
        r.silent = true;
        return r;
    }
};

// Runs the tool directly (no shell) and waits for it: its exit code, 128 +
// signal when a signal ended it, kToolMissing when it could not start.
int RunTool(std::string_view who, const std::vector<std::string>& argv, const ToolRun& how = {});

// Like RunTool, with its standard output kept and returned; Stderr::Captured
// keeps its standard error there too (else it goes to ours).
enum class Stderr { Ours, Captured };
int RunToolCaptured(std::string_view who, const std::vector<std::string>& argv, std::string& output,
                    Stderr err = Stderr::Ours);

// A path as an operand no tool can take for an option.
std::string Operand(std::string_view path);

// The words after a personality's name: a command word (for the tools that
// take one), switches, the archive, and the names after it. A word is a
// switch when it starts with "-", or with "/" and holds no further "/" (a
// DOS switch, never a host path).
struct Words {
    std::string command;  // upper case
    std::vector<std::string> switches;
    std::string archive;
    std::vector<std::string> names;
    bool has_switch(std::string_view s) const;  // case-insensitive
};
enum class CommandWord { First, None };
enum class SwitchesAfterArchive { Allowed, AreNames };
Words SplitWords(const std::vector<std::string>& args, CommandWord command, SwitchesAfterArchive after);
bool IsSwitch(std::string_view word);

// True for no names, "*.*" or "*": everything below the directory.
bool MeansEverything(const std::vector<std::string>& names);


// Reads the archive's headers and checks every member; says why when the
// archive is damaged or a member must not be unpacked.
bool MembersAreSafe(std::string_view who, const std::string& archive, Listing (*reader)(Bytes));
// The same on a listing already read.
bool ListingIsSafe(std::string_view who, const Listing& listing);

// The members a delete command names: list files (list_char + path, one
// name or DOS pattern a line) and plain names, matched in any case against
// the member's whole name or its last part.
std::vector<std::string> MembersToDelete(const Listing& listing, const std::vector<std::string>& names, char list_char);

// The regular files of a directory (not its subdirectories, links or
// devices), sorted; with Subdirs::Too its subdirectories as well.
enum class Subdirs { No, Too };
std::vector<std::string> FilesIn(const std::string& dir, Subdirs subdirs = Subdirs::No);

// True when the file system holding path has no room left.
bool DiskIsFull(const std::string& path);

// The name and the directory of a host path.
std::string DirOf(const std::string& path);
std::string BaseOf(const std::string& path);

}  // namespace mrv::tools
