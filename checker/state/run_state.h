#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/state/upload.h"
#include "config/config_state.h"

namespace mrv {

// How the checker was started.
enum RunModeValue : std::uint8_t { OneFile = 1, OneFileA = 2, OneFileB = 3, WildCard = 4, Base = 5 };

// The run state of the checker, held from start to end.
struct RunState {
    std::vector<std::string> params;  // the parameters, host paths turned into DOS paths
    std::vector<std::string> argv;    // as given, program path first (for the debug head)

    std::uint8_t RunMode = OneFile;
    std::uint16_t NodeNr = 0;
    std::string NodeSuffix = "000";
    std::string TmpDirName = "\\MRV-TMP.000";
    std::string StartDrive;  // "C:"
    std::string StartDir;    // "\MRV", without the drive
    std::string UploaderName;
    bool WithSubdirs = false;
    std::uint8_t TouchOverride = 0;  // 0 none, 2 "/T:+", 1 "/T:-"
    std::optional<std::uint8_t> cvt_override;
    bool config_named = false;  // "/C:" chose the configuration: it must be there
    std::optional<std::uint8_t> port_override;

    std::int32_t ProcessedCount = 0;     // uploads checked
    std::int32_t InnerArchiveCount = 0;  // archives opened inside them
    std::int32_t NotCheckedCount = 0;    // uploads of this run that ended not checked
    std::int32_t NotPutAwayCount = 0;  // refused uploads that could not be renamed, moved or locked away
    std::optional<std::uint32_t> DescListTime;  // date of the description list when its directory's work began
    Upload upload;  // the upload being checked
};

// The checker's configuration and run state.
struct CheckerContext {
    ConfigState config;
    RunState run;
};
CheckerContext& Checker();

bool IsRunMode(std::uint8_t mode);
bool IsBase(std::uint8_t bits);
bool EftEnabled(std::uint8_t bits);
bool XfdEnabled(std::uint8_t bits);
bool HasBaseFlag(std::uint8_t bits);

// The node number as four lower-case hex digits without the first: node 10
// gives "00a", node 4096 "000".
std::string NodeSuffixFor(std::uint16_t node);

// Per-node work names, for the current NodeSuffix.
std::string DizWorkFile();        // HomeDir + "MRVDIZ." + suffix
std::string PreparedDizFile();    // HomeDir + "MRVODIZ." + suffix
std::string UnwantedWorkList();   // HomeDir + "MRVHK" + suffix + ".UNW"
std::string NodeLogName();        // HomeDir + "MRVHK" + suffix + ".LOG"

}  // namespace mrv
