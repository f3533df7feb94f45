/*
 * Maps a whole regular file read-only and privately. MappedFile owns the mapping: a move hands it
 * over, and the destructor unmaps it. An empty file gives a null pointer with size zero.
 * RegularFilesBelow walks a directory tree with lstat and returns sorted relative paths.
 */
#include "platform/mapped_file.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mrv {

namespace {

void CollectFiles(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // lstat does not follow a symbolic link, so a link is neither a file nor a directory here;
        // an entry that vanished or cannot be examined is skipped.
        if (lstat((dir + "/" + name).c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) out.push_back(prefix + name);
        else if (S_ISDIR(st.st_mode)) CollectFiles(dir + "/" + name, prefix + name + "/", out);
    }
    closedir(d);
}

}  // namespace

std::optional<MappedFile> MappedFile::Open(const std::string& host_path) {
    const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // fstat on the open descriptor checks the very file that was opened, not whatever the path
    // names later.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    // mmap rejects a length of 0, so an empty file gets an empty span without a mapping.
    if (size == 0) {
        close(fd);
        return MappedFile(nullptr, 0);
    }
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    if (data == MAP_FAILED) return std::nullopt;
    return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
    // The moved-from object is emptied so that its destructor does not unmap the pages now owned
    // here.
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedFile::~MappedFile() {
    if (data_) munmap(const_cast<std::uint8_t*>(data_), size_);
}

std::vector<std::string> RegularFilesBelow(const std::string& host_dir) {
    std::vector<std::string> out;
    CollectFiles(host_dir, "", out);
    // readdir returns entries in no set order; sorting gives byte order, so "B" comes before "a".
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace mrv
