/*
 * Provides the command-line --show and --set for the configuration. --show loads a file and prints
 * each field as "Name = value" on standard output, with value warnings on standard error. --set
 * collects Name=value assignments from the arguments and, with "-", from standard input, and
 * applies them one by one to an encoded copy of the record. It runs the full value check over the
 * result and writes the file only if every assignment and the check pass. ParseAssignment accepts
 * the lines ShowFieldValue prints, so --show output can be fed back through standard input.
 * ScriptMessages keeps loader messages off standard output.
 */
#include "editor/cfg_script.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "base/cp437.h"
#include "base/string_helpers.h"
#include "config/config_messages.h"
#include "config/program_home.h"
#include "config/read_config.h"
#include "config/value_check.h"
#include "editor/editor_state.h"
#include "editor/path_entry.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

using K = CfgFieldKind;

// The loaders' messages on standard error, so that standard output holds
// only the fields.
class ScriptMessages : public ConfigMessages {
public:
    // Alerts and printed lines both become one standard-error line; print's colour byte is ignored
    // and log text is dropped.
    void alert(std::string_view text) override { Line(text); }
    void print(std::string_view text, std::uint8_t) override { Line(text); }
    void log(std::string_view) override {}

private:
    // Converts the CP437 text to UTF-8 and prefixes "mrvcfg: ".
    static void Line(std::string_view text) { std::fprintf(stderr, "mrvcfg: %s\n", Cp437ToUtf8(text).c_str()); }
};

// Takes text that is already UTF-8, so callers convert CP437 themselves.
void Error(const std::string& utf8) { std::fprintf(stderr, "mrvcfg: %s\n", utf8.c_str()); }

// CP437 text as --show prints it: control bytes as their PC glyphs (so a
// value stays on its line), a zero byte as U+2400.
std::string ShowText(std::string_view cp437) {
    std::string out;
    // Each byte is converted on its own with control bytes as glyphs, so no value breaks its line;
    // a zero byte is written as U+2400.
    for (char c : cp437) out += c == '\0' ? std::string("\u2400") : Cp437ToUtf8(std::string_view(&c, 1), Controls::AsGlyphs);
    return out;
}

std::string HexOf(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Two hex digits per byte, with no separators.
    for (std::uint8_t b : bytes) out += Hex2(b);
    return out;
}

