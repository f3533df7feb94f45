#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace mrv {

// The DOS file-open modes (the low bits of the DOS open call).
enum class OpenMode : std::uint8_t { ReadOnly = 0, WriteOnly = 1, ReadWrite = 2 };

enum class SeekFrom { Start, Current, End };

// An open DOS file. Opening takes the share lock of its mode, so a second
// open that conflicts (in this or another process) fails with "access
// denied", and the lock goes when the file is closed. Move-only; closes on
// destruction.
class DosFile {
public:
    DosFile() = default;
    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    ~DosFile();

    // Used by the DOS namespace, which resolves the name first.
    // Pre: host_path names an existing regular file (for open_host).
    static Result<DosFile> OpenHost(const std::string& host_path, OpenMode mode);
    // Creates or truncates; the truncation happens only once the exclusive
    // lock is held, so a file another process has open is never cut short.
    static Result<DosFile> CreateHost(const std::string& host_path);
    // Creates a file that must not exist yet (FileExists otherwise) in one
    // step, so that of two processes racing for one name only one wins.
    // SharingViolation when another process opened the new file before its
    // lock was taken: the file was made, but this process does not hold it.
    static Result<DosFile> CreateNewHost(const std::string& host_path);

    bool is_open() const { return fd_ >= 0; }
    OpenMode mode() const { return mode_; }
    const std::string& host_path() const { return host_path_; }

    // Short counts at the end of the file; a short write means the disk is
    // full, as under DOS.
    Result<std::size_t> read(std::span<std::uint8_t> out);
    Result<std::size_t> write(std::span<const std::uint8_t> in);
    Result<std::uint32_t> seek(std::int64_t offset, SeekFrom from = SeekFrom::Start);
    Result<std::uint32_t> position() { return seek(0, SeekFrom::Current); }
    Result<std::uint32_t> size();
    // Cuts the file at the current position (DOS: a write of 0 bytes).
    Status truncate_here();
    // DOS "commit file": the data written so far is on the disk when this
    // returns, so that a rename after it never shows a file cut short.
    Status commit();
    // Turns this open's exclusive lock into a shared one, in one step: other
    // opens may read the file now, none may write it.
    Status share_lock();
    // True while the file's name still leads to this very file (it was not
    // deleted or replaced since it was opened).
    bool still_named() const;

    // The packed DOS date and time of the file.
    Result<std::uint32_t> get_time();
    Status set_time(std::uint32_t packed);

    void close();

private:
    DosFile(int fd, OpenMode mode, std::string host_path);

    int fd_ = -1;
    OpenMode mode_ = OpenMode::ReadOnly;
    std::string host_path_;
};

}  // namespace mrv
