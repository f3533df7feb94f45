#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace mrv {

// A string kept on the heap for long-lived lists; the empty string is kept as
// no block at all, so a list of mostly empty slots costs nothing.
using HeapString = std::unique_ptr<const std::string>;

HeapString NewHeapString(std::string_view text);   // nullptr for ""
void FreeHeapString(HeapString& block);            // accepts nullptr
std::string_view HeapText(const HeapString& block);  // "" for nullptr

}  // namespace mrv
