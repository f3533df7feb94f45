/*
 * Binary layouts of the Ezycom records, plus helpers for FILEPATH numbering, list file names and
 * FFIDX keys. Each record type's field functor names every field, filler arrays included, at its
 * offset. The same functor drives both DecodeRecord and EncodeRecord, so decoding and encoding use
 * one layout and bytes without a name are written back unchanged. The free functions work on raw
 * record bytes, splitting spans into whole records and ignoring any trailing part.
 */
#include "checker/bases/ezy_records.h"

#include <algorithm>

#include "base/record_io.h"

namespace mrv {

namespace {

// Templated on both Io and Record, so the one field list serves decoding into a record and
// encoding from a const one.
struct ConfigEzyFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = ConfigEzyRecord::Offset;
        io.field(O::Before, r.before);
        io.field(O::BaseDir, r.BaseDir);
        io.field(O::Between, r.between);
        io.field(O::IndexDir, r.IndexDir);
        io.field(O::Rest, r.rest);
    }
};

struct FilePathEzyFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = FilePathEzyRecord::Offset;
        io.field(O::Path, r.Path);
        io.field(O::Flags, r.Flags);
    }
};

struct EzyListFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = EzyListRecord::Offset;
        io.field(O::FileName, r.FileName);
        io.field(O::Description, r.Description);
        io.field(O::Size, r.Size);
        io.field(O::Between, r.between);
        io.field(O::Flags, r.Flags);
        io.field(O::Rest, r.rest);
    }
};

struct FfidxFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = FfidxRecord::Offset;
        io.field(O::Key, r.Key);
        io.field(O::Area, r.Area);
        io.field(O::Status, r.Status);
    }
};

// Trailing blanks and NUL bytes are dropped; text made only of them gives an empty view.
std::string_view WithoutFill(std::string_view text) {
    const auto end = text.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

std::optional<ConfigEzyRecord> ConfigEzyRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<ConfigEzyRecord>(bytes, ConfigEzyFields{});
}
std::array<std::uint8_t, ConfigEzyRecord::kSize> ConfigEzyRecord::Encode() const {
    return EncodeRecord(*this, ConfigEzyFields{});
}
std::optional<FilePathEzyRecord> FilePathEzyRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<FilePathEzyRecord>(bytes, FilePathEzyFields{});
}
std::array<std::uint8_t, FilePathEzyRecord::kSize> FilePathEzyRecord::Encode() const {
    return EncodeRecord(*this, FilePathEzyFields{});
}
std::optional<EzyListRecord> EzyListRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<EzyListRecord>(bytes, EzyListFields{});
}
std::array<std::uint8_t, EzyListRecord::kSize> EzyListRecord::Encode() const {
    return EncodeRecord(*this, EzyListFields{});
}
std::optional<FfidxRecord> FfidxRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<FfidxRecord>(bytes, FfidxFields{});
}
std::array<std::uint8_t, FfidxRecord::kSize> FfidxRecord::Encode() const {
    return EncodeRecord(*this, FfidxFields{});
}

std::optional<std::string> EzyPathTable::path(std::size_t number) const {
    // Numbers start at 1: 0 or one past the table gives nullopt, and so does an empty slot.
    if (number == 0 || number > paths.size()) return std::nullopt;
    return paths[number - 1];
}

EzyPathTable ParseEzyPathTable(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t size = FilePathEzyRecord::kSize;
    EzyPathTable table;
    const std::size_t whole = bytes.size() / size;
    // The torn record is numbered from 1: 200 bytes hold 2 whole 79-byte records, so record 3 is
    // torn.
    if (bytes.size() % size != 0) table.torn_record = whole + 1;
    table.paths.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i) {
        const auto record = FilePathEzyRecord::Decode(bytes.subspan(i * size, size));
        // Records that cannot be decoded, are empty or are flagged unused still take a slot, so
        // the numbering of the records after them stays right.
        if (!record || record->Path.empty() || (record->Flags & FilePathEzyRecord::kUnused)) {
            table.paths.emplace_back();
        } else {
            table.paths.emplace_back(std::string(record->Path.view().substr(0, FilePathEzyRecord::kMaxPath)));
        }
    }
    return table;
}

EzyFileName SplitEzyFileName(std::string_view file_name) {
    const auto dot = file_name.find('.');
    EzyFileName out;
    // min() also covers a name without a dot: "README.TXT" gives "README" and ".TXT", while
    // "LONGFILENAME" gives "LONGFILE" and no extension.
    out.name = std::string(file_name.substr(0, std::min<std::size_t>(dot, 8)));
    if (dot != std::string_view::npos) out.ext = std::string(file_name.substr(dot, 4));
    return out;
}

std::string EzyListName(unsigned area) {
    std::string number = std::to_string(area);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    // Area 5 gives "AREA1\FILE005.BBS", 100 gives "AREA1\FILE100.BBS" and 101 gives
    // "AREA2\FILE101.BBS"; area 0 gives "AREA0\FILE000.BBS".
    return "AREA" + std::to_string((area + 99) / 100) + "\\FILE" + number + ".BBS";
}

std::string FfidxKey(std::string_view name, std::string_view ext) {
    // "FOO" with ".ZIP" gives "FOO     .ZIP". The base name is cut to 8 characters and the whole
    // key to 12.
    std::string key(name.substr(0, FfidxRecord::kNameWidth));
    key.resize(FfidxRecord::kNameWidth, ' ');
    key += ext;
    return key.substr(0, 12);
}

bool FfidxKeyMatches(const ShortStr<12>& stored, std::string_view key) {
    return WithoutFill(stored.view()) == WithoutFill(key);
}

std::optional<std::size_t> FindFfidxEntry(std::span<const std::uint8_t> index, std::string_view key) {
    constexpr std::size_t size = FfidxRecord::kSize;
    // A linear scan over whole records only; any trailing part of a record is ignored, and entries
    // whose Status is not 0 are skipped.
    for (std::size_t i = 0; i < index.size() / size; ++i) {
        const auto record = FfidxRecord::Decode(index.subspan(i * size, size));
        if (record && record->Status == 0 && FfidxKeyMatches(record->Key, key)) return i;
    }
    return std::nullopt;
}

void SetFfidxExtension(ShortStr<12>& key, std::string_view ext) {
    // Works on the raw field: byte 0 holds the length and the characters start at byte 1, hence
    // the offsets of 1 + i.
    std::array<std::uint8_t, ShortStr<12>::kFieldSize> raw{};
    std::copy(key.raw().begin(), key.raw().end(), raw.begin());
    // The extension is cut to the 4 characters left behind the 8-character base name.
    ext = ext.substr(0, 12 - FfidxRecord::kNameWidth);
    // A key shorter than the base name is filled up to it with blanks.
    for (std::size_t i = std::min<std::size_t>(key.size(), FfidxRecord::kNameWidth); i < FfidxRecord::kNameWidth; ++i) {
        raw[1 + i] = ' ';
    }
    std::fill(raw.begin() + 1 + FfidxRecord::kNameWidth, raw.end(), 0);
    std::copy(ext.begin(), ext.end(), raw.begin() + 1 + FfidxRecord::kNameWidth);
    // The length counts the full 8-character base name plus the extension, e.g. 12 for ".ZIP".
    raw[0] = static_cast<std::uint8_t>(FfidxRecord::kNameWidth + ext.size());
    key.set_raw(raw);
}

}  // namespace mrv
