/*
 * Turns a typed path into the text stored in a path field, or into a reason for refusing it.
 * TakeTypedPath converts a host path starting with "/" to its DOS name and expands the text to an
 * absolute DOS path without wildcards. It then upper-cases the path, applies the rule's disk
 * checks and applies the 79-character limit last. The two refusal-text functions give the same
 * PathRefusal in English or through the message catalogue.
 */
#include "editor/path_entry.h"

#include "base/cp437.h"
#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "common/files/file_queries.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"
#include "platform/message_catalog.h"

namespace mrv {

namespace {

bool IsDirectory(const std::string& path) {
    // A path whose attributes cannot be read counts as not a directory.
    auto attr = Dos().get_attributes(path);
    return attr && (*attr & attr::kDirectory);
}

}  // namespace

TakenPath TakeTypedPath(std::string_view text, PathRule rule) {
    // An empty text is accepted as None with an empty value, which clears the field.
    if (text.empty()) return {};
    std::string dos_text(text);
    if (text.front() == '/') {
        // The host text is converted from CP437 to UTF-8 before it is mapped to a DOS name.
        auto named = Dos().dos_path_of_host(Cp437ToUtf8(text));
        if (!named) return {PathRefusal::NoDosName, {}};
        dos_text = *named;
    }
    // A path with wildcards is refused here as Invalid.
    auto full = Dos().absolute(dos_text, Wildcards::Refused);
    if (!full) return {PathRefusal::Invalid, {}};
    std::string path = UpperCase(full->text());
    switch (rule) {
        case PathRule::ExistingFile: {
            auto attr = Dos().get_attributes(path);
            if (!attr) return {PathRefusal::NoSuchFile, {}};
            if (*attr & attr::kDirectory) return {PathRefusal::IsDirectory, {}};
            break;
        }
        case PathRule::FileInExistingDir: {
            // A root such as "C:\" has no file name part.
            if (full->is_root()) return {PathRefusal::NoName, {}};
            if (IsDirectory(path)) return {PathRefusal::IsDirectory, {}};
            // The file itself need not exist, but the directory that would hold it must.
            if (!DirExists(DropBackslash(SplitDosPath(path).dir))) return {PathRefusal::NoSuchDirectory, {}};
            break;
        }
        case PathRule::ExistingDir:
            // The trailing backslash is dropped before both the existence check and the length
            // check.
            path = DropBackslash(path);
            if (!DirExists(path)) return {PathRefusal::NoSuchDirectory, {}};
            break;
    }
    // The limit applies to the text as it would be stored, so under ExistingDir "C:\DIR\" is
    // measured without its final backslash.
    if (path.size() > kMaxPathText) return {PathRefusal::TooLong, {}};
    return {PathRefusal::None, path};
}

std::string_view RefusalText(PathRefusal refusal) {
    switch (refusal) {
        case PathRefusal::None: return "";
        case PathRefusal::Invalid: return "not a valid DOS path";
        case PathRefusal::NoDosName: return "the host path has no DOS name (is its drive mapped in MRV_DRIVES?)";
        case PathRefusal::NoSuchFile: return "no such file";
        case PathRefusal::IsDirectory: return "names a directory, not a file";
        case PathRefusal::NoName: return "names no file";
        case PathRefusal::NoSuchDirectory: return "the directory does not exist";
        case PathRefusal::TooLong: return "longer than the field's 79 characters";
    }
    // Reached only for a value outside the enumerators, which gets the same empty text as None.
    return "";
}

std::string_view RefusalTextOnScreen(PathRefusal refusal) {
    switch (refusal) {
        case PathRefusal::None: return "";
        case PathRefusal::Invalid: return Tr("Ung\x81ltiger Pfad");
        case PathRefusal::NoDosName: return Tr("Host-Pfad ohne DOS-Namen (MRV_DRIVES)");
        case PathRefusal::NoSuchFile: return Tr("Datei nicht gefunden");
        case PathRefusal::IsDirectory: return Tr("Das ist ein Verzeichnis");
        case PathRefusal::NoName: return Tr("Kein Dateiname");
        case PathRefusal::NoSuchDirectory: return Tr("Verzeichnis existiert nicht");
        case PathRefusal::TooLong: return Tr("Pfad l\x84nger als 79 Zeichen");
    }
    return "";
}

}  // namespace mrv