std::optional<unsigned> ParseDecimal(std::string_view text) {
    // At most 9 digits keeps the value below 10^9, inside 32-bit unsigned; signs, blanks and the
    // empty string are refused.
    if (text.empty() || text.size() > 9) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

std::optional<unsigned> ParseHexByte(std::string_view text) {
    // Exactly two hex digits in either case: "0A" gives 10, while "7" and "100" are refused.
    if (text.size() != 2) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return value;
}

std::optional<unsigned> ParseFlag(std::string_view text) {
    const std::string v = UpperCase(text);
    // Matched without regard to case, so "on" and "Yes" give 1 and "off" gives 0.
    if (v == "1" || v == "ON" || v == "YES" || v == "TRUE") return 1u;
    if (v == "0" || v == "OFF" || v == "NO" || v == "FALSE") return 0u;
    return std::nullopt;
}

std::string BitNames() {
    std::string out;
    for (const BitName& b : BaseFlagNames()) out += (out.empty() ? "" : ", ") + std::string(b.name);
    return out;
}

// BaseFlags: a number, or bit names joined by "," "+" or blanks; "none" is 0.
std::optional<unsigned> ParseBits(std::string_view text, std::string& why) {
    // A decimal number is tried first, then "0x" with exactly two hex digits: "0x1F" gives 31,
    // while "0x100" falls through to the name parse and is reported as an unknown bit.
    if (auto n = ParseDecimal(text)) return n;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (auto h = ParseHexByte(text.substr(2))) return h;
    }
    unsigned bits = 0;
    std::string word;
    auto take = [&]() {
        // Empty words from doubled separators and the word "none" add no bit; an unknown word sets
        // why and stops the parse.
        if (word.empty() || UpperCase(word) == "NONE") return true;
        for (const BitName& b : BaseFlagNames()) {
            if (UpperCase(b.name) == UpperCase(word)) {
                bits |= b.bit;
                word.clear();
                return true;
            }
        }
        why = "unknown bit \"" + word + "\" (bits: " + BitNames() + ")";
        return false;
    };
    for (char c : text) {
        // Comma, plus and blank all end a word, so "a, b" yields an empty word between them that
        // take skips.
        if (c == ',' || c == '+' || c == ' ') {
            if (!take()) return std::nullopt;
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!take()) return std::nullopt;
    return bits;
}

PathRule RuleFor(const CfgField& field) {
    switch (field.kind) {
        // Log paths need an existing directory, directory paths need an existing directory, and
        // every other path kind needs an existing file.
        case K::LogPath: return PathRule::FileInExistingDir;
        case K::DirPath: return PathRule::ExistingDir;
        default: return PathRule::ExistingFile;
    }
}

// The value of a path field, by the rules of the pages (a host path is taken
// by its DOS name). The scanner may also be named as a program the search
// path finds ("SCAN.EXE", as the configuration stores our own scanner).
std::optional<std::string> PathValue(const CfgField& field, const std::string& cp437, std::string& why) {
    // A bare scanner name without \, / or : is stored upper-cased when InstalledProgramPath
    // resolves it to something other than the name itself; otherwise it goes through the
    // typed-path rule.
    if (field.name == "ScannerPath" && !cp437.empty() && cp437.find_first_of("\\/:") == std::string::npos &&
        InstalledProgramPath(Dos(), cp437) != cp437) {
        return UpperCase(cp437);
    }
    const TakenPath taken = TakeTypedPath(cp437, RuleFor(field));
    if (!taken.ok()) {
        why = std::string(RefusalText(taken.refusal));
        return std::nullopt;
    }
    return taken.value;
}

std::optional<std::string> DriveValue(const std::string& text, std::string& why) {
    const std::string upper = UpperCase(text);
    // One letter, or a letter and a colon, in either case: "c" gives "C:" when C is mapped.
    if (upper.empty() || upper.size() > 2 || upper[0] < 'A' || upper[0] > 'Z' || (upper.size() == 2 && upper[1] != ':')) {
        why = "not a drive letter and a colon";
        return std::nullopt;
    }
    // The letter must be one of the drive map's letters.
    for (char letter : Dos().drive_map().letters()) {
        if (letter == upper[0]) return std::string{letter, ':'};
    }
    why = std::string("drive ") + upper[0] + ": is not mapped (MRV_DRIVES)";
    return std::nullopt;
}

std::optional<unsigned> PackerIndexValue(const std::string& text, const PackerTable& packers, std::string& why) {
    // A number is taken as it is; FieldValueProblem checks the row later. "---" and "NONE" mean no
    // packer, and any other text is looked up as an extension, with FindPacker's 0 meaning no
    // match.
    if (auto n = ParseDecimal(text)) return n;
    const std::string upper = UpperCase(text);
    if (upper == "---" || upper == "NONE") return 0u;
    if (const int row = FindPacker(packers, upper); row != 0) return static_cast<unsigned>(row);
    why = "no row of the packer table has the extension \"" + text + "\"";
    return std::nullopt;
}

}  // namespace

std::string ShowFieldValue(const CfgImage& image, const CfgField& field) {
    switch (field.kind) {
        case K::Reserved: {
            const auto bytes = FieldBytes(image, field);
            std::size_t used = bytes.size();
            while (used > 0 && bytes[used - 1] == 0) --used;
            return HexOf(bytes.first(used));
        }
        case K::BitSet: {
            const unsigned bits = FieldNumber(image, field);
            std::string out;
            for (const BitName& b : BaseFlagNames()) {
                // Set bits are joined by commas without blanks, a form ParseBits reads back.
                if (bits & b.bit) out += (out.empty() ? "" : ",") + std::string(b.name);
            }
            return out.empty() ? "none" : out;
        }
        case K::Char: return ShowText(std::string(1, static_cast<char>(FieldNumber(image, field))));
        default: break;
    }
    if (IsTextKind(field.kind)) return ShowText(FieldText(image, field));
    return std::to_string(FieldNumber(image, field));
}

std::optional<Assignment> ParseAssignment(std::string_view text) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view name = text.substr(0, eq);
    std::string_view value = text.substr(eq + 1);
    // "Name = value" as --show prints it: one blank on each side of "=".
    if (!name.empty() && name.back() == ' ' && !value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    // A line with nothing before "=" is refused like one without "=".
    if (name.empty()) return std::nullopt;
    return Assignment{std::string(name), std::string(value)};
}

