/*
 * Checks a configuration record image and the packer table for values that are out of range,
 * damaged or inconsistent, and collects every finding as a ValueProblem (field, shown value,
 * reason) instead of stopping at the first. FieldValueProblem chooses the check by the field's
 * kind. Text kinds go through TextProblem, which checks the length byte, control bytes, required
 * and upper case, then DOS names, paths and drives. Number kinds are checked against a maximum, a
 * choice list or the packer table. CheckCfgValues runs this over every field and then adds the
 * cross-field pairs. CheckPackerRows walks the active packer rows. ConfigValueReport joins both
 * lists into lines that name their file.
 */
#include "config/value_check.h"

#include <cstdio>

#include "base/string_helpers.h"
#include "platform/dos_name.h"

namespace mrv {

namespace {

using K = CfgFieldKind;

// File name put in front of every packer-row line that ConfigValueReport builds; the table's own
// path is not passed in.
constexpr std::string_view kPackerFile = "MORVANTE.PKI";

// Formats a byte as two upper-case hex digits in angle brackets, so 7 gives "<07>"; the 8-byte
// buffer holds those four characters and the terminator.
std::string ControlByte(unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "<%02X>", c);
    return buf;
}

// Control bytes below 0x20 become ControlByte text, so a bell inside "AB" shows as "A<07>B" in
// quotes. Bytes from 0x20 up, high CP437 bytes included, pass unchanged; the cast to unsigned char
// keeps high bytes from comparing as negative.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        out += c < 0x20 ? ControlByte(c) : std::string(1, ch);
    }
    return out + "\"";
}

// Only the first control byte is reported; a tab gives "holds the control character <09>".
std::optional<std::string> ControlCharIn(std::string_view text) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20) return "holds the control character " + ControlByte(c);
    }
    return std::nullopt;
}

// length is the stored length byte, which a damaged record may set past the field; length 40 in a
// 30-character field gives "length byte 40 beyond the field's 30 characters".
std::optional<std::string> LengthBeyond(unsigned length, std::size_t capacity) {
    if (length <= capacity) return std::nullopt;
    return "length byte " + std::to_string(length) + " beyond the field's " + std::to_string(capacity) +
           " characters";
}

// Decimal values joined by ", ", so {1, 2, 4} gives "1, 2, 4"; an empty span gives an empty
// string.
std::string ChoiceList(std::span<const std::uint8_t> choices) {
    std::string out;
    for (std::uint8_t c : choices) out += (out.empty() ? "" : ", ") + std::to_string(c);
    return out;
}

bool IsDosFileName(std::string_view text) {
    // "." and ".." are refused before CanonicalDosName is asked; the name must then pass with
    // wildcards and truncation both refused.
    if (text.empty() || text == "." || text == "..") return false;
    return CanonicalDosName(text, Wildcards::Refused, Truncation::Refused).has_value();
}

// A path DOS can spell: name characters, backslashes, dots, and a colon
// after the drive letter only.
std::optional<std::string> PathCharProblem(std::string_view path) {
    // Only a path whose second character is a colon is tested for a drive; "1:\X" gives "\"1:\" is
    // no drive".
    if (path.size() >= 2 && path[1] == ':') {
        const char d = path[0];
        if (!((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'))) {
            return "\"" + std::string(path.substr(0, 2)) + "\" is no drive";
        }
    }
    // A colon anywhere but at index 1 is reported, so "C:\A:B" names ':'. Only the first refused
    // character is returned, and an empty path passes.
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (IsDosNameChar(c) || c == '\\' || c == '.' || (c == ':' && i == 1)) continue;
        return "holds \"" + std::string(1, path[i]) + "\", which DOS refuses in a path";
    }
    return std::nullopt;
}

std::optional<std::string> TextProblem(const CfgImage& image, const CfgField& field) {
    // The length byte is checked before the text is read, so a damaged length is reported by
    // itself. SpareText is still subject to this check even though the rest is skipped for it.
    if (auto beyond = LengthBeyond(FieldLengthByte(image, field), field.width)) return beyond;
    const std::string text = FieldText(image, field);
    if (field.name == "SpareText") return std::nullopt;  // read by no program
    if (auto control = ControlCharIn(text)) return control;
    // Emptiness counts only for required fields; optional empty names and paths pass the kind
    // checks below.
    if (field.required && text.empty()) return "empty";
    switch (field.kind) {
        case K::Text:
            if (field.upper && text != UpperCase(text)) return "not in upper case";
            break;
        case K::FileName:
            if (!text.empty() && !IsDosFileName(text)) return "not a DOS file name";
            break;
        case K::DirPath:
            // A directory must not end in a backslash ("C:\BBS\" is refused); the rest of the path
            // is checked like a file path.
            if (!text.empty() && text.back() == '\\') return "ends with a backslash";
            return PathCharProblem(text);
        case K::FilePath:
        case K::LogPath: return PathCharProblem(text);
        case K::Drive: {
            // Exactly two characters, a letter in either case and then a colon, so an empty drive
            // field is refused even when it is not required.
            const bool letter = text.size() == 2 && ((text[0] >= 'A' && text[0] <= 'Z') ||
                                                     (text[0] >= 'a' && text[0] <= 'z'));
            if (!letter || text[1] != ':') return "not a drive letter and a colon";
            break;
        }
        default: break;
    }
    return std::nullopt;
}

// The problems of one packer row's text field.
template <std::size_t N>
void CheckRowText(std::vector<ValueProblem>& out, const std::string& row, std::string_view name,
                  const ShortStr<N>& value) {
    // Each problem is named by row and field, as "Row 3 PackProgram", and shows the quoted value.
    auto add = [&](std::string reason) { out.push_back({row + " " + std::string(name), Quoted(value.view()), reason}); };
    // A length past N ends the check for this text, so control bytes are looked for only in a text
    // whose length fits.
    if (auto beyond = LengthBeyond(value.stored_length(), N)) return add(*beyond);
    if (auto control = ControlCharIn(value.view())) add(*control);
}

}  // namespace

