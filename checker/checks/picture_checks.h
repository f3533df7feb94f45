#pragma once

#include <string_view>

#include "checker/state/upload.h"

namespace mrv {

// The checks of a picture or music module uploaded on its own (the full
// path of the upload's dir + name + ext, which no packer row claims): its
// header is read and described, a picture is measured against the sysop's
// minimums, and the upload is accepted (the description goes to the file
// base when the matching BaseFlags bit GifDesc, PcxDesc or ModDesc is on)
// or disposed of as bad. A file that is not of its kind is bad unless
// VerifyArchive is on, which only reports it. A file that cannot be read at
// all (locked by another node, say) is not checked.
void CHK_GIF(Upload& upload, std::string_view path);
void CHK_PCX(Upload& upload, std::string_view path);
void CHK_MOD(Upload& upload, std::string_view path);

}  // namespace mrv
