#pragma once

#include <string_view>

namespace mrv {

// "/Q&D": WILDDEL's fast variant.
extern bool QuickDelete;

// Deletes the files matching pattern and every subdirectory of the
// pattern's directory with its contents. The normal variant takes every
// matching entry whatever its attributes and notes each file it cannot
// delete in the debug file; the fast variant lets DOS delete by wildcard,
// which leaves hidden, system and read-only files. A subdirectory that
// cannot be removed is a run-time error.
void WILDDEL(std::string_view pattern);

// Gives every file in dir and below the attribute 32 (archive only), so that
// WILDDEL can delete it.
void ClearAttrTree(std::string_view dir);

}  // namespace mrv
