#pragma once

#include <string>

#include "checker/state/upload.h"
#include "config/packer_table.h"

namespace mrv {

// The descriptions inside an unpacked archive, in both directions.

// Reads the archive's own description in the work directory: a single
// picture or module there is described (a picture below the sysop's
// minimums sets `low_res` and judges the archive bad), then FILE_ID.DIZ (or
// DESC.SDI), as the BaseFlags ask, goes through the high-bit filter into the per-node
// description file MRVDIZ.<node> for the file base, or to FILEDOOR.XS3 for
// the Xfd door; for Ezycom's base mode and the Eft door only its first line
// becomes `pic_desc`. Names are looked up as DOS names, so a file_id.diz from
// a Linux packer counts. Only the head of the file is read, so a huge or
// binary file costs no more than its first lines.
void GETDESC(Upload& upload, bool& low_res);

// Writes the description the file base has for the upload (`base_desc`) as the
// FILE_ID.DIZ of the archive, with the sysop's tag line: into the work
// directory when the archive is about to be converted, otherwise as
// MRVODIZ.<node> in the home directory, which the archive step adds
// (`diz_pending`). An archive that has its own FILE_ID.DIZ keeps it; dummy
// descriptions are left out. `row` is the archive's packer row.
void PrepareDiz(Upload& upload, const PackerEntry& row);

// False when the line is a dummy description: the configured
// DummyDescription, or a line holding an entry of the dummy-description
// list anywhere, in any case.
bool DizStrOk(const std::string& line);

}  // namespace mrv
