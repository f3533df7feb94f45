#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/short_str.h"

namespace mrv {

// One field list serves both directions of a fixed-layout record: a record's
// `Fields(io, record)` names each field with its offset, and these adapters
// read or write it. Each field call checks that the fields follow each other
// without a gap, so an offset table and a field list cannot drift apart.
class RecordDecoder {
public:
    explicit RecordDecoder(ByteReader& r) : r_(r) {}
    void field(std::size_t offset, std::uint8_t& v) { at(offset); v = r_.u8(); }
    void field(std::size_t offset, std::uint16_t& v) { at(offset); v = r_.u16(); }
    void field(std::size_t offset, std::uint32_t& v) { at(offset); v = r_.u32(); }
    void field(std::size_t offset, std::int32_t& v) { at(offset); v = r_.i32(); }
    template <std::size_t N>
    void field(std::size_t offset, ShortStr<N>& v) { at(offset); v = r_.short_str<N>(); }
    template <std::size_t N>
    void field(std::size_t offset, std::array<std::uint8_t, N>& v) { at(offset); r_.bytes(v); }
    bool ok() const { return r_.ok(); }

private:
    void at([[maybe_unused]] std::size_t offset) const { assert(!r_.ok() || r_.position() == offset); }
    ByteReader& r_;
};

class RecordEncoder {
public:
    explicit RecordEncoder(ByteWriter& w) : w_(w) {}
    void field(std::size_t offset, std::uint8_t v) { at(offset); w_.u8(v); }
    void field(std::size_t offset, std::uint16_t v) { at(offset); w_.u16(v); }
    void field(std::size_t offset, std::uint32_t v) { at(offset); w_.u32(v); }
    void field(std::size_t offset, std::int32_t v) { at(offset); w_.i32(v); }
    template <std::size_t N>
    void field(std::size_t offset, const ShortStr<N>& v) { at(offset); w_.short_str(v); }
    template <std::size_t N>
    void field(std::size_t offset, const std::array<std::uint8_t, N>& v) { at(offset); w_.bytes(v); }
    bool ok() const { return w_.ok(); }

private:
    void at([[maybe_unused]] std::size_t offset) const { assert(!w_.ok() || w_.position() == offset); }
    ByteWriter& w_;
};

// Decodes exactly one record of Record::kSize bytes through a field list
// (an object whose call operator takes an adapter and a record).
template <typename Record, typename FieldList>
std::optional<Record> DecodeRecord(std::span<const std::uint8_t> bytes, FieldList fields) {
    if (bytes.size() != Record::kSize) return std::nullopt;
    ByteReader reader(bytes);
    RecordDecoder io(reader);
    Record record;
    fields(io, record);
    if (!io.ok()) return std::nullopt;
    return record;
}

template <typename Record, typename FieldList>
std::array<std::uint8_t, Record::kSize> EncodeRecord(const Record& record, FieldList fields) {
    std::array<std::uint8_t, Record::kSize> bytes{};
    ByteWriter writer(bytes);
    RecordEncoder io(writer);
    fields(io, record);
    return bytes;
}

}  // namespace mrv
