#pragma once

#include <string>
#include <string_view>

#include "checker/archive/archive_ops.h"
#include "checker/archive/archive_pipeline.h"
#include "checker/state/upload.h"

namespace mrv {

// Removing the names of the per-node unwanted list L (see unwanted_list.h)
// from an archive: from its work directory before it is packed anew, or
// inside the archive by its own packer when it is not.

// Deletes the listed names (DOS names and patterns, matched on the DOS
// names of the entries) in the work directory dir (with trailing
// backslash) and in every directory below it; a matching directory goes
// with its contents. Sets c.UnwDone unless something was found and the
// archive will not be packed anew, so that the packer deletes the names
// inside the archive as well. A line that names a path rather than a name
// is passed over: nothing outside the work tree is touched. Nothing happens
// for a bad or infected archive.
void KILLINDIR(const Upload& upload, std::string_view dir, CheckState& c);

// Deletes the listed names inside the archive at path, one packer run per
// name, for a packer without list files (ListChar 0). A name that a program
// could read as an option ("-x", "/x", "@x") is not put on its command
// line; the log names it. The exit state of the last run.
PackerExit UNWANTED1BY1(std::string_view path, const CheckState& c);

// The delete inside the archive at path with the packer's own command:
// with L as its list file (fed through the command processor for ListChar
// "<"), or one name at a time. A non-zero exit code other than the row's
// LevelNotFound (nothing listed was in the archive) is reported. The
// caller has decided that the delete is due.
void RemoveUnwantedInArchive(std::string_view path, CheckState& c);

}  // namespace mrv
