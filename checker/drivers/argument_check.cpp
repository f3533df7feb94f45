#include "checker/drivers/argument_check.h"

#include "base/cp437.h"
#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/drivers/command_line.h"
#include "checker/state/exit_codes.h"
#include "config/read_config.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// An option by the rule DosParameters reads the command line with: a word
// starting with "/" without a second "/" (or one of the fixed forms, whose
// value may be a host path); a word starting with "-" is a Linux option.
bool IsOptionWord(const std::string& arg) {
    if (IsFixedForm(UpperCase(arg))) return true;
    if (!arg.empty() && arg.front() == '-') return true;
    return !arg.empty() && arg.front() == '/' && arg.find('/', 1) == std::string::npos;
}

bool KnownOption(const std::string& upper) {
    if (upper == "/DEB" || upper == "/Q&D" || upper == "/SUB" || upper == "/A" || upper == "/B" || upper == "/U") return true;
    if (IsBaseOption(upper)) return true;
    if (upper.rfind("/.", 0) == 0 && upper.size() > 2) return true;
    return IsFixedForm(upper);
}

// A parameter as shown in a message: as typed, control characters made
// visible, so that a hostile name cannot write to the caller's terminal.
std::string Shown(const std::string& arg) {
    std::string out = arg;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

ArgumentError Usage(const std::string& arg, const std::string& why) {
    return {arg.empty() ? why : Shown(arg) + ": " + why, exit_code::kUsage};
}

// The archive parameter must lead to what DOFILE would check: the files the
// pattern (an archive name, a wildcard, a directory ending in "\") matches.
std::optional<ArgumentError> CheckArchive(const std::string& arg, const std::string& param) {
    if (arg.empty() || param.empty()) return Usage("", "the archive name is empty (an empty file name from the upload hook?)");
    const bool wildcard = HasWildcard(param) || (!param.empty() && param.back() == '\\');
    auto abs = Dos().absolute(param, Wildcards::Allowed);
    if (!abs) return Usage(arg, "no such file or directory");
    std::string path = abs->text();
    if (param.back() == '\\') path = AddBackslash(path);
    DosPathParts parts = SplitDosPath(path);
    if (parts.name.empty()) parts.name = "*";
    if (parts.ext.empty()) parts.ext = ".*";
    auto entries = Dos().find_all(parts.dir + parts.name + parts.ext, attr::kArchive | attr::kDirectory);
    if (!entries) {
        if (entries.error() == DosError::NoMoreFiles) {
            if (wildcard) return std::nullopt;  // nothing to do: a normal run
            return Usage(arg, "no such file");
        }
        return Usage(arg, "no such directory");
    }
    if (wildcard) return std::nullopt;
    for (const auto& e : *entries) {
        if (!(e.attr & attr::kDirectory)) return std::nullopt;
    }
    return Usage(arg, "is a directory (end it with / to check the archives in it)");
}

std::optional<ArgumentError> CheckConfigFile(const std::string& arg, const std::string& param, const std::string& home_dir) {
    const std::string name = param.substr(3);
    if (name.empty()) return Usage(arg, "names no configuration file");
    const DosPathParts parts = SplitDosPath(name);
    // Without a home directory there is nothing a bare name could mean.
    if (!parts.dir.empty() || !home_dir.empty()) {
        const std::string path = ResolveConfigName(name, home_dir).path;
        auto attr = Dos().get_attributes(path);
        if (attr && !(*attr & attr::kDirectory)) return std::nullopt;
        return ArgumentError{Shown(arg) + ": Couldn't find CFG-File: " + Cp437ToUtf8(path), exit_code::kConfig};
    }
    return ArgumentError{Shown(arg) + ": Couldn't find CFG-File (no home directory yet)", exit_code::kConfig};
}

}  // namespace

std::optional<ArgumentError> CheckArguments(const std::vector<std::string>& args, const std::vector<std::string>& params,
                                            const std::string& home_dir) {
    if (args.empty() || params.size() != args.size()) {
        return Usage("", "no archive given (an empty file name from the upload hook?); morvante --help shows the usage");
    }
    bool base = false;
    std::vector<std::size_t> words;
    std::optional<ArgumentError> config_error;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::string& arg = args[i];
        const std::string upper = UpperCase(params[i]);
        if (!IsOptionWord(arg)) {
            words.push_back(i);
            continue;
        }
        if (!KnownOption(upper) || arg.front() == '-') return Usage(arg, "unknown option; morvante --help shows the usage");
        if (upper == "/U") break;  // the uploader's name follows, as typed
        if ((upper == "/A" || upper == "/B") && i != 0) return Usage(arg, "belongs in the first place");
        if (IsBaseOption(upper)) base = true;
        if (upper.rfind("/C:", 0) == 0 && !config_error) config_error = CheckConfigFile(arg, params[i], home_dir);
        if (config_error && config_error->exit_code == exit_code::kUsage) return config_error;
    }

    const std::string first = UpperCase(params.front());
    std::optional<std::size_t> archive_at;
    if (!base && first == "/A") archive_at = 1;
    if (!base && first != "/A" && first != "/B") archive_at = 0;
    // A "/B" run reads its own list; the archive a hook gives it as it gave
    // it to "/A" is passed over, as it always was.
    const std::size_t allowed_words = archive_at ? 1 : (first == "/B" && !base ? 1 : 0);
    if (words.size() > allowed_words) {
        const std::string& extra = args[words[allowed_words]];
        return Usage(extra, base ? "unexpected parameter (/BASE checks the file base, it takes no archive)"
                                 : "unexpected parameter (one archive per run; a name with blanks needs quotes)");
    }
    if (archive_at) {
        if (words.empty() || words.front() != *archive_at) {
            const std::string where = *archive_at == 0 ? "first" : "right after /A";
            if (words.empty()) return Usage(args.front(), "no archive given (it comes " + where + ")");
            return Usage(args[words.front()], "the archive comes " + where);
        }
        if (auto error = CheckArchive(args[*archive_at], params[*archive_at])) return error;
    }
    return config_error;
}

}  // namespace mrv
