#include "checker/state/upload_claim.h"

#include <set>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "common/debug_hook.h"
#include "common/log/log_file.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr const char* kClaimDir = "MRVDO.UPL";
constexpr int kTries = 4;  // a claim file given up or left behind is looked at again

std::string ClaimDir(std::string_view dos_dir) { return AddBackslash(std::string(dos_dir)) + kClaimDir; }

// Makes the hidden directory of the claims when it is missing.
bool MakeClaimDir(const std::string& dir) {
    if (Dos().get_attributes(dir)) return true;
    const Status made = Dos().make_dir(dir);
    if (!made && !Dos().get_attributes(dir)) {
        LogLine("! Could not make " + dir + " (" + std::string(describe(made.error())) + ")");
        return false;
    }
    (void)Dos().set_attributes(dir, attr::kDirectory | attr::kHidden);
    return true;
}

}  // namespace

void RemoveLeftClaims(std::string_view dos_dir) {
    static std::set<std::string> swept;
    const std::string dir = ClaimDir(dos_dir);
    if (!swept.insert(UpperCase(dir)).second) return;
    auto entries = Dos().find_all(dir + "\\*.*", attr::kArchive | attr::kHidden | attr::kSystem | attr::kReadOnly);
    if (!entries) return;
    for (const auto& e : *entries) {
        if (e.attr & attr::kDirectory) continue;
        const std::string path = dir + "\\" + e.name;
        if (!Dos().held_open(path).value_or(true)) (void)Dos().remove_file(path);
    }
}

std::optional<UploadClaim> UploadClaim::Take(std::string_view dos_dir, std::string_view name, Denied& why) {
    why = Denied::Failed;
    const std::string dir = ClaimDir(dos_dir);
    if (!MakeClaimDir(dir)) return std::nullopt;
    RemoveLeftClaims(dos_dir);
    const std::string path = dir + "\\" + UpperCase(name);
    for (int i = 0; i < kTries; ++i) {
        auto made = Dos().create_new(path);
        // A claim is held while its file is locked and still has the name:
        // a file a run that ended early left, removed by another node just
        // as this one made its own, is no claim.
        if (made && made->still_named()) {
            EmitDebugLine("CLAIM : " + path);
            return UploadClaim(std::move(*made));
        }
        if (made || made.error() == DosError::SharingViolation) continue;
        if (made.error() != DosError::FileExists) {
            LogLine("! Could not make " + path + " (" + std::string(describe(made.error())) + ")");
            return std::nullopt;
        }
        if (Dos().held_open(path).value_or(true)) {
            why = Denied::HeldByAnother;
            EmitDebugLine("CLAIM : " + path + " is held by another node");
            return std::nullopt;
        }
        // Left by a run that ended early: it goes, and the claim is made anew.
        EmitDebugLine("CLAIM : " + path + " was left behind");
        (void)Dos().remove_file(path);
    }
    why = Denied::HeldByAnother;
    return std::nullopt;
}

void UploadClaim::release() {
    if (file_.is_open()) (void)Dos().remove_open_file(file_);
}

}  // namespace mrv
