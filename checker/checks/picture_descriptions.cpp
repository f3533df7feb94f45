/*
 * Reads the first bytes and the total size of a DOS file and hands them to the header readers. Any
 * read error becomes an empty description, the same result a file of the wrong kind gives.
 */
#include "checker/checks/picture_descriptions.h"

#include "checker/checks/picture_headers.h"
#include "platform/dos_filesystem.h"

namespace mrv {

Result<FileHead> ReadFileHead(std::string_view dos_path, std::size_t count) {
    auto file = Dos().open(dos_path, OpenMode::ReadOnly);
    if (!file) return file.error();
    FileHead head;
    auto size = file->size();
    if (!size) return size.error();
    // This is the whole file's size, not the count of bytes read. The MOD description reports it
    // in kilobytes.
    head.size = *size;
    head.bytes.resize(count);
    std::size_t filled = 0;
    // A read may return fewer bytes than asked for, so reads repeat until count bytes arrive. A
    // zero-byte read means end of file; the vector then shrinks to what arrived, and Decode
    // refuses a head shorter than kSize.
    while (filled < count) {
        auto got = file->read(std::span<std::uint8_t>(head.bytes.data() + filled, count - filled));
        if (!got) return got.error();
        if (*got == 0) break;
        filled += *got;
    }
    head.bytes.resize(filled);
    return head;
}

std::string GifDescription(std::string_view dos_path) {
    const auto head = ReadFileHead(dos_path, GifHeader::kSize);
    return head ? GifDescriptionOf(head->bytes) : std::string();
}

std::string PcxDescription(std::string_view dos_path) {
    const auto head = ReadFileHead(dos_path, PcxHeader::kSize);
    return head ? PcxDescriptionOf(head->bytes) : std::string();
}

std::string ModDescription(std::string_view dos_path) {
    const auto head = ReadFileHead(dos_path, ModHeader::kSize);
    return head ? ModDescriptionOf(head->bytes, head->size) : std::string();
}

}  // namespace mrv
