/*
 * Wraps text in a unique_ptr, keeping the empty text as a null pointer. HeapText gives back a view
 * that is valid while the block lives.
 */
#include "base/heap_string.h"

namespace mrv {

HeapString NewHeapString(std::string_view text) {
    if (text.empty()) return nullptr;
    return std::make_unique<const std::string>(text);
}

void FreeHeapString(HeapString& block) { block.reset(); }

std::string_view HeapText(const HeapString& block) { return block ? std::string_view(*block) : std::string_view{}; }

}  // namespace mrv