std::string ShownValue(const CfgImage& image, const CfgField& field) {
    if (IsTextKind(field.kind)) return Quoted(FieldText(image, field));
    // A Char field shows as a one-character quoted text, so a stored 7 shows as "<07>" in quotes;
    // other numbers show in decimal.
    if (field.kind == K::Char) return Quoted(std::string(1, static_cast<char>(FieldNumber(image, field))));
    return std::to_string(FieldNumber(image, field));
}

std::optional<std::string> FieldValueProblem(const CfgImage& image, const CfgField& field,
                                             const PackerTable& packers) {
    if (IsTextKind(field.kind)) return TextProblem(image, field);
    // The number is read once for whichever numeric kind follows.
    const unsigned value = FieldNumber(image, field);
    switch (field.kind) {
        case K::Flag:
            if (value > 1) return std::string("not 0 or 1");
            break;
        case K::Number:
            // The value is unsigned, so only the upper bound needs a test; max 10 and value 11
            // give "not in 0..10".
            if (value > field.max) return "not in 0.." + std::to_string(field.max);
            break;
        case K::Choice:
            // Any matching entry accepts the value; a field with an empty choice list always fails
            // with "not one of ".
            for (std::uint8_t c : field.choices) {
                if (c == value) return std::nullopt;
            }
            return "not one of " + ChoiceList(field.choices);
        case K::Char:
            if (value < 0x20) return std::string("a control character");
            break;
        case K::PackerIndex:
            // Index 0 means no packer and is accepted without looking at the table; any other
            // index must be below kRows and name an active row.
            if (value >= PackerTable::kRows) return std::string("beyond the packer table (0..20)");
            if (value != 0 && !packers.rows[value].active()) return std::string("names an empty packer row");
            break;
        default: break;
    }
    return std::nullopt;
}

std::vector<ValueProblem> CheckCfgValues(const CfgImage& image, const PackerTable& packers) {
    std::vector<ValueProblem> out;
    // Each field in CfgFields order adds at most one problem here.
    for (const CfgField& field : CfgFields()) {
        if (auto reason = FieldValueProblem(image, field, packers)) {
            out.push_back({std::string(field.name), ShownValue(image, field), *reason});
        }
    }
    // on tests the whole value for nonzero, bit1 only its lowest bit; both dereference
    // FindCfgField, so the names used below must exist in CfgFields.
    auto on = [&](std::string_view name) { return FieldNumber(image, *FindCfgField(name)) != 0; };
    auto bit1 = [&](std::string_view name) { return (FieldNumber(image, *FindCfgField(name)) & 1) != 0; };
    // The pair checks come after all per-field problems and always show the value as "1".
    if (on("Semaphores") && !on("MultiLine")) out.push_back({"Semaphores", "1", "on while MultiLine is off"});
    if (on("BootOnVirus") && !on("LogoutOnVirus")) {
        out.push_back({"BootOnVirus", "1", "on while LogoutOnVirus is off"});
    }
    // When both file doors have bit 0 set, only XfdDoor is reported.
    if (bit1("EftDoor") && bit1("XfdDoor")) out.push_back({"XfdDoor", "1", "set together with EftDoor (one file door only)"});
    return out;
}

