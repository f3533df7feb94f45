/*
 * Turns the program's arguments into the parameters the checker reads, then reads options from
 * them into the run and configuration state and picks the run mode. DosParameters passes each
 * argument through Converted, which sorts host paths, options and DOS text, and only re-encodes
 * the arguments after "/U" so the uploader's name is never read as a path. FindLinuxRequest looks
 * at the raw arguments for help and version requests. SetRunMode must run after ParseOptions,
 * because it keeps the Base mode that only ParseOptions sets.
 */
#include "checker/drivers/command_line.h"

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/screens/checker_screen.h"
#include "common/files/wild_delete.h"
#include "common/log/debug_file.h"
#include "platform/dos_filesystem.h"
#include "platform/locale_text.h"
#include "platform/message_catalog.h"

namespace mrv {

namespace {

// The DOS name of a host path; a wildcard in its last part is kept and a
// trailing "/" becomes a trailing backslash.
std::optional<std::string> HostToDos(std::string_view host) {
    // A trailing "/" counts only when the path is longer than one character, so "/" alone stays
    // the root; "up/" becomes host "up" with trailing set.
    const bool trailing = host.size() > 1 && host.back() == '/';
    if (trailing) host.remove_suffix(1);
    std::string pattern;
    const auto slash = host.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? host : host.substr(slash + 1);
    if (HasWildcard(last)) {
        pattern = UpperCase(last);
        host = slash == std::string_view::npos ? std::string_view(".") : host.substr(0, slash == 0 ? 1 : slash);
    }
    // When the host path has no DOS name the result is empty, and each caller falls back to other
    // text.
    auto dos = Dos().dos_path_of_host(host);
    if (!dos) return std::nullopt;
    std::string out = *dos;
    if (!pattern.empty()) out = AddBackslash(out) + pattern;
    if (trailing) out = AddBackslash(out);
    return out;
}

// A parameter as the checker reads it: host paths become their DOS names,
// DOS text typed in the user's encoding becomes CP437.
std::string Converted(const std::string& arg) {
    // The upper-cased copy only classifies the argument; the text returned is built from arg, so
    // its case is kept.
    const std::string upper = UpperCase(arg);
    if (IsFixedForm(upper)) {
        // A "/C:" value holding a "/" is tried as a host path, e.g. "/c:/etc/x.cfg" becomes "/c:"
        // plus its DOS name; if that fails, the value is only re-encoded.
        if (upper[1] == 'C' && arg.find('/', 3) != std::string::npos) {
            if (auto dos = HostToDos(std::string_view(arg).substr(3))) return arg.substr(0, 3) + *dos;
        }
        return arg.substr(0, 3) + LocaleTextToCp437(std::string_view(arg).substr(3));
    }
    const bool has_backslash = arg.find('\\') != std::string::npos;
    const bool has_drive = arg.size() >= 2 && arg[1] == ':';
    if (has_backslash || has_drive) return LocaleTextToCp437(arg);
    if (!arg.empty() && arg.front() == '/') {
        // A single leading slash with no second one, such as "/SUB" or "/.ARJ", is an option.
        if (arg.find('/', 1) == std::string::npos) return LocaleTextToCp437(arg);  // an option
        // A host path with no DOS name is returned exactly as typed, without re-encoding.
        return HostToDos(arg).value_or(arg);
    }
    if (arg.find('/') != std::string::npos) return HostToDos(arg).value_or(arg);
    const std::string dos_text = LocaleTextToCp437(arg);
    // A name that is not an absolute DOS path is first tried as a host path; the CP437 text stands
    // only when that yields nothing.
    if (!Dos().absolute(dos_text, Wildcards::Allowed)) {
        if (auto dos = Dos().dos_path_of_host(arg)) return *dos;
    }
    return dos_text;
}

}  // namespace

// At least three characters are needed, so "/C:" with an empty value still counts as a fixed form.
bool IsFixedForm(std::string_view upper) {
    return upper.size() >= 3 && upper[0] == '/' && upper[2] == ':' &&
           (upper[1] == 'C' || upper[1] == 'T' || upper[1] == 'N' || upper[1] == 'P');
}

// "/B" alone is not base mode; SetRunMode reads it as OneFileB.
bool IsBaseOption(std::string_view upper) { return upper.starts_with("/B") && upper.find("/BASE") != std::string_view::npos; }

std::vector<std::string> DosParameters(const std::vector<std::string>& args) {
    std::vector<std::string> params;
    bool uploader = false;
    for (const auto& arg : args) {
        // The "/U" itself still goes through Converted and stays an option, since it has no second
        // slash.
        params.push_back(uploader ? LocaleTextToCp437(arg) : Converted(arg));
        if (!uploader && UpperCase(arg) == "/U") uploader = true;
    }
    return params;
}

LinuxRequest FindLinuxRequest(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "/U" || a == "/u") break;  // the uploader's name follows
        if (a == "--help" || a == "-h" || a == "/?") return LinuxRequest::Help;
        if (a == "--version") return LinuxRequest::Version;
    }
    return LinuxRequest::None;
}

