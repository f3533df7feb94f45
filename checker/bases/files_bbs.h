#pragma once

#include <string_view>

#include "checker/state/upload.h"

namespace mrv {

// The archive's entry in its directory's description list (FILES.BBS, or
// the private list for archives not listed there): the new extension after
// a conversion, and the new description found in or for the archive. The
// list is replaced as a whole: another node sees the old list or the new
// one, never none.
//
// The list is read and replaced under the directory's list lock (one writer
// at a time, see ListUpdate). The extension changes only while the run state
// says the archive stands converted (`converted_archive`). False when the list
// could not be read or replaced (the old list stands, and the upload is
// marked not checked); true when it is as it should be, also when there was
// nothing to do.
//
// With BaseMode RA 2.00 the archive's entry in the board's file database is
// written first (UpdLastFileDesc); FILES.BBS follows when RenewFilesBbsRa2
// is set.
bool CHANGE_FBBS1(Upload& upload);

// The archive's name changes in the lists: it stands converted to the
// conversion packer's extension, which differs from the one it was
// uploaded with (and it is no picture or module, and a secured archive's
// row lets it be packed anew).
bool ConversionChangesName(const Upload& upload);

// A copy of the description list as FILES.BAK before an area is processed
// (when BackupFilesBbs, a conversion packer and UpdateBase are set).
void SAVE_FBBS();
// The copy itself, whole or not at all.
void BackupDescriptionList();

// True when FILES.BBS or the private list of the upload's dir has an entry for the
// name (file name and extension, compared in upper case, whole).
bool IsListed(std::string_view name);

}  // namespace mrv