std::optional<std::string> ApplyAssignment(CfgImage& image, const Assignment& a, const PackerTable& packers) {
    // Changes are made to the copy next; image is replaced only when the final value check
    // accepts, so a refused assignment leaves image untouched.
    const CfgField* field = FindCfgField(a.name);
    if (!field) return std::string("no such field (mrvcfg --show lists them)");
    // The value is converted to CP437 before any parsing, so every kind sees the bytes the record
    // stores.
    const auto cp437 = Utf8ToCp437(a.value);
    if (!cp437) return std::string("holds a character code page 437 does not have");
    CfgImage next = image;
    std::string why;
    switch (field->kind) {
        case K::Flag: {
            const auto v = ParseFlag(*cp437);
            if (!v) return std::string("not 0 or 1");
            SetFieldNumber(next, *field, *v);
            break;
        }
        case K::Number:
        case K::Choice: {
            const auto v = ParseDecimal(*cp437);
            if (!v) return std::string("not a number");
            // Two-byte fields take up to 65535, one-byte fields up to 255. For a one-byte Number,
            // 300 gives "not in 0..max", while values that fit but exceed max are caught by
            // FieldValueProblem at the end.
            const unsigned limit = field->width == 2 ? 0xFFFF : 0xFF;
            if (*v > limit && field->kind == K::Number) return "not in 0.." + std::to_string(field->max);
            if (*v > limit) {
                std::string list;
                for (std::uint8_t c : field->choices) list += (list.empty() ? "" : ", ") + std::to_string(c);
                return "not one of " + list;
            }
            SetFieldNumber(next, *field, *v);
            break;
        }
        case K::BitSet: {
            const auto v = ParseBits(*cp437, why);
            if (!v) return why.empty() ? std::string("not a number nor bit names") : why;
            // A bit set must fit one byte.
            if (*v > 0xFF) return std::string("not in 0..255");
            SetFieldNumber(next, *field, *v);
            break;
        }
        case K::Char:
            // Exactly one CP437 byte is required, so "" and "ab" are refused.
            if (cp437->size() != 1) return std::string("not one character");
            SetFieldNumber(next, *field, static_cast<std::uint8_t>((*cp437)[0]));
            break;
        case K::PackerIndex: {
            const auto v = PackerIndexValue(*cp437, packers, why);
            if (!v) return why;
            // Values up to 255 are stored here; a row past the table or an inactive row is refused
            // by FieldValueProblem below.
            if (*v > 0xFF) return std::string("beyond the packer table (0..20)");
            SetFieldNumber(next, *field, *v);
            break;
        }
        case K::Reserved: {
            const auto bytes = FieldBytes(next, *field);
            // An even number of hex digits, at most two per field byte; the field is cleared in
            // the copy first, so a shorter value is zero-filled and "" clears it.
            if (cp437->size() % 2 != 0 || cp437->size() / 2 > bytes.size()) {
                return "not up to " + std::to_string(bytes.size()) + " bytes in hexadecimal";
            }
            std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
            for (std::size_t i = 0; i < cp437->size() / 2; ++i) {
                const auto b = ParseHexByte(std::string_view(*cp437).substr(2 * i, 2));
                if (!b) return std::string("not hexadecimal");
                bytes[i] = static_cast<std::uint8_t>(*b);
            }
            break;
        }
        default: {
            // Paths keep their case until they are DOS paths: a host path's
            // case matters.
            const bool is_path = field->kind == K::FilePath || field->kind == K::LogPath || field->kind == K::DirPath;
            // Non-path texts are upper-cased when the field requires it; path texts are
            // upper-cased, if at all, by PathValue.
            std::string text = field->upper && !is_path ? UpperCase(*cp437) : *cp437;
            if (is_path) {
                const auto path = PathValue(*field, text, why);
                if (!path) return why;
                text = *path;
            } else if (field->kind == K::Drive) {
                const auto drive = DriveValue(text, why);
                if (!drive) return why;
                text = *drive;
            }
            // Length is checked after conversion, so the stored DOS path or drive text is what
            // must fit.
            if (text.size() > field->width) {
                return "too long for its field (" + std::to_string(field->width) + " characters)";
            }
            SetFieldText(next, *field, text);
            break;
        }
    }
    if (auto problem = FieldValueProblem(next, *field, packers)) return problem;
    image = next;
    return std::nullopt;
}

