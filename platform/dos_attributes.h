#pragma once

#include <cstdint>
#include <string>

#include <sys/stat.h>

#include "base/result.h"

namespace mrv {

// DOS file attribute bits.
namespace attr {
constexpr std::uint8_t kReadOnly = 0x01;
constexpr std::uint8_t kHidden = 0x02;
constexpr std::uint8_t kSystem = 0x04;
constexpr std::uint8_t kVolume = 0x08;
constexpr std::uint8_t kDirectory = 0x10;
constexpr std::uint8_t kArchive = 0x20;
constexpr std::uint8_t kAnyFile = 0x3F;
}  // namespace attr

// The DOS attributes of a host entry: directory from its type, read-only
// from the owner's write permission, hidden, system and archive from the
// extended attribute "user.DOSATTRIB" in the simple form Samba writes
// ("0x22"). A file without that attribute counts as archive; a directory
// without it has the directory bit alone.
std::uint8_t DosAttributesOf(const std::string& host_path, const struct stat& st);

// Sets read-only through the write permission bits and the other bits
// through "user.DOSATTRIB". The directory and volume bits cannot be set.
Status SetDosAttributes(const std::string& host_path, std::uint8_t attributes);

// Forgets a stored attribute, so the entry counts as a fresh archive file.
void ClearStoredAttributes(const std::string& host_path);

}  // namespace mrv
