/*
 * Tests or unpacks an archive through lsar and unar, but only after cross-checking them against a
 * listing that the program's own header reader has already checked. UnarRead first requires that
 * listing to pass ListingIsSafe, then asks lsar for a JSON listing. It demands that lsar's first
 * format name is one of the expected ones and that lsar's member names, normalised and sorted,
 * equal the listing's. Only then does it test with lsar -t, or unpack with unar into a fresh
 * hidden directory inside the current one, whose contents MoveUp carries up before that directory
 * is removed.
 */
#include "tools/unar_reader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tools/tool_support.h"

namespace mrv::tools {

namespace {

// The string values of one key in lsar's JSON, in order of appearance.
std::vector<std::string> JsonStrings(std::string_view json, std::string_view key) {
    std::vector<std::string> out;
    const std::string quoted = "\"" + std::string(key) + "\"";
    std::size_t at = 0;
    // Each occurrence of the quoted key is taken, wherever it stands in the text; an occurrence
    // whose value does not start with a quote (a number, say) is skipped.
    while ((at = json.find(quoted, at)) != std::string_view::npos) {
        at += quoted.size();
        while (at < json.size() && (json[at] == ' ' || json[at] == ':' || json[at] == '\n' || json[at] == '\t')) ++at;
        if (at >= json.size() || json[at] != '"') continue;
        std::string value;
        for (++at; at < json.size() && json[at] != '"'; ++at) {
            // A backslash as the very last character is kept as it is.
            if (json[at] != '\\' || at + 1 >= json.size()) {
                value += json[at];
                continue;
            }
            const char e = json[++at];
            if (e == 'u' && at + 4 < json.size()) {
                const unsigned code = static_cast<unsigned>(std::strtoul(std::string(json.substr(at + 1, 4)).c_str(), nullptr, 16));
                at += 4;
                // UTF-8 of the code point (lsar escapes only what JSON must).
                if (code < 0x80) value += static_cast<char>(code);
                else if (code < 0x800) value += {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
                else value += {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
            } else {
                value += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            }
        }
        out.push_back(std::move(value));
    }
    return out;
}

// Makes names comparable whatever the case and separator: "DIR\File.TXT" becomes "dir/file.txt".
std::string Normal(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Moves what unar wrote into the private directory up into the current
// one, every file by its own name (flat) or with its directories.
bool MoveUp(const std::filesystem::path& from, bool flat) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The walk visits a directory before its contents, so in the non-flat case each target
    // directory exists before its files are renamed into it.
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Any symbolic link stops the whole move with failure.
        if (it->is_symlink(ec)) return false;
        const fs::path rel = fs::relative(it->path(), from, ec);
        if (it->is_directory(ec)) {
            if (!flat) fs::create_directories(rel, ec);
            continue;
        }
        // Targets are relative paths, so they resolve against the current working directory.
        const fs::path target = flat ? rel.filename() : rel;
        fs::rename(it->path(), target, ec);
        if (ec) return false;
    }
    return !ec;
}

}  // namespace

// bad is the caller's failure code; it is returned for every refusal except a missing tool or an
// unreadable format.
int UnarRead(std::string_view who, const std::string& archive, const Listing& checked,
             std::initializer_list<std::string_view> formats, UnarJob job, int bad) {
    if (!ListingIsSafe(who, checked)) return bad;
    const auto lsar = FindTool(who, "lsar", "unar");
    if (!lsar) return kToolMissing;
    std::string json;
    if (RunToolCaptured(who, {*lsar, "-j", Operand(archive)}, json) != 0) {
        Say(who, "lsar cannot read the archive");
        return bad;
    }
    // Only the first format name that lsar gives is compared.
    const auto format = JsonStrings(json, "lsarFormatName");
    if (format.empty() || std::find(formats.begin(), formats.end(), format.front()) == formats.end()) {
        Say(who, "unar reads this file as " + (format.empty() ? std::string("nothing") : format.front()) +
                     ", not as this format; no installed tool reads it as such");
        return kNotPossible;
    }
    // Both lists are sorted before comparing, so order does not matter but duplicates must match
    // in number.
    std::vector<std::string> theirs = JsonStrings(json, "XADFileName"), ours;
    for (auto& n : theirs) n = Normal(n);
    for (const auto& m : checked.members) ours.push_back(Normal(m.name));
    std::sort(theirs.begin(), theirs.end());
    std::sort(ours.begin(), ours.end());
    if (theirs != ours) {
        Say(who, "unar lists other members than the archive's headers; no installed tool reads it as such");
        return kNotPossible;
    }
    if (job == UnarJob::Test) return RunTool(who, {*lsar, "-t", Operand(archive)}, ToolRun::Silent()) == 0 ? 0 : bad;
    const auto unar = FindTool(who, "unar", "unar");
    if (!unar) return kToolMissing;
    // mkdtemp replaces the X's in tmpl and creates the directory in the current one.
    char tmpl[] = ".mrv-unar.XXXXXX";
    if (!mkdtemp(tmpl)) {
        Say(who, "cannot make a private directory here");
        return bad;
    }
    // Made absolute so that unar's output path and the later remove_all refer to the same
    // directory.
    const std::filesystem::path priv = std::filesystem::absolute(tmpl);
    const int code = RunTool(who, {*unar, "-q", "-f", "-D", "-o", priv.string(), Operand(archive)});
    // MoveUp runs only when unar exited with 0.
    const bool moved = code == 0 && MoveUp(priv, job == UnarJob::UnpackFlat);
    std::error_code ec;
    // The private directory is removed in every case, along with anything a failed move left in
    // it.
    std::filesystem::remove_all(priv, ec);
    if (code == kToolMissing) return kToolMissing;
    return moved ? 0 : bad;
}

}  // namespace mrv::tools
