#pragma once

namespace mrv {

// The archive's entry in its directory's description list (FILES.BBS, or
// the private list for archives not listed there): the new extension after
// a conversion, and the new description found in or for the archive. The
// list is replaced as a whole: another node sees the old list or the new
// one, never none.
void CHANGE_FBBS1();

// A copy of the description list as FILES.BAK before an area is processed.
void SAVE_FBBS();

}  // namespace mrv