std::vector<ValueProblem> CheckCfgValues(const CfgRecord& record, const PackerTable& packers) {
    // Encodes the record and runs the image check, so both overloads give the same findings.
    return CheckCfgValues(record.Encode(), packers);
}

bool IsDosExtension(std::string_view ext) {
    // One to three characters, each a DOS name character and not lower case: "ZIP" passes, while
    // "zip" and "" fail.
    if (ext.empty() || ext.size() > 3) return false;
    for (char ch : ext) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsDosNameChar(c) || (c >= 'a' && c <= 'z')) return false;
    }
    return true;
}

std::vector<ValueProblem> CheckPackerRows(const PackerTable& packers) {
    std::vector<ValueProblem> out;
    // Row 0 stands for no packer and is never checked.
    for (std::size_t i = 1; i < PackerTable::kRows; ++i) {
        const PackerEntry& e = packers.rows[i];
        if (!e.active()) continue;
        const std::string row = "Row " + std::to_string(i);
        // The length byte may reach 4 before this reports; a fourth character then fails the
        // extension test that follows.
        if (auto beyond = LengthBeyond(e.Extension.stored_length(), 4)) {
            out.push_back({row + " Extension", Quoted(e.Extension.view()), *beyond});
        } else if (!IsDosExtension(e.Extension.view())) {
            out.push_back({row + " Extension", Quoted(e.Extension.view()),
                           "not a DOS extension (1 to 3 upper-case characters)"});
        } else {
            // Only earlier rows are compared, so of two rows with one extension the later is
            // reported, naming the first earlier row that has it.
            for (std::size_t j = 1; j < i; ++j) {
                if (packers.rows[j].Extension.view() == e.Extension.view()) {
                    out.push_back({row + " Extension", Quoted(e.Extension.view()),
                                   "row " + std::to_string(j) + " has it already, so this row is never used"});
                    break;
                }
            }
        }
        CheckRowText(out, row, "PackProgram", e.PackProgram);
        CheckRowText(out, row, "UnpackProgram", e.UnpackProgram);
        // An empty program is reported in addition to whatever CheckRowText found.
        if (e.PackProgram.empty()) out.push_back({row + " PackProgram", "\"\"", "empty"});
        if (e.UnpackProgram.empty()) out.push_back({row + " UnpackProgram", "\"\"", "empty"});
        CheckRowText(out, row, "UnpackParams", e.UnpackParams);
        CheckRowText(out, row, "UnpackDirParams", e.UnpackDirParams);
        CheckRowText(out, row, "PackParams", e.PackParams);
        CheckRowText(out, row, "PackDirParams", e.PackDirParams);
        CheckRowText(out, row, "TestParams", e.TestParams);
        CheckRowText(out, row, "DeleteParams", e.DeleteParams);
        CheckRowText(out, row, "CommentParams", e.CommentParams);
        CheckRowText(out, row, "CommentFilePrefix", e.CommentFilePrefix);
        CheckRowText(out, row, "EnvLevelParams", e.EnvLevelParams);
        // A ListChar of 0 is accepted; 1 to 0x1F are reported.
        if (e.ListChar != 0 && e.ListChar < 0x20) {
            out.push_back({row + " ListChar", std::to_string(e.ListChar), "a control character"});
        }
        // The signature must have a stored length of exactly 8; the message shows that length, not
        // the bytes.
        if (e.PackId.stored_length() != 8) {
            out.push_back({row + " PackId", "length " + std::to_string(e.PackId.stored_length()),
                           "a signature is 8 bytes"});
        }
        if (e.SfxMode > 2) out.push_back({row + " SfxMode", std::to_string(e.SfxMode), "not in 0..2"});
        if (e.Repack > 2) out.push_back({row + " Repack", std::to_string(e.Repack), "not in 0..2"});
    }
    return out;
}

std::vector<std::string> ConfigValueReport(std::string_view cfg_name, const CfgRecord& record,
                                           const PackerTable& packers) {
    std::vector<std::string> lines;
    // Record lines come first, then packer-row lines, each prefixed by its file name.
    for (const auto& p : CheckCfgValues(record, packers)) lines.push_back(std::string(cfg_name) + ": " + p.text());
    for (const auto& p : CheckPackerRows(packers)) lines.push_back(std::string(kPackerFile) + ": " + p.text());
    return lines;
}

}  // namespace mrv
