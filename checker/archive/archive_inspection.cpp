#include "checker/archive/archive_inspection.h"

#include <algorithm>
#include <set>

#include "base/cp437.h"
#include "checker/archive/archive_ops.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/not_checked.h"
#include "checker/state/upload.h"
#include "common/debug_hook.h"
#include "common/log/log_file.h"
#include "formats/archive_layout.h"
#include "formats/arj_headers.h"
#include "platform/dos_filesystem.h"
#include "platform/mapped_file.h"

namespace mrv {

namespace {

using formats::Member;
using Outcome = ArchiveInspection::Outcome;

constexpr std::size_t kShownName = 60;

// A member's name for the log: CP437 as stored, controls as dots, a
// name too long for a log line cut short.
std::string Shown(std::string_view name) {
    std::string out;
    for (const char c : name.substr(0, kShownName)) out += static_cast<unsigned char>(c) < 0x20 ? '.' : c;
    if (name.size() > kShownName) out += "...(" + std::to_string(name.size()) + " characters)";
    return out;
}

// A path as a member name and a file name compare; with flat only its
// last part.
std::string Comparable(std::string_view name, bool flat) {
    const std::string path = formats::ComparablePath(name);
    return flat ? path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1) : path;
}

// Names that every unpacker here writes as stored: plain ASCII without the
// characters some of them replace. Others are only counted.
bool PlainName(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b < 0x7F && std::string_view(":*?\"<>|").find(c) == std::string_view::npos;
    });
}

// One file of the archive (a volume of a set): its members, and what makes
// it bad or uncheckable.
Outcome InspectBytes(formats::Bytes bytes, formats::Format format, ArchiveInspection& into) {
    const formats::Listing listing = formats::ReadListing(bytes, format);
    if (!listing.ok()) return Outcome::Unread;
    for (const Member& m : listing.members) {
        if (auto problem = formats::ContainmentProblem(m)) {
            into.reason = "member \"" + Shown(m.name) + "\" " + *problem;
            return Outcome::Bad;
        }
    }
    // ZOO keeps deleted members and older versions under their names:
    // neither twin names nor the members a tool writes say anything there.
    into.members_known = format != formats::Format::Zoo;
    if (auto twice = into.members_known ? formats::NamedTwice(listing) : std::nullopt) {
        into.reason = "holds the member \"" + Shown(*twice) + "\" twice";
        return Outcome::Bad;
    }
    if (auto hidden = formats::HiddenArchive(bytes, listing)) {
        into.reason = "holds a second archive (" + std::string(hidden->format) + " at byte " +
                      std::to_string(hidden->offset) + ")";
        return Outcome::Bad;
    }
    if (auto long_name = formats::NameTooLong(listing)) {
        into.reason = "member name too long for the file system: \"" + Shown(*long_name) + "\"";
        return Outcome::NotCheckable;
    }
    if (auto unknown = formats::UnknownMethod(listing, format)) {
        into.reason = "member \"" + Shown(unknown->name) + "\" is packed with method " + unknown->method +
                      ", which no installed tool unpacks";
        return Outcome::NotCheckable;
    }
    into.members.insert(into.members.end(), listing.members.begin(), listing.members.end());
    into.enciphered = into.enciphered || std::any_of(listing.members.begin(), listing.members.end(),
                                                     [](const Member& m) { return m.encrypted; });
    return Outcome::Sound;
}

}  // namespace

ArchiveInspection InspectArchive(std::string_view dos_path, std::string_view format_extension) {
    ArchiveInspection inspection;
    const auto format = formats::FormatOfExtension(format_extension);
    if (!format) return inspection;
    std::vector<std::string> volumes{std::string(dos_path)};
    if (*format == formats::Format::Arj) {
        for (auto& v : FurtherArjVolumes(dos_path, dos_path)) volumes.push_back(std::move(v));
    }
    for (const std::string& volume : volumes) {
        const auto host = Dos().host_path_of(volume);
        const auto file = host ? MappedFile::Open(*host) : std::nullopt;
        if (!file) return ArchiveInspection{};
        const Outcome outcome = InspectBytes(file->bytes(), *format, inspection);
        if (outcome != Outcome::Sound) {
            inspection.outcome = outcome;
            if (outcome == Outcome::Unread) inspection.members.clear();
            return inspection;
        }
    }
    // A member split across volumes stands in the headers of each of them.
    if (volumes.size() > 1) {
        std::set<std::string> seen;
        std::erase_if(inspection.members, [&](const Member& m) { return !seen.insert(m.name).second; });
    }
    inspection.outcome = Outcome::Sound;
    return inspection;
}

std::string MembersLeftOut(const ArchiveInspection& inspection, std::string_view dos_dir, bool flat) {
    if (inspection.outcome != Outcome::Sound || !inspection.members_known) return {};
    const auto host = Dos().host_path_of(dos_dir);
    if (!host) return {};
    std::set<std::string> found;
    for (const std::string& f : RegularFilesBelow(*host)) found.insert(Comparable(Utf8ToCp437(f).value_or(f), flat));
    // Every member that is a file must land as a file of its own: members
    // of one name in several directories, unpacked without directories,
    // land on one file, and only one of them is seen.
    std::size_t files = 0;
    std::string first_missing;
    for (const Member& m : inspection.members) {
        if (m.is_dir) continue;
        const std::string name = Comparable(m.name, flat);
        if (name.empty()) continue;
        ++files;
        if (first_missing.empty() && PlainName(name) && !found.contains(name)) first_missing = m.name;
    }
    if (first_missing.empty() && found.size() >= files) return {};
    const std::size_t missing = found.size() >= files ? 1 : files - found.size();
    std::string reason = "the unpacker left out " + std::to_string(missing) + " of " + std::to_string(files) + " members";
    if (!first_missing.empty()) reason += " (" + Shown(first_missing) + ")";
    return reason;
}

bool AcceptInspection(Upload& upload, const ArchiveInspection& inspection, std::string_view display_path) {
    switch (inspection.outcome) {
        case Outcome::Sound:
        case Outcome::Unread:
            return true;
        case Outcome::Bad:
            EmitDebugLine("INSPECT : " + inspection.reason);
            Screen().SetMessie("Archive is bad!");
            LogLine("......Archive is bad");
            LogLine("    ! " + std::string(display_path) + " " + inspection.reason + ": refused");
            upload.verdict.judge_bad();
            return false;
        case Outcome::NotCheckable:
            MarkNotChecked(inspection.reason);
            return false;
    }
    return true;
}

}  // namespace mrv
