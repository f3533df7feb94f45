#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "formats/archive_listing.h"

namespace mrv::tools {

using formats::Listing;

// Testing and unpacking through unar, for formats it reads and nothing
// else here does. unar guesses the format from the bytes, so first lsar must
// name one of the expected formats and list exactly the members our own
// header reader found: then what it unpacks is what was checked.
enum class UnarJob { Test, Unpack, UnpackFlat };
int UnarRead(std::string_view who, const std::string& archive, const Listing& checked,
             std::initializer_list<std::string_view> formats, UnarJob job, int bad);

}  // namespace mrv::tools
