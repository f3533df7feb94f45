#include "checker/run/check_database.h"

#include "checker/screens/checker_screen.h"
#include "checker/run/node_waiting.h"
#include "checker/run/run_state.h"
#include "common/debug_hook.h"
#include "common/files/line_file.h"
#include "common/log/append_file.h"
#include "common/log/log_file.h"
#include "common/log_text.h"
#include "base/string_helpers.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"
#include "platform/host_clock.h"
#include "platform/identity_mark.h"

namespace mrv {

namespace {

constexpr std::size_t kNameColumns = 15;
constexpr std::size_t kMaxName = 12;

std::string DatPath() { return Checker().run.ArcDir + "MV-UAC.DAT"; }
std::string Key(std::string_view name) { return UpperCase(name.substr(0, kMaxName)); }

// While the checker reads or writes the file it carries the plain archive
// attribute; afterwards the configured one again.
void Unprotect() { (void)Dos().set_attributes(DatPath(), attr::kArchive); }
void Protect() { (void)Dos().set_attributes(DatPath(), Checker().config.cfg.DatAttr & 0x27); }

void SetDatTime(std::uint32_t packed, bool with_retry) {
    if (!Dos().get_attributes(DatPath())) return;  // a missing file stays missing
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
    LogLine("! No extended attributes in " + Checker().run.ArcDir +
            ": archives named in MV-UAC.DAT are taken as checked by their names alone");
}

// An archive whose name MV-UAC.DAT lists but that is checked again (it is
// not the file checked under that name): recording it once more would only
// repeat the line, so WRITEDAT then just marks it.
std::string g_listed_again;

// True when the current archive's name is known and the file is the one
// that was checked under it.
bool TakeCurrent() {
    const RunState& run = Checker().run;
    Screen().ShowDiskLabel(run.ArcName, run.ArcExt);
    g_listed_again.clear();
    if (!KnownNames().TakeName(run.ArcName + run.ArcExt)) return false;
    const std::string path = run.ArcDir + run.ArcName + run.ArcExt;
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
    g_listed_again = UpperCase(path);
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

void GETDAT() {
    const std::string semaphore = Checker().run.ArcDir + "MRVDO.DIR";
    WaitSemaphore(semaphore);
    EmitDebugLine("GETDAT : " + Checker().run.ArcDir);
    KnownNames().ClearNames();
    const bool exists = Dos().get_attributes(DatPath()).ok();
    if (exists) Unprotect();
    auto file = LineFile::OpenForRead(DatPath());
    if (file) {
        while (!file->eof()) {
            auto line = file->ReadLine();
            if (!line) break;
            const std::string name = line->substr(0, line->find(' '));
            if (!name.empty()) KnownNames().AddName(name);
        }
        file->close();
        Protect();
    } else if (file.error() == DosError::AccessDenied) {
        LogText("! File Access denied while reading DATfile");
    }
    ReleaseSemaphore(semaphore);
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
    if (run.SkipDatOnce) {
        run.SkipDatOnce = false;
        return;
    }
    EmitDebugLine("WRITEDAT : " + run.ArcDir + std::string(name));
    const bool listed = !g_listed_again.empty() && g_listed_again == UpperCase(run.ArcDir + std::string(name));
    g_listed_again.clear();
    if (listed) {
        EmitDebugLine("WRITEDAT : listed already");
        if (!run.BadFlag && !run.VirusFlag) MarkChecked(run.ArcDir + std::string(name));
        return;
    }
    if (Dos().get_attributes(DatPath())) Unprotect();
    std::string line(name);
    if (line.size() < kNameColumns) line.resize(kNameColumns, ' ');
    line += DateText(LocalNow()) + "\r\n";
    if (AppendToFile(DatPath(), line) != 0) {
        LogLine("! Error while writing to DAT-File");
        return;
    }
    Protect();
    // Only an accepted archive is still the file under that name: a bad or
    // infected one has been renamed or moved, and whatever holds the name
    // now was not checked.
    if (!run.BadFlag && !run.VirusFlag) MarkChecked(run.ArcDir + std::string(name));
    EmitDebugLine("WRITEDAT END");
}

void MarkChecked(std::string_view path) {
    if (StoreIdentityMark(path) == MarkStore::NotKept) NoteMarksNotKept();
}

void UPD_DDATE() {
    EmitDebugLine("UPD_DDATE");
    if (const auto t = Checker().run.DescListTime) SetDatTime(*t, false);
}

void MarkDatStale() {
    // One unit of the packed time earlier: two seconds, counted as time so
    // that a time of :00 seconds does not become an impossible one.
    if (const auto t = Checker().run.DescListTime) SetDatTime(PackedFromHostTime(HostTimeFromPacked(*t) - 2), true);
}

}  // namespace mrv
