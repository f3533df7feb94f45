#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/cfg_fields.h"
#include "config/packer_table.h"

namespace mrv {

// The editor's command line for scripts: every field of a configuration file
// as "Name = value" lines, and changes to fields with the checks of the
// pages, saved through a temp file. Texts are UTF-8 on the Linux side and
// CP437 in the file; paths are DOS paths (a host path "/srv/bbs/vir" is
// taken by its DOS name).

// A field's value as --show prints it (UTF-8).
std::string ShowFieldValue(const CfgImage& image, const CfgField& field);

// One "Name=value" (or "Name = value", as --show prints it) assignment.
struct Assignment {
    std::string name;
    std::string value;  // UTF-8
};
// Nothing when the text has no "=" or no name.
std::optional<Assignment> ParseAssignment(std::string_view text);

// Applies one assignment to the image with the checks of the pages; the
// reason (English) when it is refused, the image then unchanged.
std::optional<std::string> ApplyAssignment(CfgImage& image, const Assignment& assignment,
                                           const PackerTable& packers);

// The programs' entries: "--show [file]" and "--set Name=value ... [--file
// F]" ("--set -" reads the assignments from standard input). Exit code 0, or
// 2 with a message on standard error and the file unchanged.
int ShowCommand(const std::vector<std::string>& args);
int SetCommand(const std::vector<std::string>& args);

}  // namespace mrv
