#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/short_str.h"

namespace mrv {

// The node's note of the archive work it has under way beside an upload:
// HomeDir + "MRVJOB." + NodeSuffix, one fixed record, written before the work
// starts and deleted when it is done. A run that ends before that (killed,
// power cut) leaves it, and the next run of the node reads it first: work
// that never reached the upload is thrown away, a conversion that had put
// the new archive in place is finished.
struct ConversionJournal {
    enum Phase : std::uint8_t {
        Staging = 1,     // the new archive is being made in the stage directory
        Committing = 2,  // it is complete and may already stand under its final name
    };
    enum Flag : std::uint8_t {
        DeleteOld = 0x01,   // DeleteOldArchives: the upload goes once the new archive is in place
        ChangeList = 0x02,  // the description list learns the new name
        RecordNew = 0x04,   // the new name goes into MV-UAC.DAT
    };
    static constexpr std::size_t kSize = 1284;
    struct Offset {
        static constexpr std::size_t Phase = 0;
        static constexpr std::size_t RunMode = 1;
        static constexpr std::size_t Flags = 2;
        static constexpr std::size_t Reserved = 3;
        static constexpr std::size_t Upload = 4;
        static constexpr std::size_t Target = 260;
        static constexpr std::size_t Stage = 516;
        static constexpr std::size_t KeptAs = 772;
        static constexpr std::size_t PicDesc = 1028;
    };
    std::uint8_t phase = Staging;
    std::uint8_t run_mode = 0;
    std::uint8_t flags = 0;
    std::uint8_t reserved = 0;
    ShortStr<255> Upload;   // the upload as found: ArcDir + ArcName + OldExt
    ShortStr<255> Target;   // the new archive's final path
    ShortStr<255> Stage;    // the stage directory beside the upload
    ShortStr<255> KeptAs;   // the name the old archive keeps when it is replaced and kept; empty otherwise
    ShortStr<255> PicDesc;  // the generated description, for the list

    // Nothing for a record of the wrong size, an unknown phase, or paths
    // that do not belong together (the stage must be this node's stage
    // directory in the upload's own directory): a damaged note is never
    // acted on.
    static std::optional<ConversionJournal> Decode(std::span<const std::uint8_t> bytes, std::string_view node_suffix);
    std::array<std::uint8_t, kSize> Encode() const;
};
static_assert(ConversionJournal::Offset::PicDesc + ShortStr<255>::kFieldSize == ConversionJournal::kSize);

// The stage directory's name for a node: "MRVCVT." + NodeSuffix.
std::string StageDirName(std::string_view node_suffix);

// The note of the current node, its file written whole (temp, commit,
// rename) or removed.
std::string JournalPath();
std::optional<ConversionJournal> ReadJournal();
bool WriteJournal(const ConversionJournal& journal);
void RemoveJournal();

}  // namespace mrv
