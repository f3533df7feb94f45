#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mrv {

class DosFileSystem;

// The environment as a DOS program sees it: values in CP437, PATH as a list
// of DOS directories joined by ";" (host PATH entries that have no DOS name
// are left out), and a host path in TMP, TEMP or COMSPEC as its DOS name.
std::optional<std::string> GetDosEnvironment(DosFileSystem& fs, std::string_view name);
std::vector<std::pair<std::string, std::string>> DosEnvironmentTable(DosFileSystem& fs);

// The host PATH turned into DOS directories.
std::string DosViewOfHostPath(DosFileSystem& fs, std::string_view host_path_list);

}  // namespace mrv
