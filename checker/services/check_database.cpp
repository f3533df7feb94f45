#include "checker/services/check_database.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/string_helpers.h"
#include "base/text_lines.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/list_update.h"
#include "checker/services/node_waiting.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "checker/state/upload_claim.h"
#include "common/debug_hook.h"
#include "common/files/read_rest.h"
#include "common/log/log_file.h"
#include "common/log_text.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"
#include "platform/host_clock.h"
#include "platform/identity_mark.h"

namespace mrv {

namespace {

constexpr std::size_t kNameColumns = 15;
constexpr std::size_t kMaxName = 12;
constexpr const char* kDatName = "MV-UAC.DAT";

std::string DatPath() { return Checker().run.upload.dir + kDatName; }
std::string Key(std::string_view name) { return UpperCase(name.substr(0, kMaxName)); }

// While the checker reads or writes the file it carries the plain archive
// attribute; afterwards the configured one again.
void Unprotect() { (void)Dos().set_attributes(DatPath(), attr::kArchive); }
void Protect() { (void)Dos().set_attributes(DatPath(), Checker().config.cfg.DatAttr & 0x27); }

void SetDatTime(std::uint32_t packed, bool with_retry) {
    if (!Dos().get_attributes(DatPath())) return;  // a missing file stays missing
    const auto update = ListUpdate::Begin(Checker().run.upload.dir);  // not while another node replaces it
    if (!update) return;
    Unprotect();
    auto file = with_retry ? OpenWithRetry(DatPath(), OpenMode::WriteOnly) : Dos().open(DatPath(), OpenMode::WriteOnly);
    if (file) {
        (void)file->set_time(packed);
        file->close();
    }
    Protect();
}

// Where the file system keeps no extended attributes, a recorded name
// excuses its archive by the name alone, as on DOS; the log says so once.
void NoteMarksNotKept() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    LogLine("! No extended attributes in " + Checker().run.upload.dir +
            ": archives named in MV-UAC.DAT are taken as checked by their names alone");
}

// The file's whole lines (a CR LF or a bare LF ending one): the tail of an
// overlong line is never read as a name of its own.
template <typename F>
void ForEachLine(std::string_view bytes, F&& f) {
    for (const TextLine& line : WholeLines(bytes)) f(line.text);
}

// The name of a line: the text before its first blank.
std::string_view NameOf(std::string_view line) { return line.substr(0, line.find(' ')); }

void AddNamesOf(std::string_view bytes) {
    ForEachLine(bytes, [](std::string_view line) {
        if (const auto name = NameOf(line); !name.empty()) KnownNames().AddName(name);
    });
}

bool RecordedIn(std::string_view bytes, std::string_view name) {
    const std::string key = Key(name);
    bool found = false;
    ForEachLine(bytes, [&](std::string_view line) { found = found || Key(NameOf(line)) == key; });
    return found;
}

// What this run last read of (or wrote into) the directory's MV-UAC.DAT, so
// that the lines other nodes add later can be told apart.
struct DatSeen {
    std::string dir;
    std::string bytes;
};
DatSeen g_dat;
// Set while an area of a base mode is walked (BeginAreaWalk).
bool g_area_walk = false;

// The date MV-UAC.DAT carries while an area is walked: one unit before the
// date of the area's list (MarkDatStale's).
std::optional<std::uint32_t> StaleTime() {
    const auto t = Checker().run.DescListTime;
    if (!g_area_walk || !t) return std::nullopt;
    return PackedFromHostTime(HostTimeFromPacked(*t) - 2);
}
void NoteDatRead(const std::string& bytes) { g_dat = {Checker().run.upload.dir, bytes}; }

// True when the current archive's name is known and the file is the one
// that was checked under it.
bool TakeCurrent() {
    const RunState& run = Checker().run;
    Screen().ShowDiskLabel(run.upload.name, run.upload.ext, ShownArchiveOf(run));
    if (!KnownNames().TakeName(run.upload.name + run.upload.ext)) return false;
    const std::string path = run.upload.dir + run.upload.name + run.upload.ext;
    switch (CompareIdentityMark(path)) {
        case IdentityMark::Matches: return true;
        case IdentityMark::NotKept: NoteMarksNotKept(); return true;
        case IdentityMark::Missing:
            EmitDebugLine("CHKDAT : " + path + " is known by name, but carries no mark of its check: checked again");
            break;
        case IdentityMark::Changed:
            EmitDebugLine("CHKDAT : " + path + " has another size, time or inode than when it was checked: checked again");
            break;
    }
    return false;
}

}  // namespace

void KnownNameList::AddName(std::string_view name) { ++counts_[Key(name)]; }

bool KnownNameList::TakeName(std::string_view name) {
    const auto it = counts_.find(Key(name));
    if (it == counts_.end()) return false;
    if (--it->second == 0) counts_.erase(it);
    return true;
}

std::size_t KnownNameList::size() const {
    std::size_t n = 0;
    for (const auto& [name, count] : counts_) n += static_cast<std::size_t>(count);
    return n;
}

