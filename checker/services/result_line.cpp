#include "checker/services/result_line.h"

#include <vector>

#include "base/cp437.h"
#include "checker/screens/checker_screen.h"
#include "common/files/file_queries.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// Where the file is now: under its present name (after a conversion, the
// new extension), else where a bad or infected one was moved or renamed to,
// else under its old name.
std::string WhereNow(const Upload& upload, const ConfigState& config) {
    std::vector<std::string> places = {upload.dir + upload.name + upload.ext};
    if (upload.verdict.refused()) {
        const std::string dir = (upload.verdict.infected() ? config.cfg.VirDir : config.cfg.BadDir).str();
        places.push_back(dir.empty() ? upload.dir + upload.name + (upload.verdict.infected() ? ".VIR" : ".BAD")
                                     : dir + "\\" + upload.name + upload.ext);
    }
    places.push_back(upload.dir + upload.name + upload.old_ext);
    for (const auto& place : places) {
        if (FileExists(place)) return ShownPath(place);
    }
    return "-";
}

}  // namespace

std::string ShownPath(const std::string& dos_path) {
    if (auto host = Dos().host_path_of(dos_path)) return *host;
    return Cp437ToUtf8(dos_path);
}

std::string VerdictText(const Upload& upload) {
    // A virus or a broken archive found before a failure stays the verdict.
    switch (upload.verdict.kind()) {
        case VerdictKind::infected: return "Found Virus";
        case VerdictKind::bad: return "Archive is bad";
        case VerdictKind::not_checked: return "Not checked: " + upload.verdict.reason();
        case VerdictKind::pending:
        case VerdictKind::good: break;
    }
    if (upload.password_protected) return "Password protected";
    if (upload.nothing_for_me) return "Nothing for me";
    return "No problems detected";
}

std::string ResultLine(const std::string& shown_as_found, const Upload& upload, const ConfigState& config) {
    return TerminalSafe(shown_as_found + ": " + VerdictText(upload) + " -> " + WhereNow(upload, config));
}

std::string TerminalSafe(std::string_view text) {
    // An upload's name is the uploader's text: a line break or a control
    // sequence in it must not make a second result line or redraw a screen.
    // C0, DEL and C1 controls become "?", C1 both as UTF-8 (C2 80..C2 9F) and
    // as the single bytes 80h..9Fh an 8-bit terminal takes for them (CSI 9Bh);
    // so does every byte that is no part of a well-formed UTF-8 sequence.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += lead < 0x20 || lead == 0x7F ? '?' : static_cast<char>(lead);
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        bool whole = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        const bool c1 = whole && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (!whole || c1) {
            out += '?';
            i += whole ? length : 1;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

void ReportArchiveResult(const std::string& shown_as_found, const Upload& upload) {
    Screen().result_line(ResultLine(shown_as_found, upload, Checker().config));
}

}  // namespace mrv
