/*
 * Reads and rewrites entries of a WME area list held as raw bytes in fixed records numbered from
 * 1. An entry is a record with a file name followed by records with an empty name that continue
 * its description. ReadWmeEntry and RewriteWmeEntry both walk past these continuation records to
 * learn where the next entry starts. FindWmeEntry tries a remembered record number before
 * searching from the start. A partial record at the end never counts as a record.
 */
#include "checker/bases/wme_records.h"

#include <algorithm>

#include "base/blank_trim.h"
#include "base/c_string_field.h"
#include "base/string_helpers.h"

namespace mrv {

namespace {

constexpr std::size_t kRec = WmeListRecord::kSize;

// Integer division leaves out a torn tail: 250 bytes give 2 records of 102.
std::size_t RecordCount(std::span<const std::uint8_t> list) { return list.size() / kRec; }

std::span<const std::uint8_t> RecordAt(std::span<const std::uint8_t> list, std::int32_t rec_no) {
    // Callers keep rec_no within 1..RecordCount, so the subspan stays inside the list; record 3
    // starts at byte 204.
    return list.subspan(static_cast<std::size_t>(rec_no - 1) * kRec, kRec);
}

std::string NameOf(std::span<const std::uint8_t> record) {
    return std::string(CStringField(record, WmeListRecord::Offset::FileName));
}

std::string LineOf(std::span<const std::uint8_t> record) {
    return std::string(CStringField(record, WmeListRecord::Offset::Description).substr(0, kWmeLineWidth));
}

}  // namespace

WmeEntry ReadWmeEntry(std::span<const std::uint8_t> list, std::int32_t pos) {
    WmeEntry entry;
    // Clamped so that the count fits the signed record numbers compared against it.
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(RecordCount(list), INT32_MAX));
    if (pos < 1 || pos > count) return entry;  // next stays 0
    const auto record = RecordAt(list, pos);
    entry.file_name = NameOf(record);
    // A directory part is dropped: the file lies in the area's directory.
    std::string_view base = entry.file_name;
    if (const auto sep = base.find_last_of("\\/:"); sep != std::string_view::npos) base.remove_prefix(sep + 1);
    const auto dot = base.find('.');
    // The base name is cut at the first dot and the extension keeps its dot plus up to three
    // characters: "readme.text" gives "README" and ".TEX".
    entry.name = UpperCase(base.substr(0, std::min<std::size_t>(dot, 8)));
    if (dot != std::string_view::npos) entry.ext = UpperCase(base.substr(dot, 4));
    entry.desc[0] = LineOf(record);
    std::size_t line = 1;
    if (entry.desc[0] == entry.name + entry.ext) {
        entry.desc[0].clear();
        line = 0;
    }
    std::int32_t next = pos + 1;
    for (; next <= count; ++next) {
        const auto more = RecordAt(list, next);
        if (!NameOf(more).empty()) break;
        ++line;
        // desc[line - 1] with line below kWmeMaxLines stores at most 19 lines; further
        // continuation records are still walked, so next stays right.
        if (line < kWmeMaxLines) entry.desc[line - 1] = TrimLeft(LineOf(more));
    }
    entry.next = next;
    return entry;
}

std::string WmeRecordName(std::span<const std::uint8_t> list, std::int32_t rec_no) {
    if (rec_no < 1 || static_cast<std::size_t>(rec_no) > RecordCount(list)) return {};
    return NameOf(RecordAt(list, rec_no));
}

std::int32_t FindWmeEntry(std::span<const std::uint8_t> list, std::string_view file_name, std::int32_t rec_no) {
    if (file_name.empty()) return 0;
    // The remembered record is checked first, so a list that was not rewritten needs no search.
    if (WmeRecordName(list, rec_no) == file_name) return rec_no;
    const auto records = static_cast<std::int32_t>(RecordCount(list));
    for (std::int32_t r = 1; r <= records; ++r) {
        if (WmeRecordName(list, r) == file_name) return r;
    }
    return 0;
}

void UpdateWmeRecord(std::span<std::uint8_t> record, std::string_view file_name,
                     const std::optional<std::string>& desc) {
    PutCStringField(record, WmeListRecord::Offset::FileName, WmeListRecord::kNameWidth, file_name);
    if (desc) PutCStringField(record, WmeListRecord::Offset::Description, WmeListRecord::kDescWidth, *desc);
}

WmeRewrite RewriteWmeEntry(std::span<const std::uint8_t> list, std::int32_t rec_no, std::string_view file_name,
                           const std::vector<std::string>& lines) {
    WmeRewrite out;
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(RecordCount(list), INT32_MAX));
    if (rec_no < 1 || rec_no > count) {
        out.list.assign(list.begin(), list.end());
        return out;
    }
    const std::size_t before = static_cast<std::size_t>(rec_no - 1) * kRec;
    out.list.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(before));
    std::array<std::uint8_t, kRec> record{};
    const auto entry = RecordAt(list, rec_no);
    std::copy(entry.begin(), entry.end(), record.begin());
    // Empty lines leave the stored first line as it was.
    UpdateWmeRecord(record, file_name, lines.empty() ? std::nullopt : std::optional<std::string>(lines[0]));
    out.list.insert(out.list.end(), record.begin(), record.end());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Each continuation record starts as a copy of the record before it, and only the first
        // name byte is set to NUL, so the bytes behind both NULs carry over.
        record[WmeListRecord::Offset::FileName] = 0;
        PutCStringField(record, WmeListRecord::Offset::Description, WmeListRecord::kDescWidth, lines[i]);
        out.list.insert(out.list.end(), record.begin(), record.end());
    }
    out.next = rec_no + static_cast<std::int32_t>(std::max<std::size_t>(lines.size(), 1));
    // rest passes over the old continuation records, which the new lines replace.
    std::int32_t rest = rec_no + 1;
    while (rest <= count && NameOf(RecordAt(list, rest)).empty()) ++rest;
    // Everything from the next entry on, and a torn tail as it was.
    const std::size_t from = static_cast<std::size_t>(rest - 1) * kRec;
    // When rest is past count, from still points at a torn tail if there is one, and that tail is
    // kept.
    if (from < list.size()) out.list.insert(out.list.end(), list.begin() + static_cast<std::ptrdiff_t>(from), list.end());
    return out;
}

}  // namespace mrv