KnownNameList& KnownNames() {
    static KnownNameList names;
    return names;
}

MaybeRunEnd GETDAT() {
    const std::string semaphore = Checker().run.upload.dir + "MRVDO.DIR";
    if (auto end = WaitSemaphore(semaphore)) return end;
    EmitDebugLine("GETDAT : " + Checker().run.upload.dir);
    KnownNames().ClearNames();
    g_dat = {};
    const bool exists = Dos().get_attributes(DatPath()).ok();
    if (exists) Unprotect();
    auto file = Dos().open(DatPath(), OpenMode::ReadOnly);
    if (file) {
        std::string bytes;
        (void)ReadRest(*file, bytes);
        file->close();
        AddNamesOf(bytes);
        NoteDatRead(bytes);
        Protect();
    } else if (file.error() == DosError::AccessDenied) {
        LogText("! File Access denied while reading DATfile");
    }
    ReleaseSemaphore(semaphore);
    return std::nullopt;
}

bool CHKDAT() {
    const bool known = TakeCurrent();
    EmitDebugLine(known ? "CHKDAT False" : "CHKDAT True");
    return !known;
}

bool FILE_CHKDAT() {
    EmitDebugLine("FILE_CHKDAT");
    return !TakeCurrent();
}

void WRITEDAT(std::string_view name) {
    RunState& run = Checker().run;
    if (run.upload.skip_dat_once) {
        run.upload.skip_dat_once = false;
        return;
    }
    EmitDebugLine("WRITEDAT : " + run.upload.dir + std::string(name));
    // Only an accepted archive is still the file under that name: a bad or
    // infected one has been renamed or moved, and whatever holds the name
    // now was not checked.
    const bool accepted = !run.upload.verdict.refused();
    // Read and replaced under the directory's list lock: a line another node
    // adds meanwhile is never lost, and the file is whole at every moment.
    auto update = ListUpdate::Begin(run.upload.dir);
    if (!update) {
        LogLine("! Error while writing to DAT-File");
        return;
    }
    std::string bytes = update->read(kDatName).value_or(std::string());
    if (RecordedIn(bytes, name)) {
        // Each name once: a file checked again under a recorded name (a new
        // upload under an old name) is only marked anew.
        EmitDebugLine("WRITEDAT : listed already");
        if (accepted) MarkChecked(run.upload.dir + std::string(name));
        return;
    }
    if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";  // a line cut short stays a line of its own
    std::string line(name);
    if (line.size() < kNameColumns) line.resize(kNameColumns, ' ');
    bytes += line + DateText(LocalNow()) + "\r\n";
    if (Dos().get_attributes(DatPath())) Unprotect();
    if (!update->replace(kDatName, bytes, StaleTime())) {
        LogLine("! Error while writing to DAT-File");
        return;
    }
    Protect();
    NoteDatRead(bytes);
    if (accepted) MarkChecked(run.upload.dir + std::string(name));
    EmitDebugLine("WRITEDAT END");
}

void RefreshKnownNames() {
    auto file = Dos().open(DatPath(), OpenMode::ReadOnly);
    if (!file) return;
    const auto size = file->size();
    if (size && *size == g_dat.bytes.size() && g_dat.dir == Checker().run.upload.dir) return;  // unchanged
    std::string bytes;
    (void)ReadRest(*file, bytes);
    file->close();
    // Lines other nodes recorded since the list was read excuse their
    // archives too; a list changed otherwise is read anew.
    std::size_t from = 0;
    if (g_dat.dir == Checker().run.upload.dir && bytes.size() > g_dat.bytes.size() &&
        bytes.compare(0, g_dat.bytes.size(), g_dat.bytes) == 0) {
        from = g_dat.bytes.size();
    } else {
        KnownNames().ClearNames();
    }
    EmitDebugLine("GETDAT : " + Checker().run.upload.dir + " again");
    AddNamesOf(std::string_view(bytes).substr(from));
    NoteDatRead(bytes);
}

void MarkChecked(std::string_view path) {
    if (StoreIdentityMark(path) == MarkStore::NotKept) NoteMarksNotKept();
}

void UPD_DDATE() {
    EmitDebugLine("UPD_DDATE");
    g_area_walk = false;
    if (const auto t = Checker().run.DescListTime) SetDatTime(*t, false);
}

void MarkDatStale() {
    // One unit of the packed time earlier: two seconds, counted as time so
    // that a time of :00 seconds does not become an impossible one.
    if (const auto t = Checker().run.DescListTime) SetDatTime(PackedFromHostTime(HostTimeFromPacked(*t) - 2), true);
}

void BeginAreaWalk() {
    g_area_walk = true;
    RemoveLeftClaims(Checker().run.upload.dir);
}

void EndAreaWalkUnfinished() {
    MarkDatStale();
    g_area_walk = false;
}

void DateDatForRescan() {
    constexpr std::uint32_t kEarliestDosTime = 0x00210000;  // 1 Jan 1980, 00:00:00
    SetDatTime(kEarliestDosTime, true);
}

}  // namespace mrv
