#pragma once

#include <string>
#include <vector>

namespace mrv::tools {

// The volumes of an ARJ archive: FOO.ARJ, then FOO.A01, FOO.A02 ... (any
// case) for as long as a volume's main header says another one follows.
struct VolumeSet {
    std::vector<std::string> volumes;  // host paths, the archive first
    std::string missing;               // the first volume that is not there
    std::string damaged;               // why a volume's main header does not read
};
VolumeSet ArjVolumes(const std::string& archive);

// The name of volume n (1, 2, ...) of an archive: ".A01" .. ".A99", then
// ".100" and on.
std::string ArjVolumeName(const std::string& archive, int n);

}  // namespace mrv::tools
