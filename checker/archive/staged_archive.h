#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mrv {

// The stage: this node's hidden directory "MRVCVT.<node>" beside the upload,
// on the same disk, where every new form of an archive is made before it
// takes its final name. A packer writes there (its temp files too); the
// result is committed to the disk and then put in place with one rename, so
// that the upload's own name, and the converted archive's, never show half
// an archive. The node's note (ConversionJournal) says what is staged, so
// that the next run throws away what never reached the upload and finishes a
// conversion that did.

// Opens the stage for the current archive (the upload's dir): the directory is made
// (emptied when left over), hidden, and noted. The stage's path, or nothing
// when it cannot be made (the log says why).
std::optional<std::string> OpenStage();
// The staged file of a name in the open stage.
std::string StagedPath(std::string_view name_ext);
// Copies an archive into the stage under its own name, for changes made to
// it as it is: the staged copy's path, or nothing (logged).
std::optional<std::string> StageCopy(std::string_view path);
bool StageOpen();

// Puts the staged conversion of the current archive (the upload's dir + name
// + old_ext) in place as the upload's dir + name + "." + the conversion extension: the
// note says first what is to happen, then one rename makes it so (an archive
// packed anew under its own name replaces it, or, with DeleteOldArchives
// off, pushes it aside as FOO.ZI_). TargetExists when a file of the final
// name turned up meanwhile (nothing was changed).
enum class Placed { Done, TargetExists, Failed };
Placed PlaceConversion(bool record_new);
// Replaces the archive with its staged copy (changed as it is), keeping its
// attributes.
bool PlaceCopy(std::string_view path);

// The staged work is over: the stage and the note go.
void EndStage();
// Throws away what the stage holds: nothing of it reached the upload.
void DiscardStage();
// The run ends while a placed conversion is not finished (its list entry
// could not be updated): the note stays for the next run, which finishes it.
void LeaveStageForNextRun();
// A driver that writes the board's entry after the check (DriverWritesEntry)
// has written it: the stage and the note the conversion left go.
void EndStageAfterEntry();
// At the end of a run: whatever is still staged and not placed is thrown
// away.
void AbandonStage();

// At start-up, before anything else is checked: the node's work directory
// left by a run that ended early is removed whatever its files are called,
// and the node's note is acted on (staged work thrown away, a placed
// conversion finished: its list entry or the board's own entry, the old
// archive deleted or recorded, its MV-UAC.DAT line, and the directory's area
// left to be read again by the base mode). The temp lists and the prepared
// description a run of this node left go too.
void RecoverUnfinishedWork();

}  // namespace mrv
