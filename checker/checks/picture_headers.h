#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mrv {

// The headers of single pictures and music modules, read from their first
// bytes, and the one-line descriptions made of them. Everything here works
// on bytes only: a caller reads the file (FileHead below does), so the same
// readers serve an uploaded picture and one found inside an archive. A
// header cut short, or one whose fields contradict each other, describes
// nothing: the description is empty, never a guess.

// The GIF signature and logical screen descriptor (GIF87a and GIF89a).
struct GifHeader {
    static constexpr std::size_t kSize = 13;
    struct Offset {
        static constexpr std::size_t Signature = 0;  // 6 bytes
        static constexpr std::size_t Width = 6;
        static constexpr std::size_t Height = 8;
        static constexpr std::size_t Flags = 10;
        static constexpr std::size_t Background = 11;
        static constexpr std::size_t AspectRatio = 12;
    };
    std::array<std::uint8_t, 6> signature{};
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t flags = 0;
    std::uint8_t background = 0;
    std::uint8_t aspect_ratio = 0;

    // Nothing when fewer than kSize bytes are given.
    static std::optional<GifHeader> Decode(std::span<const std::uint8_t> bytes);
    // 2 to the power of the colour table's size bits plus one: 2 to 256.
    unsigned colours() const { return 2u << (flags & 7u); }
};
static_assert(GifHeader::Offset::AspectRatio + 1 == GifHeader::kSize);

// The ZSoft PCX header: the 128 bytes in front of the picture, of which the
// description uses these fields.
struct PcxHeader {
    static constexpr std::size_t kSize = 128;
    struct Offset {
        static constexpr std::size_t Manufacturer = 0;
        static constexpr std::size_t Version = 1;
        static constexpr std::size_t Encoding = 2;
        static constexpr std::size_t BitsPerPixel = 3;
        static constexpr std::size_t Xmin = 4;
        static constexpr std::size_t Ymin = 6;
        static constexpr std::size_t Xmax = 8;
        static constexpr std::size_t Ymax = 10;
        static constexpr std::size_t Planes = 65;
        static constexpr std::size_t Filler = 74;  // up to the end of the header
    };
    std::uint8_t manufacturer = 0;
    std::uint8_t version = 0;
    std::uint8_t encoding = 0;
    std::uint8_t bits_per_pixel = 0;
    std::uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    std::uint8_t planes = 0;

    static std::optional<PcxHeader> Decode(std::span<const std::uint8_t> bytes);
};
static_assert(PcxHeader::Offset::Filler + 54 == PcxHeader::kSize);

// The parts of a 31-sample module header ("M.K.") the description uses.
struct ModHeader {
    static constexpr std::size_t kSize = 1084;
    static constexpr std::size_t kTitleSize = 20;
    struct Offset {
        static constexpr std::size_t Title = 0;
        static constexpr std::size_t SongLength = 950;
        static constexpr std::size_t Signature = 1080;  // 4 bytes
    };
    std::array<std::uint8_t, kTitleSize> title{};
    std::uint8_t song_length = 0;
    std::array<std::uint8_t, 4> signature{};

    static std::optional<ModHeader> Decode(std::span<const std::uint8_t> bytes);
    // "M.K." marks 31 samples; the older modules have 15.
    unsigned samples() const;
};
static_assert(ModHeader::Offset::Signature + 4 == ModHeader::kSize);

// "(640x480x256)": width, height and colours of a GIF87a or GIF89a picture
// whose pixel aspect byte is 0; empty otherwise.
std::string GifDescriptionOf(std::span<const std::uint8_t> head);

// "VGA (640x480)": the display adapter class the picture was made for and
// its size. The width comes from the header, the height from the class
// (VGA 480, EGA 350, CGA2, CGA4 and MCGA 200). Empty when the manufacturer
// byte is not 10, the encoding not 1, no class fits the planes and bits per
// pixel, or the window's corners are crossed (Xmax below Xmin, Ymax below
// Ymin).
std::string PcxDescriptionOf(std::span<const std::uint8_t> head);

// "<title> S:31 P:24  181k": the song title in 20 characters (from its first
// NUL byte on blanks, control characters as blanks, so that the text stays
// one line wherever it is written), the number of samples, the song length
// in pattern positions and the file size in whole kilobytes. Any file of at
// least ModHeader::kSize bytes has a description, "M.K." or not.
std::string ModDescriptionOf(std::span<const std::uint8_t> head, std::uint32_t file_size);

}  // namespace mrv
