#pragma once

// Header-only.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "tests/support/put_bytes.h"

namespace mrv::test {

// A fixed record of a board's own files, made in the test from the layout
// (not through the project's encoders): zero bytes, and at each given offset
// a length byte followed by the text. Offsets past the record, and fields
// that would end past it, are a fault in the test.
inline std::string PascalRecord(std::size_t size,
                                std::initializer_list<std::pair<std::size_t, std::string_view>> fields) {
    std::string record(size, '\0');
    for (const auto& [offset, text] : fields) {
        if (offset + 1 + text.size() > size || text.size() > 255) throw std::logic_error("field beyond the record");
        record[offset] = static_cast<char>(text.size());
        record.replace(offset + 1, text.size(), text);
    }
    return record;
}

// FLSEARCH.BBS (253 bytes: name at 0, download directory at 61) and FILES.RA
// of RemoteAccess 1.11 (126 bytes: name at 0, directory at 32).
inline std::string FlSearchBytes(std::string_view name, std::string_view dir) {
    return PascalRecord(253, {{0, name}, {61, dir}});
}
inline std::string FilesRaBytes(std::string_view name, std::string_view dir) {
    return PascalRecord(126, {{0, name}, {32, dir}});
}

// A fixed record made of zero bytes with NUL-terminated texts at the given
// offsets (the records of WME, a board written in C).
inline std::string CStringRecord(std::size_t size,
                                 std::initializer_list<std::pair<std::size_t, std::string_view>> fields) {
    std::string record(size, '\0');
    for (const auto& [offset, text] : fields) {
        if (offset + text.size() + 1 > size) throw std::logic_error("field beyond the record");
        record.replace(offset, text.size(), text);
    }
    return record;
}

// FILES.EZY of Ezycom 1.02 (54 bytes: name at 0, archiver at 32, download
// path number at 36) and CONSTANT.EZY (512 bytes, area count at 161).
inline std::string FilesEzyBytes(std::string_view name, std::uint8_t archiver, std::uint16_t path_number) {
    std::string record = PascalRecord(54, {{0, name}});
    record[32] = static_cast<char>(archiver);
    record[36] = static_cast<char>(path_number & 0xFF);
    record[37] = static_cast<char>(path_number >> 8);
    return record;
}
inline std::string ConstantEzyBytes(std::uint16_t max_areas) {
    std::string record(512, '\0');
    record[161] = static_cast<char>(max_areas & 0xFF);
    record[162] = static_cast<char>(max_areas >> 8);
    return record;
}

// FILEAREA.BBS of WME 1.00 (429 bytes: name at 0, file directory at 82).
inline std::string FileAreaBbsBytes(std::string_view name, std::string_view dir) {
    return CStringRecord(429, {{0, name}, {82, dir}});
}

// Ezycom 1.02, from its layouts: CONFIG.EZY (6144 bytes: list directory at
// 513, index directory at 1184), FILEPATH.EZY (79 bytes: path at 0, flags
// at 78), a list record (110 bytes: name at 0, description at 13, size at
// 64, flags at 70) and an FFIDX.EZY record (16 bytes: key at 0, area at 13,
// status at 15).
inline std::string ConfigEzy(std::string_view base_dir, std::string_view index_dir) {
    std::string r(6144, '\x01');  // the bytes this program passes over are not zero
    PutPascal(r, 513, base_dir);
    PutPascal(r, 1184, index_dir);
    return r;
}
inline std::string FilePathEzy(std::string_view path, std::uint8_t flags = 0) {
    std::string r = PascalRecord(79, {{0, path}});
    r[78] = static_cast<char>(flags);
    return r;
}
inline std::string EzyFile(std::string_view name, std::string_view desc, std::uint32_t size, std::uint8_t flags) {
    std::string r = PascalRecord(110, {{0, name}, {13, desc}});
    PutU32(r, 64, size);
    r[68] = '\x11';  // download counter and the rest: other programs' bytes
    r[69] = '\x22';
    r[70] = static_cast<char>(flags);
    for (std::size_t i = 71; i < 110; ++i) r[i] = static_cast<char>(i);
    return r;
}
inline std::string Ffidx(std::string_view key, std::uint16_t area, std::uint8_t status = 0) {
    std::string r = PascalRecord(16, {{0, key}});
    PutU16(r, 13, area);
    r[15] = static_cast<char>(status);
    return r;
}

// WME 1.00: FILEAREA.n records of 102 bytes, the file name as a C string at
// 0 (22 bytes), one description line as a C string at 22 (80 bytes).
inline std::string WmeRecord(std::string_view name, std::string_view line) {
    return CStringRecord(102, {{0, name}, {22, line}});
}

// The area file (<configuration>.ARE): a 16-bit count, then four bytes per
// area whose first byte selects it.
inline std::string AreaFileBytes(std::initializer_list<bool> selected) {
    std::string bytes;
    bytes += static_cast<char>(selected.size() & 0xFF);
    bytes += static_cast<char>(selected.size() >> 8);
    for (const bool on : selected) bytes += std::string(1, on ? '\1' : '\0') + std::string(3, '\0');
    return bytes;
}

}  // namespace mrv::test
