#pragma once

// Header-only. A RemoteAccess 2.00 board written from its record layouts,
// independent of the project's own record code: CONFIG.RA, FILES.RA (168-byte
// records) and an area's file database (FDB<n>.IDX of 41-byte records,
// FDB<n>.HDR of 194-byte records, FDB<n>.TXT of texts).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/board_records.h"

namespace mrv::test::ra200 {

inline std::uint32_t GetU32(std::string_view bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    return v;
}
inline std::int32_t GetI32(std::string_view bytes, std::size_t offset) {
    return static_cast<std::int32_t>(GetU32(bytes, offset));
}
inline std::string GetShortStr(std::string_view bytes, std::size_t offset) {
    return std::string(bytes.substr(offset + 1, static_cast<std::uint8_t>(bytes[offset])));
}

// CONFIG.RA: the file base directory at 3089, archiver i's extension at
// 3663 + 126 * (i - 1).
inline std::string ConfigRa(std::string_view fdb_dir, const std::vector<std::string>& archiver_exts) {
    std::string record = PascalRecord(6331, {{3089, fdb_dir}});
    for (std::size_t i = 0; i < archiver_exts.size(); ++i) {
        const std::size_t at = 3663 + 126 * i;
        record[at] = static_cast<char>(archiver_exts[i].size());
        record.replace(at + 1, archiver_exts[i].size(), archiver_exts[i]);
    }
    return record;
}

// FILES.RA of RemoteAccess 2.00: name at 4, flags at 45 (80h: check
// uploads), directory at 46, archiver number at 110.
inline std::string FilesRa(std::string_view name, std::string_view dir, std::uint8_t flags, std::uint8_t archiver) {
    std::string record = PascalRecord(168, {{4, name}, {46, dir}});
    record[45] = static_cast<char>(flags);
    record[110] = static_cast<char>(archiver);
    return record;
}

struct Idx {
    std::string name;
    std::uint32_t date = 0;
    std::int32_t desc = -1;
};
inline std::string IdxRecord(const Idx& r) {
    std::string record = PascalRecord(41, {{0, r.name}});
    PutU32(record, 13, r.date);
    PutU32(record, 37, static_cast<std::uint32_t>(r.desc));
    return record;
}
inline Idx ReadIdx(std::string_view bytes, std::size_t k) {
    const std::string_view r = bytes.substr(k * 41, 41);
    return {GetShortStr(r, 0), GetU32(r, 13), GetI32(r, 37)};
}

struct Hdr {
    std::string name;
    std::uint32_t size = 0;
    std::uint32_t crc = 0;
    std::string uploader;
    std::uint32_t upload_date = 0, file_date = 0, last_dl = 0;
    std::uint8_t attrib = 0;
    std::int32_t desc = -1;
};
inline std::string HdrRecord(const Hdr& r) {
    std::string record = PascalRecord(194, {{0, r.name}, {21, r.uploader}});
    PutU32(record, 13, r.size);
    PutU32(record, 17, r.crc);
    PutU32(record, 57, r.upload_date);
    PutU32(record, 61, r.file_date);
    PutU32(record, 65, r.last_dl);
    record[71] = static_cast<char>(r.attrib);
    PutU32(record, 170, static_cast<std::uint32_t>(r.desc));
    return record;
}
inline Hdr ReadHdr(std::string_view bytes, std::size_t k) {
    const std::string_view r = bytes.substr(k * 194, 194);
    Hdr h;
    h.name = GetShortStr(r, 0);
    h.size = GetU32(r, 13);
    h.crc = GetU32(r, 17);
    h.uploader = GetShortStr(r, 21);
    h.upload_date = GetU32(r, 57);
    h.file_date = GetU32(r, 61);
    h.last_dl = GetU32(r, 65);
    h.attrib = static_cast<std::uint8_t>(r[71]);
    h.desc = GetI32(r, 170);
    return h;
}

}  // namespace mrv::test::ra200
