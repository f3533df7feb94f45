#include "checker/bases/files_bbs.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/string_helpers.h"
#include "base/text_lines.h"
#include "checker/bases/continuation_lines.h"
#include "checker/bases/upd_last_file_desc.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/list_update.h"
#include "checker/services/node_waiting.h"
#include "checker/services/not_checked.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/files/read_rest.h"
#include "common/log/log_file.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr std::size_t kNameColumns = 13;

// A list is read in whole lines: every line the checker does not mean to
// change goes back byte for byte (its line end as it was, a line longer
// than a DOS reader takes kept whole), and no tail of a long line is ever
// taken for an entry of its own.
using ListLine = TextLine;

std::string Blanks(std::size_t used) { return std::string(used < kNameColumns ? kNameColumns - used : 0, ' '); }

struct Entry {
    std::string counter;   // "[12] ", or empty
    std::string old_text;  // the old description, without the counter
    std::string padding;
};

// The download counter and the old text of a matched line.
Entry ReadEntry(const std::string& line, const std::string& key) {
    const ConfigState& config = Checker().config;
    Entry e;
    const char open = static_cast<char>(config.cfg.DlCounterStart);
    const char close = static_cast<char>(config.cfg.DlCounterEnd);
    const std::size_t name_end = line.find(' ');
    const std::size_t start = line.find(open);
    const std::size_t end = line.find(close);
    std::size_t counter_from = std::string::npos, counter_to = std::string::npos;
    if (open != ' ' && close != ' ' && start != std::string::npos && end != std::string::npos && start < end &&
        name_end != std::string::npos && start > name_end) {
        const std::string number = line.substr(start + 1, end - start - 1);
        EmitDebugLine("DLCstr : " + number);
        if (IsNumber(number)) {
            e.counter = std::string(1, open) + number + std::string(1, close) + " ";
            counter_from = start;
            counter_to = end + 1;
        }
    }
    if (name_end != std::string::npos && name_end > 0) {
        std::string rest = line;
        // The counter is carried in front of the description, once.
        if (counter_from != std::string::npos) rest.erase(counter_from, counter_to - counter_from);
        rest.erase(0, name_end);
        const auto text = rest.find_first_not_of(' ');
        e.old_text = text == std::string::npos ? std::string() : rest.substr(text);
        e.padding = Blanks(key.size());
    } else {
        e.padding = Blanks(line.size());
    }
    return e;
}

// Pre: key is upper case.
bool StartsWithKey(std::string_view line, std::string_view key) {
    if (line.size() < key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != key[i]) return false;
    }
    return true;
}

int FindEntry(const std::vector<ListLine>& lines, const std::string& key) {
    const bool debug = DebugLinesWanted();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (debug) EmitDebugLine(key + " = " + UpperCase(std::string(lines[i].text)) + " ?");
        if (StartsWithKey(lines[i].text, key)) return static_cast<int>(i);
    }
    return -1;
}

// A list that ends in a line without line end gets one before a line is
// added behind it.
void EndLastLine(std::string& bytes) {
    if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
}

// Puts new bytes in the place of the list; the old list stands when that
// cannot be done (a reader kept it open past the wait, say), and the upload
// is then not checked as far as its entry goes.
bool ReplaceList(ListUpdate& update, const std::string& list_name, const std::string& bytes) {
    if (update.replace(list_name, bytes)) return true;
    Screen().SetMessie("Error while renaming tempfile to " + list_name);
    LogLine("! ==Error while renaming tempfile to " + list_name + "==");
    MarkNotChecked(update.dir() + list_name + " could not be updated");
    return false;
}

bool NotLocked(const Upload& upload) {
    MarkNotChecked("the lists of " + upload.dir + " could not be locked");
    return false;
}

void LogConvertedTo(const Upload& upload, const std::string& cvt_ext) {
    const std::string& name = upload.name;
    const std::size_t dots = name.size() < 53 ? 53 - name.size() : 0;
    LogLine("    \x10 Converted to : " + std::string(dots, '.') + name + "." + cvt_ext);
}

}  // namespace

