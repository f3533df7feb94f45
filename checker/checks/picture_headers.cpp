/*
 * Decodes the fixed-layout GIF, PCX and MOD headers from byte spans with ByteReader and turns them
 * into one-line descriptions. Each Decode refuses spans shorter than its kSize and reads only the
 * first kSize bytes. Each description function returns an empty string when decoding fails or a
 * field check fails.
 */
#include "checker/checks/picture_headers.h"

#include <algorithm>
#include <string_view>

#include "base/byte_reader.h"

namespace mrv {

namespace {

constexpr std::uint8_t kPcxManufacturer = 10;
constexpr std::uint8_t kPcxRunLength = 1;
constexpr int kVgaFromHeight = 350;  // four planes of one bit: VGA from this height on, EGA below

// The two-range std::equal also compares lengths: bytes must be exactly as long as text. The
// 6-byte GIF and 4-byte MOD signatures match their literals in length.
bool Signed(std::span<const std::uint8_t> bytes, std::string_view text) {
    return std::equal(text.begin(), text.end(), bytes.begin(), bytes.end(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

std::optional<GifHeader> GifHeader::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSize) return std::nullopt;
    // first(kSize) makes any bytes past the header invisible to the reader.
    ByteReader r(bytes.first(kSize));
    GifHeader h;
    r.bytes(h.signature);
    h.width = r.u16();
    h.height = r.u16();
    h.flags = r.u8();
    h.background = r.u8();
    h.aspect_ratio = r.u8();
    // A field the reader could not take makes the whole header nothing.
    if (!r.ok()) return std::nullopt;
    return h;
}

std::optional<PcxHeader> PcxHeader::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSize) return std::nullopt;
    ByteReader r(bytes.first(kSize));
    PcxHeader h;
    h.manufacturer = r.u8();
    h.version = r.u8();
    h.encoding = r.u8();
    h.bits_per_pixel = r.u8();
    h.xmin = r.u16();
    h.ymin = r.u16();
    h.xmax = r.u16();
    h.ymax = r.u16();
    // Fields between Ymax and Planes are skipped, not read.
    r.seek(Offset::Planes);
    h.planes = r.u8();
    if (!r.ok()) return std::nullopt;
    return h;
}

std::optional<ModHeader> ModHeader::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSize) return std::nullopt;
    ByteReader r(bytes.first(kSize));
    ModHeader h;
    r.bytes(h.title);
    r.seek(Offset::SongLength);
    h.song_length = r.u8();
    r.seek(Offset::Signature);
    r.bytes(h.signature);
    if (!r.ok()) return std::nullopt;
    return h;
}

unsigned ModHeader::samples() const { return Signed(signature, "M.K.") ? 31 : 15; }

std::string GifDescriptionOf(std::span<const std::uint8_t> head) {
    const auto h = GifHeader::Decode(head);
    if (!h) return {};
    // Both versions of the format are real GIF pictures with the same
    // logical screen descriptor.
    if (!Signed(h->signature, "GIF87a") && !Signed(h->signature, "GIF89a")) return {};
    // Only a pixel aspect byte of 0 is accepted; any other value describes nothing.
    if (h->aspect_ratio != 0) return {};
    // Width 640, height 480 and flags whose low three bits are 7 give colours 2 << 7 = 256, so the
    // result is "(640x480x256)".
    return "(" + std::to_string(h->width) + "x" + std::to_string(h->height) + "x" + std::to_string(h->colours()) + ")";
}

std::string PcxDescriptionOf(std::span<const std::uint8_t> head) {
    const auto h = PcxHeader::Decode(head);
    if (!h || h->manufacturer != kPcxManufacturer || h->encoding != kPcxRunLength) return {};
    // This guarantees xmax - xmin + 1 is at least 1. For example, xmin 0 and xmax 639 give a width
    // of 640.
    if (h->xmax < h->xmin || h->ymax < h->ymin) return {};
    const char* adapter = nullptr;
    int height = 0;
    if (h->planes == 4 && h->bits_per_pixel == 1) {
        // ymin 0 with ymax 349 gives 349, below 350, so EGA. ymax 479 gives VGA. The reported
        // height comes from the class, not the header.
        const bool vga = h->ymax - h->ymin >= kVgaFromHeight;
        adapter = vga ? "VGA" : "EGA";
        height = vga ? 480 : 350;
    } else if (h->planes == 1 && h->bits_per_pixel == 1) {
        adapter = "CGA2";
        height = 200;
    } else if (h->planes == 1 && h->bits_per_pixel == 2) {
        adapter = "CGA4";
        height = 200;
    } else if (h->planes == 1 && h->bits_per_pixel == 8) {
        adapter = "MCGA";
        height = 200;
    } else {
        return {};
    }
    const int width = h->xmax - h->xmin + 1;
    return std::string(adapter) + " (" + std::to_string(width) + "x" + std::to_string(height) + ")";
}

std::string ModDescriptionOf(std::span<const std::uint8_t> head, std::uint32_t file_size) {
    const auto h = ModHeader::Decode(head);
    if (!h) return {};
    // Starting with 20 blanks means everything after the first NUL stays blank, so the title is
    // always 20 characters.
    std::string title(ModHeader::kTitleSize, ' ');
    for (std::size_t i = 0; i < ModHeader::kTitleSize && h->title[i] != 0; ++i) {
        // A control character would end or break the line the description
        // is written into (a description list, a door's exit file).
        title[i] = h->title[i] < 0x20 ? ' ' : static_cast<char>(h->title[i]);
    }
    // Integer division truncates. A file of 185344 bytes gives 181, so "181k".
    return title + " S:" + std::to_string(h->samples()) + " P:" + std::to_string(h->song_length) + "  " +
           std::to_string(file_size / 1024) + "k";
}

}  // namespace mrv
