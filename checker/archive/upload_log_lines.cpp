#include "checker/archive/upload_log_lines.h"

#include "checker/state/upload.h"
#include "common/log/log_file.h"

namespace mrv {

namespace {

constexpr std::size_t kIndentPerLevel = 2;

std::string UploadName(const Upload& upload) { return upload.name + upload.ext; }

}  // namespace

void OpenInnerLine(const Upload& upload, CheckState& c, std::string_view display) {
    if (!c.InnerLines) {
        if (Log().LineOpen) LogLine("Archives inside:");
        c.InnerLines = true;
    }
    if (Log().LineOpen) LogLine("");  // a line an earlier inner archive left open
    // The upload is level 1; an archive directly in it is level 2.
    const std::size_t level = c.Depth > 1 ? c.Depth - 1u : 1u;
    LogFileHead(UploadName(upload), display, level * kIndentPerLevel);
}

void FinishUploadLine(const Upload& upload, CheckState& c, std::string_view verdict) {
    if (c.InnerLines || !Log().LineOpen) {
        if (Log().LineOpen) LogLine("");
        LogFileHead(UploadName(upload), "");
    }
    LogLine(verdict);
}

}  // namespace mrv