bool ConversionChangesName(const Upload& upload) {
    const ConfigState& config = Checker().config;
    const std::string cvt_ext = config.CvtPack.Extension.str();
    bool repack_allowed = true;
    if (upload.av_secured) {
        const int row = FindPacker(config.packers, upload.old_ext);
        repack_allowed = row != 0 && config.packers.rows[static_cast<std::size_t>(row)].Repack != 0;
    }
    // Only an archive that now stands converted under its new name changes
    // its extension in the list: a conversion that failed or was refused
    // leaves the entry naming the upload as it is.
    return upload.converted_archive && !cvt_ext.empty() && upload.ext != ".GIF" && upload.ext != ".PCX" &&
           upload.ext != ".MOD" && "." + cvt_ext != upload.old_ext && repack_allowed;
}

namespace {

// What the upload's entry becomes.
struct EntryChange {
    std::string key;       // the name as uploaded, upper case: how the entry is found
    std::string new_ext;   // the extension the entry is to carry
    std::string new_name;  // name and new extension
    std::string diz_file;  // the work file with the description found for the upload
    bool ext_chg = false;  // the conversion changed the extension
    bool is_diz = false;   // the work file is there
    bool picture = false;  // a GIF or PCX, whose description goes in front of the old one
};

// The list to read first.
struct ListChoice {
    std::string name;
    bool is_private = false;
    std::optional<bool> finished;  // set when no list is to be changed: the answer of the whole update
};

// A list read under the directory's lock, with the line of the entry.
struct HeldList {
    std::string name;
    std::string bytes;
    std::vector<ListLine> lines;
    int match = -1;  // the entry's line, -1 when it is not listed
};

// FILES.BBS when it can be opened; the private list when FILES.BBS is not
// there. A FILES.BBS that is there but may not be read leaves the upload
// not checked; without either list there is nothing to update.
ListChoice ChooseList(const std::string& dir) {
    const ConfigState& config = Checker().config;
    const std::string files_bbs = config.cfg.FilesBbsName.str();
    const std::string private_list = config.cfg.PFilesBbsName.str();
    auto opened = OpenWithRetry(dir + files_bbs, OpenMode::ReadOnly);
    if (opened) {
        opened->close();
        return {files_bbs, false, std::nullopt};
    }
    if (opened.error() == DosError::AccessDenied) {
        LogLine("! ==Unable to open " + dir + files_bbs + " for reading==");
        MarkNotChecked(dir + files_bbs + " could not be read");
        return {{}, false, false};
    }
    if (opened.error() != DosError::FileNotFound || private_list.empty()) return {{}, false, true};
    EmitDebugLine(dir + private_list + " updaten");
    return {private_list, true, std::nullopt};
}

// Reads the chosen list and finds the entry; an entry not in FILES.BBS is
// looked for in the private list.
HeldList ReadEntryList(ListUpdate& update, const std::string& dir, const ListChoice& choice, const std::string& key) {
    const std::string private_list = Checker().config.cfg.PFilesBbsName.str();
    HeldList list{choice.name, update.read(choice.name).value_or(std::string()), {}, -1};
    list.lines = WholeLines(list.bytes);
    list.match = FindEntry(list.lines, key);
    if (list.match < 0 && !private_list.empty() && !choice.is_private) {
        EmitDebugLine(dir + private_list + " updaten");
        list.name = private_list;
        list.bytes = update.read(list.name).value_or(std::string());
        list.lines = WholeLines(list.bytes);
        list.match = FindEntry(list.lines, key);
    }
    return list;
}

// Without a new description: an unlisted upload is added with the dummy
// description to the private list (FILES.BBS when there is none); a listed
// one only has its extension changed, in place when the new one is as long.
// Nothing when the entry's line has to be written anew (an extension of
// another length).
std::optional<bool> KeepDescription(ListUpdate& update, const Upload& upload, HeldList& list, const EntryChange& change) {
    const ConfigState& config = Checker().config;
    if (list.match < 0) {
        EmitDebugLine("NotGlobal/NotTheSame, OldExt = " + upload.old_ext);
        const std::string private_list = config.cfg.PFilesBbsName.str();
        const std::string target = private_list.empty() ? config.cfg.FilesBbsName.str() : private_list;
        std::string listed = target == list.name ? list.bytes : update.read(target).value_or(std::string());
        EndLastLine(listed);
        listed += DosListLine(change.new_name + Blanks((upload.name + upload.ext).size()) +
                              config.cfg.DummyDescription.str()) +
                  "\r\n";
        return ReplaceList(update, target, listed);
    }
    EmitDebugLine("NotGlobal/TheSame, OldExt = " + upload.old_ext);
    if (!change.ext_chg) return true;  // the extension over itself: nothing changes
    const std::size_t at = list.lines[static_cast<std::size_t>(list.match)].offset + upload.name.size();
    if (change.new_ext.size() == upload.old_ext.size()) {
        // The extension written over the old one: only those bytes change.
        list.bytes.replace(at, change.new_ext.size(), change.new_ext);
        return ReplaceList(update, list.name, list.bytes);
    }
    // Extensions of different length: the line is written anew with
    // its old description, so that no byte is left over or overwritten.
    return std::nullopt;
}

// The list with the entry written anew: the lines before it as they were,
// the entry with its new description (the work file's lines, the picture
// description, the old text or the dummy), then the rest of the list
// without the old description's continuation lines.
bool WriteEntryAnew(ListUpdate& update, Upload& upload, const HeldList& list, const EntryChange& change) {
    const ConfigState& config = Checker().config;
    const std::vector<ListLine>& lines = list.lines;
    const int match = list.match;
    std::string out;
    out.reserve(list.bytes.size() + 1024);
    const std::size_t copied = match < 0 ? lines.size() : static_cast<std::size_t>(match);
    for (std::size_t i = 0; i < copied; ++i) out += lines[i].raw;
    // A new entry behind a last line without line end starts a line of its own.
    EndLastLine(out);
    Entry entry;
    if (match >= 0) {
        entry = ReadEntry(std::string(lines[static_cast<std::size_t>(match)].text), change.key);
    } else {
        entry.padding = Blanks((upload.name + upload.ext).size());
    }
    bool entry_written = false;
    const char marker = static_cast<char>(config.cfg.LongDescChar);
    if (change.is_diz) {
        EmitDebugLine("IsDiz/TheSame, OldExt = " + upload.old_ext);
        // The new lines in the style of the entry's own: its marker, or
        // blanks to the same column.
        const std::size_t next = static_cast<std::size_t>(match) + 1;
        const std::string prefix =
            ContinuationPrefix(match >= 0 && next < lines.size() ? lines[next].text : std::string_view(), marker);
        if (auto diz = LineFile::OpenForRead(change.diz_file)) {
            (void)diz->ReadLine();  // the header line
            while (!diz->eof()) {
                const std::string line = diz->ReadLine().value_or("");
                if (!entry_written) {
                    out += DosListLine(change.new_name + entry.padding + entry.counter + line) + "\r\n";
                    entry_written = true;
                } else if (!line.empty() && line != config.cfg.DizTag.view()) {
                    out += DosListLine(prefix + line) + "\r\n";
                }
            }
        }
        (void)Dos().remove_file(change.diz_file);
    }
    if (!entry_written) {
        if (match >= 0) {
            EmitDebugLine("NoDiz/TheSame, OldExt = " + upload.old_ext);
            std::string text = upload.pic_desc;
            // Without a new description (a description file with its header
            // only, or an extension of another length) the old text stays.
            if (text.empty()) {
                text = entry.old_text;
            } else if (change.picture) {
                text += " " + entry.old_text;
            }
            out += DosListLine(change.new_name + entry.padding + entry.counter + text) + "\r\n";
        } else {
            EmitDebugLine("NoDiz/NotTheSame, OldExt = " + upload.old_ext);
            const std::string text = upload.pic_desc.empty() ? config.cfg.DummyDescription.str() : upload.pic_desc;
            const std::size_t used = (upload.name + upload.old_ext).size();
            upload.pic_desc = std::string(used < 14 ? 14 - used : 0, ' ') + text;
            out += DosListLine(change.new_name + upload.pic_desc) + "\r\n";
        }
    }
    if (match >= 0) {
        bool skipping = change.is_diz;
        const bool debug = DebugLinesWanted();
        for (std::size_t i = static_cast<std::size_t>(match) + 1; i < lines.size(); ++i) {
            if (debug) EmitDebugLine("Rest abtippen, OldExt = " + upload.old_ext);
            // The old description's lines go with it, marked or indented.
            if (skipping && IsContinuationLine(lines[i].text, marker)) continue;
            skipping = false;
            out += lines[i].raw;
        }
    }
    return ReplaceList(update, list.name, out);
}

}  // namespace

