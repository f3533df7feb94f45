#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "checker/services/run_end.h"

namespace mrv {

// The names already checked in the directory being worked on, read from
// its MV-UAC.DAT. Each recorded name excuses one archive: taking a name
// uses one of its recordings up. Kept as counts per name, so that a
// directory of many archives costs linear time.
class KnownNameList {
public:
    void ClearNames() { counts_.clear(); }
    void AddName(std::string_view name);
    bool TakeName(std::string_view name);
    std::size_t size() const;

private:
    std::unordered_map<std::string, int> counts_;
};
KnownNameList& KnownNames();

// MV-UAC.DAT of the upload's dir: a text file of CR LF lines, the name padded to 15
// columns and the date of the check. The format stays as DOS nodes read it;
// on Linux a recorded archive also carries an identity mark (its size, time
// and inode in an extended attribute), and a known name excuses an archive
// only when the mark shows it is the file that was checked under that name.
// Read under the directory's semaphore: a request to stop while waiting for
// it ends the run, handed back.
[[nodiscard]] MaybeRunEnd GETDAT();
// True when the current archive (the upload's dir + name + ext) is new: its
// name is not known, or the file is another than the one checked under it.
bool CHKDAT();
bool FILE_CHKDAT();
// Records the checked archive the upload's dir + name, and marks it when it was
// accepted (a bad or infected one is gone from that name). The file is read
// and replaced under the directory's list lock; a name it holds already is
// not written again.
void WRITEDAT(std::string_view name);
// Adds the names other nodes recorded since this run read the directory's
// MV-UAC.DAT (called under the directory's semaphore, before an archive is
// taken for new).
void RefreshKnownNames();
// Marks the file as checked as it is now (after the checker itself changed
// an archive it had recorded).
void MarkChecked(std::string_view path);
// The file's date: the description list's date after a directory's work,
// one unit earlier after a cancel (so that the fast new-scan looks again).
void UPD_DDATE();
void MarkDatStale();

// An area of a base mode is done only when every upload in it has an
// outcome. From BeginAreaWalk until its end (UPD_DDATE when every upload
// has one, EndAreaWalkUnfinished otherwise) every MV-UAC.DAT written carries
// a date older than the area's list from the moment it takes its name, so
// that a run that ends at any point of the walk leaves the area to be read
// again by the next run's fast new-scan. The walk of the upload's directory's area begins
// by removing the claims of uploads that runs ended early left there.
void BeginAreaWalk();
void EndAreaWalkUnfinished();
// MV-UAC.DAT of the upload's dir gets the earliest DOS date: the next base-mode run
// reads the directory's area again, whatever the dates of its list (work
// finished for a run that ended early, whose area it never marked done).
void DateDatForRescan();

}  // namespace mrv
