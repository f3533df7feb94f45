#pragma once

#include <string_view>

#include "checker/state/upload.h"

namespace mrv {

// A generated picture or module description for the Xfd file door: when the
// checker serves Xfd outside the base modes, a block of the file's name
// (the upload's name + ext), the description and eight empty lines is appended to
// the upload's dir + "FILEDOOR.XS3". Nothing happens otherwise or for an empty
// description.
void CREATE_NEW_DIZ(const Upload& upload, std::string_view description);

}  // namespace mrv