void ParseOptions(RunState& run, ConfigState& config) {
    for (std::size_t i = 0; i < run.params.size(); ++i) {
        const std::string& param = run.params[i];
        const std::string upper = UpperCase(param);
        // The value keeps the typed case and is empty when the parameter has three characters or
        // fewer.
        const std::string value = param.size() > 3 ? param.substr(3) : std::string();
        if (upper == "/DEB") {
            Debug().DebugOn = true;
            OpenDebug(config.HomeDir + "Morvante.deb", run.argv);
        } else if (upper == "/Q&D") {
            QuickDelete = true;
        } else if (upper == "/SUB") {
            run.WithSubdirs = true;
        } else if (IsBaseOption(upper)) {
            run.RunMode = Base;
        } else if (upper == "/U") {
            // Every later parameter is appended with a trailing space ("/U Jo Do" gives "Jo Do "),
            // and the return stops option parsing there.
            for (std::size_t k = i + 1; k < run.params.size(); ++k) run.UploaderName += run.params[k] + " ";
            return;
        } else if (upper.rfind("/.", 0) == 0) {
            // Row 0 means no packer was found, so an unknown extension leaves the override as it
            // was.
            if (const int row = FindPacker(config.packers, upper.substr(2)); row != 0) {
                run.cvt_override = static_cast<std::uint8_t>(row);
            }
        } else if (IsFixedForm(upper)) {
            switch (upper[1]) {
                case 'C':
                    // The configuration name is cut to 79 characters.
                    config.CfgFileName = value.substr(0, 79);
                    run.config_named = true;
                    break;
                case 'T':
                    // "+" sets 2 and "-" sets 1; any other value leaves the touch override
                    // unchanged.
                    if (value == "+") run.TouchOverride = 2;
                    if (value == "-") run.TouchOverride = 1;
                    break;
                case 'N': {
                    const long n = IsNumber(value) ? std::stol(value) : 0;
                    // A value that is not a number, or is outside 0 to 65535, gives node 0.
                    run.NodeNr = (n >= 0 && n <= 0xFFFF) ? static_cast<std::uint16_t>(n) : 0;
                    break;
                }
                case 'P': {
                    const long n = IsNumber(value) ? std::stol(value) : -1;
                    // Only ports 0 to 8 are taken; anything else leaves the port override
                    // unchanged.
                    if (n >= 0 && n < 9) run.port_override = static_cast<std::uint8_t>(n);
                    break;
                }
            }
        }
    }
}

void SetRunMode(RunState& run) {
    if (run.RunMode == Base) return;
    // With no parameters the first is empty, which has no wildcard and no backslash, so the mode
    // falls to OneFile.
    const std::string first = run.params.empty() ? std::string() : UpperCase(run.params.front());
    if (first == "/A") {
        run.RunMode = OneFileA;
    } else if (first == "/B") {
        run.RunMode = OneFileB;
    } else if (HasWildcard(first) || (!first.empty() && first.back() == '\\')) {
        run.RunMode = WildCard;
    } else {
        run.RunMode = OneFile;
    }
}