bool CHANGE_FBBS1(Upload& upload) {
    const ConfigState& config = Checker().config;
    const RunState& run = Checker().run;
    EmitDebugLine("CHANGE_FBBS1 ??");
    EmitDebugLine("BaseMode: " + std::to_string(config.cfg.BaseMode));
    if (IsBase(16) || IsBase(32) || !(config.cfg.BaseFlags & base_flag::UpdateBase)) return true;
    // The RA 2.00 file database comes with its own work; its FILES.BBS is
    // renewed only when so configured.
    const std::string cvt_ext = config.CvtPack.Extension.str();
    EntryChange change;
    change.ext_chg = ConversionChangesName(upload);
    if (config.cfg.BaseMode == base_mode::Ra200) {
        // The file database first; an entry it could not take keeps the
        // upload as it is.
        if (!UpdLastFileDesc(upload)) return false;
        if (!config.cfg.RenewFilesBbsRa2) {
            if (change.ext_chg) LogConvertedTo(upload, cvt_ext);
            return true;
        }
    }
    EmitDebugLine("CHANGE_FBBS1 " + upload.old_ext + " " + upload.ext + " ." + cvt_ext);
    Screen().SetAction(action::kFileBase);

    change.diz_file = config.HomeDir + "MRVDIZ." + run.NodeSuffix;
    change.is_diz = FileExists(change.diz_file);
    change.picture = upload.ext == ".GIF" || upload.ext == ".PCX";
    const bool new_desc = change.is_diz || !upload.pic_desc.empty();
    change.key = UpperCase(upload.name + upload.old_ext);
    change.new_ext = change.ext_chg ? "." + cvt_ext : upload.old_ext;
    change.new_name = upload.name + change.new_ext;
    EmitDebugLine(change.ext_chg ? "ExtChg : TRUE" : "ExtChg : FALSE");
    EmitDebugLine(change.is_diz ? "IsDiz  : TRUE" : "IsDiz  : FALSE");
    if (change.ext_chg) LogConvertedTo(upload, cvt_ext);
    if ((config.cfg.EftDoor & 1) && run.RunMode == OneFile) return true;

    const ListChoice choice = ChooseList(upload.dir);
    if (choice.finished) return *choice.finished;
    Screen().SetAction(action::kFileBase);
    // From the read to the new list in place, no other node changes a list
    // of this directory.
    auto update = ListUpdate::Begin(upload.dir);
    if (!update) return NotLocked(upload);
    HeldList list = ReadEntryList(*update, upload.dir, choice, change.key);
    if (!new_desc) {
        if (const auto kept = KeepDescription(*update, upload, list, change)) return *kept;
    }
    return WriteEntryAnew(*update, upload, list, change);
}

