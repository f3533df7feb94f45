/*
 * Encodes and decodes the IDX and HDR records and the TXT description texts of a RemoteAccess 2.00
 * area. IdxFields and HdrFields each name every field at its offset once, and the same functor is
 * handed to DecodeRecord and to EncodeRecord, so reading and writing share one layout. FdbPathsOf
 * builds the three file paths. EncodeDescription and DecodeDescription turn lines into text and
 * back, in CR LF or fixed-width form chosen by fill.
 */
#include "checker/bases/ra200_records.h"

#include "base/record_io.h"

namespace mrv {

namespace {

// One field list for both directions; the Io type passed in decides whether a field is read or
// written.
struct IdxFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = FdbIdxRecord::Offset;
        io.field(O::Name, r.Name);
        io.field(O::UploadDate, r.UploadDate);
        io.field(O::KeywordCrcs, r.KeywordCrcs);
        io.field(O::LongDescPtr, r.LongDescPtr);
    }
};

// middle and free_space are byte arrays that carry the header parts not interpreted here.
struct HdrFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = FdbHdrRecord::Offset;
        io.field(O::Name, r.Name);
        io.field(O::Size, r.Size);
        io.field(O::Crc32, r.Crc32);
        io.field(O::Uploader, r.Uploader);
        io.field(O::UploadDate, r.UploadDate);
        io.field(O::FileDate, r.FileDate);
        io.field(O::LastDl, r.LastDl);
        io.field(O::TimesDl, r.TimesDl);
        io.field(O::Attrib, r.Attrib);
        io.field(O::Middle, r.middle);
        io.field(O::LongDescPtr, r.LongDescPtr);
        io.field(O::FreeSpace, r.free_space);
    }
};

// Only blanks are removed, and a line of blanks alone becomes empty.
std::string TrimRight(std::string s) {
    const auto end = s.find_last_not_of(' ');
    s.resize(end == std::string::npos ? 0 : end + 1);
    return s;
}

}  // namespace

std::optional<FdbIdxRecord> FdbIdxRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<FdbIdxRecord>(bytes, IdxFields{});
}
std::array<std::uint8_t, FdbIdxRecord::kSize> FdbIdxRecord::Encode() const { return EncodeRecord(*this, IdxFields{}); }

std::optional<FdbHdrRecord> FdbHdrRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<FdbHdrRecord>(bytes, HdrFields{});
}
std::array<std::uint8_t, FdbHdrRecord::kSize> FdbHdrRecord::Encode() const { return EncodeRecord(*this, HdrFields{}); }

// fdb_dir must end in a backslash: "C:\RA\FDB\" and area 3 give "C:\RA\FDB\IDX\FDB3.IDX".
FdbPaths FdbPathsOf(std::string_view fdb_dir, int area) {
    const std::string dir(fdb_dir);
    const std::string n = std::to_string(area);
    return {dir + "IDX\\FDB" + n + ".IDX", dir + "HDR\\FDB" + n + ".HDR", dir + "TXT\\FDB" + n + ".TXT"};
}

std::string EncodeDescription(const std::vector<std::string>& lines, std::uint8_t fill) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        if (fill == 0) {
            out += "\r\n";
        } else {
            // With fill 40, a line of 25 characters gets 15 blanks and a line of 45 gets one.
            out.append(line.size() < fill ? fill - line.size() : 1, ' ');
        }
    }
    // The NUL marks where the text ends for DecodeDescription.
    out += '\0';
    return out;
}

std::optional<std::vector<std::string>> DecodeDescription(std::span<const std::uint8_t> txt, std::int64_t offset,
                                                          std::uint8_t fill, std::size_t max_lines,
                                                          std::size_t max_width) {
    // A pointer outside the bytes gives nothing, unlike an empty text, which gives no lines.
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= txt.size()) return std::nullopt;
    auto rest = txt.subspan(static_cast<std::size_t>(offset));
    rest = rest.first(std::min(rest.size(), kMaxDescriptionBytes));
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != 0) ++end;
    // The text stops at the first NUL, or at the end of the capped bytes.
    const std::string text(reinterpret_cast<const char*>(rest.data()), end);
    std::vector<std::string> lines;
    // Fill 0 always means line ends, so the fixed-width branch never takes chunks of 0 characters
    // and cannot loop forever.
    const bool line_ends = text.find('\n') != std::string::npos || fill == 0;
    std::size_t pos = 0;
    while (pos < text.size() && lines.size() < max_lines) {
        std::string line;
        if (line_ends) {
            const auto lf = text.find('\n', pos);
            const std::size_t stop = lf == std::string::npos ? text.size() : lf;
            line = text.substr(pos, stop - pos);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The position steps over the LF, and stays at the end when there was none.
            pos = stop == text.size() ? stop : stop + 1;
        } else {
            // Fixed-width text is cut into chunks of fill characters: with fill 40, 95 characters
            // give 40, 40 and 15.
            line = text.substr(pos, fill);
            pos += line.size();
        }
        line = TrimRight(std::move(line));
        if (line.size() > max_width) line.resize(max_width);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace mrv
