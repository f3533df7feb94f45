#pragma once

#include <string>

#include "checker/state/upload.h"

namespace mrv {

// A self-extracting upload: a DOS program (.EXE) with an archive appended
// behind its program image. The packer signature behind the image decides;
// a plain program, or one whose packer row says not to touch it, is scanned
// as a program. Otherwise the row's SfxMode says how: "Slow" unpacks the
// program with the packer and packs the contents anew; "Fast" cuts the
// appended archive out into FOO.<packer extension> with the program's date
// and checks that. path is the upload's dir + name + ext.
void CHECKSFX(Upload& upload, const std::string& path);

}  // namespace mrv