void ShowUsage() {
    // One text for "/?", "-h" and "--help"; the exit codes are those of
    // exit_codes.h and of the README's table.
    static const char* const kLines[] = {
        TrNoop(" MORVANTE [<Modus>] [<Archiv>] [/C:<Datei.CFG>] [<Optionen>]"),
        "",
        TrNoop(" Modus :"),
        TrNoop(" /A       : bearbeitet [Archiv], Original bleibt sichtbar"),
        TrNoop(" /B       : tut den Rest von /A"),
        TrNoop(" /BASE    : checkt neue Archive in der File-Base"),
        TrNoop(" <nix>    : checkt [Archiv], Wildcards sind erlaubt"),
        "",
        TrNoop(" Optionen:"),
        TrNoop(" /C:<Datei.CFG> : andere Konfiguration (Name im Home-Verzeichnis oder Pfad)"),
        TrNoop(" /N:<Nr>  : Node-Nummer f\x81r MultiNode-Boxen"),
        TrNoop(" /P:<Nr>  : COM-Port-Nummer"),
        TrNoop(" /.<Ext>  : Neuen Cnvt-Packer einstellen (z.B. \"/.ARJ\")"),
        TrNoop(" /SUB     : Files in SubDirs im WildCard-Mode mitbearbeiten"),
        TrNoop(" /Q&D     : Schnelles Datei-L\x94schen f\x81r DOS"),
        TrNoop(" /DEB     : schreibt die Debug-Datei Morvante.deb ins Home-Verzeichnis"),
        TrNoop(" /T:+|-   : gepr\x81" "fte Archive bekommen das heutige Datum (+) oder nicht (-)"),
        TrNoop(" /U <Name>: Name des Uploaders f\x81r das Log (alles nach /U)"),
        TrNoop(" /?, -h, --help : diese Hilfe      --version : die Version"),
        "",
        TrNoop(" <Archiv> darf ein Linux-Pfad sein (/srv/bbs/up/foo.zip, up/*.zip, up/)."),
        TrNoop(" MRV_DRIVES=\"C=/srv/bbs;D=/srv/files\" legt die DOS-Laufwerke fest;"),
        TrNoop(" Home-Verzeichnis (MORVANTE.CFG, Listen, Logs): MRV_HOME, sonst"),
        TrNoop(" $XDG_CONFIG_HOME/morvante (~/.config/morvante)."),
        "",
        TrNoop(" Exitcode:  0 = gepr\x81" "ft und in Ordnung (auch: nichts zu tun, diese Hilfe)"),
        TrNoop("            1 = Archiv defekt oder verseucht (ein Archiv, /A) oder Abbruch;"),
        TrNoop("                in jedem Modus: ein defektes/verseuchtes Archiv blieb erreichbar"),
        TrNoop("            2 = Konfigurationsfehler (CFG, /C:, MRV_DRIVES, Home-Verzeichnis, Log)"),
        TrNoop("            3 = nicht gepr\x81" "ft (Scanner/Packer fehlt oder versagt, Zeitlimit,"),
        TrNoop("                Laufzeitfehler): das Archiv blieb unver\x84ndert"),
        TrNoop("           64 = falscher Aufruf (unbekannte Option, Archiv oder Verzeichnis"),
        TrNoop("                fehlt, kein Parameter): nichts wurde angefasst"),
        "",
    };
    // The lines are only marked for translation when declared and are translated here as they are
    // written; the last line goes through write_text instead of write_line.
    for (const char* line : kLines) Screen().write_line(Tr(line));
    Screen().write_text(Tr(" <Archiv>        Nur f\x81r nicht-Base-Modes"));
}

}  // namespace mrv
