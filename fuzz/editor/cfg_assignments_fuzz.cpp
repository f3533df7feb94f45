// The editor's "Name = value" lines (mrvcfg --set -, from standard input):
// each line parsed and applied to a record. What is taken must pass the
// value check, and every field --show prints must be taken back unchanged.
#include <cstdlib>
#include <string_view>

#include "config/value_check.h"
#include "editor/cfg_script.h"
#include "fuzz/support/fuzz_drive.h"

namespace {

bool DependsOnTheDisk(mrv::CfgFieldKind kind) {
    using K = mrv::CfgFieldKind;
    return kind == K::FilePath || kind == K::LogPath || kind == K::DirPath || kind == K::Drive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)mrv::fuzz::FuzzDrive::Get();  // C: for the path fields
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const mrv::PackerTable packers = mrv::BuildDefaultPackers();
    mrv::CfgImage image = mrv::CfgRecord::Defaults().Encode();
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        const auto assignment = mrv::ParseAssignment(input.substr(start, end - start));
        start = end + 1;
        if (!assignment) continue;
        mrv::CfgImage before = image;
        if (const auto why = mrv::ApplyAssignment(image, *assignment, packers)) {
            if (image != before) std::abort();  // a refused value changes nothing
            continue;
        }
        const mrv::CfgField* field = mrv::FindCfgField(assignment->name);
        if (!field || mrv::FieldValueProblem(image, *field, packers)) std::abort();
    }
    for (const mrv::CfgField& field : mrv::CfgFields()) {
        if (DependsOnTheDisk(field.kind)) continue;
        mrv::CfgImage again = image;
        if (mrv::ApplyAssignment(again, {std::string(field.name), mrv::ShowFieldValue(image, field)}, packers)) {
            std::abort();
        }
        if (again != image) std::abort();
    }
    return 0;
}
