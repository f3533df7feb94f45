#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/archive_listing.h"

namespace mrv::formats {

// The extra fields of a ZIP header, read block by block by their IDs. Most
// of them carry what a packer on one system keeps about a file (times,
// owners, access lists, an authenticity stamp over the whole archive) and
// change nothing about where or as what the member is unpacked. A few make
// the member something other than a plain file: a link or a device, or give
// it a second name that an unpacker writes in place of the stored one.

// What a field ID stands for, as the ZIP application note and the packers
// that write it document it.
enum class ExtraKind {
    Harmless,      // nothing about the member's kind or place
    UnixSpecial,   // PKWARE's Unix field: data behind its fixed part is a link target or a device number
    UnixMode,      // ASi's Unix field: a file mode that may name a link or device, and a link target
    UnicodePath,   // Info-ZIP's Unicode path: a name unzip writes instead of the stored one
};

struct ExtraFieldId {
    std::uint16_t id;
    ExtraKind kind;
    std::string_view meaning;
};

// The documented field, or nothing for an ID no document names (such a
// field is kept as it is: no unpacker here acts on it).
std::optional<ExtraFieldId> KnownExtraField(std::uint16_t id);

// What the extra field of one header says about its member.
struct ExtraFieldFacts {
    bool special = false;      // a link, device or other special file
    std::string unicode_path;  // the name unzip writes instead of the stored one, when it will
};

// Reads the blocks of one extra field; stored_name is the member's name in
// its header (the Unicode path counts only where its check value matches
// it, as unzip takes it). A field cut short ends the walk.
ExtraFieldFacts ReadExtraField(Bytes extra, std::string_view stored_name);

}  // namespace mrv::formats
