#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace mrv {

// One upload, one node. While a node checks an upload of a base-mode area it
// holds the upload's claim: the file named like the upload in the hidden
// directory "MRVDO.UPL" beside it, named by the upload's name without its
// extension (a conversion changes only the extension, so the upload keeps
// its claim under its new name), made with create-new and kept open with its
// exclusive lock until the upload's outcome is written. The lock goes with
// the process however it ends; a claim file that no node keeps open was left
// by a run that ended early and is made anew (and the first claim a run
// takes in a directory removes every such file there). This holds with or
// without the semaphore files: they guard the directory, the claim the
// upload.
class UploadClaim {
public:
    enum class Denied { HeldByAnother, Failed };

    // The claim of the upload name.* of dos_dir (name: a plain DOS name
    // without extension), or why not: another node holds it, or the claim
    // file cannot be made (logged).
    static std::optional<UploadClaim> Take(std::string_view dos_dir, std::string_view name, Denied& why);

    UploadClaim(UploadClaim&&) noexcept = default;
    UploadClaim& operator=(UploadClaim&&) noexcept = default;
    ~UploadClaim() { release(); }

    // Gives the upload free for other nodes: the claim file goes.
    void release();

private:
    explicit UploadClaim(DosFile file) : file_(std::move(file)) {}
    DosFile file_;
};

// The claim files that runs ended early left beside the uploads of a
// directory (files no node holds) go; once a run for each directory, at the
// first claim taken there or when a walk of its area begins.
void RemoveLeftClaims(std::string_view dos_dir);

}  // namespace mrv
