#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mrv {

// A whole regular file mapped for reading, for the readers of archive
// headers. The host path is given; nothing when it is no regular file or
// cannot be read.
class MappedFile {
public:
    static std::optional<MappedFile> Open(const std::string& host_path);
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&&) = delete;
    MappedFile(const MappedFile&) = delete;
    ~MappedFile();
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// The regular files below a host directory, as paths relative to it with
// "/" between their parts, sorted; links are not followed and not listed.
std::vector<std::string> RegularFilesBelow(const std::string& host_dir);

}  // namespace mrv
