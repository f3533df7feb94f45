#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/cfg_fields.h"
#include "config/packer_table.h"

namespace mrv {

// One value of the configuration that no program would write: a number
// outside its range, a damaged text, a packer row that cannot work.
struct ValueProblem {
    std::string field;   // "BaseMode", "Row 3 PackProgram"
    std::string value;   // as shown in the message (CP437)
    std::string reason;  // English, as the log's other texts

    // "BaseMode = 3: not one of 1, 2, 4, 8, 16, 32"
    std::string text() const { return field + " = " + value + ": " + reason; }
};

// A field's value as a message shows it: numbers in decimal, texts in
// double quotes with control bytes as <07>.
std::string ShownValue(const CfgImage& image, const CfgField& field);

// Why the field's value is out of its range, or nothing when it is fine.
// The packer table is needed for CvtPackIndex.
std::optional<std::string> FieldValueProblem(const CfgImage& image, const CfgField& field,
                                             const PackerTable& packers);

// The one check of the record both programs make: every field against its
// range, then the pairs the editor keeps consistent (Semaphores only with
// MultiLine, BootOnVirus only with LogoutOnVirus, at most one file door).
// The checker names what it finds at start and then works on as before; the
// editor refuses such values.
std::vector<ValueProblem> CheckCfgValues(const CfgImage& image, const PackerTable& packers);
std::vector<ValueProblem> CheckCfgValues(const CfgRecord& record, const PackerTable& packers);

// An extension a packer row may have: 1 to 3 upper-case characters DOS
// takes in a file name.
bool IsDosExtension(std::string_view ext);

// The active rows (1 to 20) of the packer table: an extension DOS cannot
// have, one an earlier row already has, an empty pack or unpack program,
// damaged texts, a signature not 8 bytes long, SFX and repack modes out of
// range.
std::vector<ValueProblem> CheckPackerRows(const PackerTable& packers);

// Both checks as the lines the programs show and log, each naming its file:
// "MORVANTE.CFG: BaseMode = 3: not one of 1, 2, 4, 8, 16, 32".
std::vector<std::string> ConfigValueReport(std::string_view cfg_name, const CfgRecord& record,
                                           const PackerTable& packers);

}  // namespace mrv