void SAVE_FBBS() {
    EmitDebugLine("SAVE_FBBS");
    const ConfigState& config = Checker().config;
    if (!(config.cfg.BaseFlags & base_flag::BackupFilesBbs) || config.cfg.CvtPackIndex == 0 ||
        !(config.cfg.BaseFlags & base_flag::UpdateBase)) {
        return;
    }
    BackupDescriptionList();
}

void BackupDescriptionList() {
    const RunState& run = Checker().run;
    const std::string list = Checker().config.cfg.FilesBbsName.str();
    auto update = ListUpdate::Begin(run.upload.dir);
    if (!update) return;
    auto bytes = update->read(list);
    if (!bytes) return;  // nothing to keep
    // Written whole beside and renamed: a backup is never half a list.
    if (!update->replace("FILES.BAK", *bytes)) LogLine("! Could not write " + run.upload.dir + "FILES.BAK");
}

bool IsListed(std::string_view name) {
    const ConfigState& config = Checker().config;
    const std::string key = UpperCase(name) + " ";
    const std::array<std::string, 2> lists{config.cfg.FilesBbsName.str(), config.cfg.PFilesBbsName.str()};
    for (const std::string& list : lists) {
        if (list.empty()) continue;
        auto file = Dos().open(Checker().run.upload.dir + list, OpenMode::ReadOnly);
        if (!file) continue;
        std::string bytes;
        (void)ReadRest(*file, bytes);
        for (const ListLine& line : WholeLines(bytes)) {
            if (StartsWithKey(std::string(line.text) + " ", key)) return true;
        }
    }
    return false;
}

}  // namespace mrv
