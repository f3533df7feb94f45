#include "common/files/move_or_copy.h"

#include <array>
#include <string>

#include "base/dos_path_text.h"
#include "common/run_error.h"
#include "base/string_helpers.h"
#include "platform/dos_filesystem.h"

namespace mrv {

std::uint16_t MoveStatus = 0;
bool MoveMode = false;

namespace {

constexpr std::size_t kCopyBlockBytes = 64 * 1024;

// Copies an open source into a new target. 0, or the DOS code of the
// failure; an incomplete target is removed again.
enum class Target { Replaced, MustBeNew };
std::uint16_t CopyInto(DosFile& source, const std::string& target, Target kind = Target::Replaced) {
    auto out = kind == Target::MustBeNew ? Dos().create_new(target) : Dos().create(target);
    if (!out) return code_of(out.error());
    std::array<std::uint8_t, kCopyBlockBytes> block;
    std::uint16_t failure = 0;
    for (;;) {
        auto got = source.read(block);
        if (!got) {
            failure = code_of(got.error());
            break;
        }
        if (*got == 0) break;
        auto put = out->write(std::span<const std::uint8_t>(block.data(), *got));
        if (!put || *put < *got) {
            failure = put ? code_of(DosError::WriteFault) : code_of(put.error());
            break;
        }
    }
    out->close();
    if (failure != 0) (void)Dos().remove_file(target);
    return failure;
}

// One file: 0 when done, otherwise the status that ends the routine.
std::uint16_t MoveOrCopyOne(const std::string& source, const std::string& target) {
    auto in = Dos().open(source, OpenMode::ReadOnly);
    if (!in) return code_of(in.error());
    if (MoveMode) {
        in->close();  // our own read lock would stand in the rename's way
        if (Dos().rename(source, target)) return 0;
        in = Dos().open(source, OpenMode::ReadOnly);
        if (!in) return code_of(in.error());
    }
    const std::uint16_t copied = CopyInto(*in, target);
    in->close();
    if (copied != 0) return copied;
    if (MoveMode) {
        const Status removed = Dos().remove_file(source);
        if (!removed) RaiseRunTimeError(code_of(removed.error()), "MoveOrCopy " + source);
    }
    return 0;
}

}  // namespace

std::uint16_t MoveOrCopy(std::string_view source_text, std::string_view target_text) {
    if (source_text.empty() || target_text.empty()) return MoveStatus = 2;
    const std::string source = UpperCase(source_text);
    const std::string target = UpperCase(target_text);
    // The same file under two spellings is "the same name" too: copying a
    // file onto itself would cut it to nothing.
    auto source_abs = Dos().absolute(source, Wildcards::Allowed);
    auto target_abs = Dos().absolute(target, Wildcards::Allowed);
    if (source == target || (source_abs && target_abs && *source_abs == *target_abs)) return MoveStatus = 1;

    const DosPathParts src = SplitDosPath(source);
    const DosPathParts tgt = SplitDosPath(target);
    const bool wildcard = HasWildcard(source);
    if (wildcard && (src.name != tgt.name || src.ext != tgt.ext)) return MoveStatus = 1;

    auto matches = Dos().find_all(source, 0);
    if (!matches) return MoveStatus;  // nothing matches: the status stays
    for (const auto& e : *matches) {
        const std::string from = wildcard ? src.dir + e.name : source;
        const std::string to = wildcard ? tgt.dir + e.name : target;
        MoveStatus = MoveOrCopyOne(from, to);
        if (MoveStatus != 0) break;
    }
    return MoveStatus;
}

std::uint16_t MoveToFreeName(std::string_view source, std::string_view target) {
    const std::string from(source), to(target);
    const Status renamed = Dos().rename(from, to);
    if (renamed) return 0;
    if (renamed.error() != DosError::NotSameDevice) return code_of(renamed.error());
    auto in = Dos().open(from, OpenMode::ReadOnly);
    if (!in) return code_of(in.error());
    const std::uint16_t copied = CopyInto(*in, to, Target::MustBeNew);
    in->close();
    if (copied != 0) return copied;
    const Status removed = Dos().remove_file(from);
    if (!removed) {
        // Two copies are better than none: the source stays, the copy goes.
        (void)Dos().remove_file(to);
        return code_of(removed.error());
    }
    return 0;
}

}  // namespace mrv