int ShowCommand(const std::vector<std::string>& args) {
    // Zero or one file argument.
    if (args.size() > 1) {
        Error("--show takes one file name at most");
        return 2;
    }
    // Messages are installed before loading, so whatever the loader says goes to standard error.
    InstallMessages(std::make_unique<ScriptMessages>());
    const std::string given = args.empty() ? std::string() : args[0];
    const auto dos = CfgArgumentToDos(given);
    EditorState state;
    if (!dos) {
        Error("no DOS name for " + given + " (is its directory on a drive of MRV_DRIVES?)");
        return 2;
    }
    if (!LoadEditorConfig(state, *dos, true)) return 2;
    const CfgImage image = state.config.cfg.Encode();
    std::string out;
    for (const CfgField& field : CfgFields()) {
        const std::string value = ShowFieldValue(image, field);
        // A reserved field is printed only if it holds a nonzero byte.
        if (field.kind == K::Reserved && value.empty()) continue;  // zero, as a new record has them
        out += std::string(field.name) + " = " + value + "\n";
    }
    // Standard output is flushed before the warnings go to standard error, so on one terminal the
    // fields come first.
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    // Warnings leave the exit status at 0.
    for (const auto& line : ConfigValueReport(CfgFileNameOf(state.config.CfgFileName), state.config.cfg,
                                              state.config.packers)) {
        Error("warning: " + Cp437ToUtf8(line));
    }
    return 0;
}

int SetCommand(const std::vector<std::string>& args) {
    std::vector<Assignment> assignments;
    std::string file;
    bool from_input = false;
    // Arguments are "--file X", "--file=X", "-" for standard input, or Name=value; any other
    // argument stops with status 2 before anything is loaded.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--file") {
            if (i + 1 >= args.size()) {
                Error("--file needs a file name");
                return 2;
            }
            file = args[++i];
        } else if (a.rfind("--file=", 0) == 0) {
            file = a.substr(7);
        } else if (a == "-") {
            from_input = true;
        } else if (auto parsed = ParseAssignment(a)) {
            assignments.push_back(*parsed);
        } else {
            Error("\"" + a + "\" is not Name=value");
            return 2;
        }
    }
    if (from_input) {
        std::string line;
        int number = 0;
        // Carriage returns are stripped, and blank lines and lines starting with "#" are skipped;
        // number counts every line, so errors name the real line.
        while (std::getline(std::cin, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line.front() == '#') continue;
            auto parsed = ParseAssignment(line);
            if (!parsed) {
                Error("standard input, line " + std::to_string(number) + ": not \"Name = value\"");
                return 2;
            }
            assignments.push_back(*parsed);
        }
    }
    // Standard input that held only comments also counts as no assignment.
    if (assignments.empty()) {
        Error("--set needs at least one Name=value");
        return 2;
    }
    InstallMessages(std::make_unique<ScriptMessages>());
    const auto dos = CfgArgumentToDos(file);
    if (!dos) {
        Error("no DOS name for " + file + " (is its directory on a drive of MRV_DRIVES?)");
        return 2;
    }
    EditorState state;
    // A missing file is not an error here: the record starts from the defaults.
    if (!LoadEditorConfig(state, *dos, true, MissingFile::StartsFromDefaults)) return 2;
    CfgImage image = state.config.cfg.Encode();
    // Assignments apply in order, so a later one to the same name wins; the first refusal stops
    // with nothing saved.
    for (const Assignment& a : assignments) {
        if (auto why = ApplyAssignment(image, a, state.config.packers)) {
            Error(a.name + "=" + a.value + ": " + *why + "; nothing saved");
            return 2;
        }
    }
    // The whole check runs only after all assignments, since pairs such as Semaphores with
    // MultiLine can hold only once both are set; Semaphores=1 alone while MultiLine is 0 is
    // refused.
    const auto problems = CheckCfgValues(image, state.config.packers);
    for (const auto& p : problems) Error(Cp437ToUtf8(p.text()));
    if (!problems.empty()) {
        Error("nothing saved; set the fields named above as well");
        return 2;
    }
    const std::string& path = state.config.CfgFileName;
    const Status written = WriteConfig(*CfgRecord::Decode(image), path);
    if (!written) {
        Error("cannot save " + Cp437ToUtf8(path) + ": DOS error " + std::to_string(code_of(written.error())) + " (" +
              std::string(describe(written.error())) + "); the old file is unchanged");
        return 2;
    }
    std::string saved = "Saved " + Cp437ToUtf8(path);
    // The host path is added to the message when the DOS path maps to one.
    if (const auto host = Dos().host_path_of(path)) saved += " (" + *host + ")";
    std::printf("%s\n", saved.c_str());
    return 0;
}

}  // namespace mrv
