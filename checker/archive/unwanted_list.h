#pragma once

#include <string_view>

namespace mrv {

// The per-node unwanted list L (UnwantedWorkList(): HomeDir + "MRVHK" +
// NodeSuffix + ".UNW"): one name or DOS pattern a line, the list that the
// removal of unwanted files reads and that the packer's delete command gets
// as its list file. It is rebuilt for every archive from the sysop's list
// (UnwantedList: a name up to the first blank of each line, a comment after
// it) and grows by the names of files found by their CRC.

// Rebuilds L from the sysop's list. With no list configured L stays as it
// is; with the list missing nothing is done.
void CU2tmp();

// Records a file found by its CRC (a bare file name): appended to L, and,
// with AddCrcNames, to the sysop's list, so that later uploads lose the
// name without a CRC. A sysop's list that cannot be appended to switches
// AddCrcNames off for the rest of the run. A name L already holds is not
// recorded twice.
void ADD2UNW(std::string_view name);

}  // namespace mrv
