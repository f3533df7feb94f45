/*
 * Runs DOS programs as Linux children and shows their output on the text screen. PlainExec chooses
 * between the built-in command processor and a direct start; RunCommandProcessor strips the
 * processor's own parameters and "/C", takes out redirections and resolves the program;
 * RunResolved maps paths and redirections to the host, builds a ChildSpec and runs it either here,
 * as one of the own tool personalities, or as a real child, streaming output through an
 * OutputWindow. EXECWIN and EXECSWAP wrap a start in saving, drawing and restoring the screen,
 * ScanExec picks one of them by SwapOn, and all of them read the shared ExecSettings that InitExec
 * resets.
 */
#include "exec/program_exec.h"

#include <cctype>
#include <cstdlib>
#include <functional>

#include "base/cp437.h"
#include "common/debug_hook.h"
#include "config/program_home.h"
#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "exec/command_resolution.h"
#include "exec/command_tail.h"
#include "platform/child_process.h"
#include "platform/dos_filesystem.h"
#include "tools/hosted_run.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

// Passed to SwapExec, which ignores both flags and paragraphs.
constexpr std::uint16_t kAllMethods = 0x207;
constexpr std::uint16_t kAllMemory = 0xFFFF;

// Shows a child's output in the current text window, as the DOS console
// showed it, and keeps its lines.
class OutputWindow {
public:
    // Keeps a reference to the caller's vector, which must outlive the window; RunResolved
    // declares its lines before the window for that reason.
    explicit OutputWindow(std::vector<std::string>& lines) : lines_(lines) {}
    void take(std::string_view bytes) {
        pending_.append(bytes);
        // Hold back a UTF-8 sequence cut at the end of the chunk.
        std::size_t keep = 0;
        // Looks back over at most the last three bytes for a lead byte. If pending ends in E2 82,
        // the 0x82 is a continuation byte, the E2 asks for 3 bytes but only 2 are there, so keep
        // is 2 and those bytes wait for the next chunk; an ASCII byte ends the search with nothing
        // held.
        for (std::size_t i = pending_.size(); i > 0 && i + 4 > pending_.size(); --i) {
            const auto c = static_cast<unsigned char>(pending_[i - 1]);
            if ((c & 0xC0) == 0xC0) {
                const std::size_t need = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
                if (pending_.size() - (i - 1) < need) keep = pending_.size() - (i - 1);
                break;
            }
            if ((c & 0x80) == 0) break;
        }
        const std::string ready = pending_.substr(0, pending_.size() - keep);
        pending_.erase(0, pending_.size() - keep);
        show(ready);
    }
    // Flushes held bytes even when their sequence never completed (show clamps the length), and
    // keeps an unfinished last line.
    void finish() {
        show(pending_);
        pending_.clear();
        if (!line_.empty()) lines_.push_back(line_);
        line_.clear();
        Screen80().present();
    }

private:
    // Converts one UTF-8 character at a time to CP437, so a character with no CP437 form becomes a
    // single "?". A newline goes to the screen as CR LF and closes a kept line; a CR is shown but
    // never kept in the lines.
    void show(std::string_view utf8) {
        std::string text;
        for (std::size_t i = 0; i < utf8.size();) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
            len = std::min(len, utf8.size() - i);
            auto cp = Utf8ToCp437(utf8.substr(i, len));
            const std::string piece = cp ? *cp : std::string("?");
            i += len;
            for (char ch : piece) {
                if (ch == '\n') {
                    lines_.push_back(line_);
                    line_.clear();
                    text += "\r\n";
                } else {
                    if (ch != '\r') line_ += ch;
                    text += ch;
                }
            }
        }
        Screen80().write(text);
        Screen80().present();
    }

    std::vector<std::string>& lines_;
    std::string pending_;
    std::string line_;
};

// The host directory of the current drive's current DOS directory (its root when it has none), or
// "/" when the drive has no host place.
std::string HostCwd() {
    const char drive = Dos().current_drive();
    auto host = Dos().host_path_of(std::string{drive, ':'} + Dos().current_dir(drive).value_or("\\"));
    return host ? *host : std::string("/");
}

// The end of a child that ran, with a debug line when it was ended for a
// reason of this run's own.
ExecResult EndOf(const ChildResult& child, std::string stop_reason) {
    ExecResult r = ExecResult::from_child(child);
    switch (r.end) {
        case ExecResult::End::Stopped:
            EmitDebugLine("EXEC : " + stop_reason + ", child ended");
            r.stop_reason = std::move(stop_reason);
            break;
        case ExecResult::End::TimedOut:
            EmitDebugLine("EXEC : time limit reached, child ended");
            break;
        case ExecResult::End::Cancelled:
            EmitDebugLine("EXEC : cancel request, child ended");
            break;
        default:
            break;
    }
    return r;
}

// A redirection file's host name; a leading ">" asks for appending. The DOS
// error when the name cannot be a file (its directory is missing, say).
DosError Redirect(const std::optional<std::string>& dos, std::optional<std::string>& host, bool* append) {
    // An absent redirection leaves the host name unset. Standard input passes no append flag, so a
    // leading ">" there stays part of the name.
    if (!dos) return DosError::None;
    std::string name = *dos;
    // ">LOG.TXT" sets append and looks up "LOG.TXT".
    if (append && !name.empty() && name.front() == '>') {
        *append = true;
        name.erase(0, 1);
    }
    auto path = Dos().host_path_of(name);
    if (!path) return path.error();
    host = *path;
    return DosError::None;
}

ExecResult RunResolved(const std::string& dos_program, std::string_view arguments, const Redirection& redirection) {
    auto host = Dos().host_path_of(dos_program);
    // A program name with no host place counts as a refused start with FileNotFound.
    if (!host) return ExecResult::refused(code_of(DosError::FileNotFound));
    ChildSpec spec;
    spec.host_program = *host;
    spec.argv.push_back(*host);
    for (auto& word : SplitCommandTail(arguments)) spec.argv.push_back(std::move(word));
    spec.host_cwd = HostCwd();
    // The initializer list runs all three lookups before any check; the first error, in order in,
    // out, err, is the one returned.
    for (const DosError e : {Redirect(redirection.in, spec.stdin_file, nullptr),
                             Redirect(redirection.out, spec.stdout_file, &spec.stdout_append),
                             Redirect(redirection.err, spec.stderr_file, &spec.stderr_append)}) {
        if (e != DosError::None) return ExecResult::redirection_failed(code_of(e));
    }
    spec.capture_output = true;
    spec.time_limit_seconds = Exec().time_limit_seconds;
    std::string stop_reason;
    if (Exec().watch) {
        // The watch is copied into the callback, and stop_reason is filled by reference with its
        // latest answer; an empty answer lets the child go on, and the reason survives for EndOf.
        spec.keep_going = [watch = Exec().watch, &stop_reason] {
            stop_reason = watch();
            return stop_reason.empty();
        };
    }
    std::vector<std::string> lines;
    OutputWindow window(lines);
    const std::function<void(std::string_view)> show = [&window](std::string_view bytes) { window.take(bytes); };
    // One of our own tool personalities runs here, in this process: only
    // the Linux tool it drives starts.
    const tools::Personality* own = tools::OwnPersonality(spec.host_program, ToolsHostDir());
    // Either path reports output through the same show callback and returns the same ChildResult
    // shape.
    const ChildResult child = own ? tools::RunHere(*own, spec, show) : RunChild(spec, show);
    // Called after the child has ended, so bytes held back for an incomplete character reach the
    // screen and the last line is kept.
    window.finish();
    ExecResult r = EndOf(child, std::move(stop_reason));
    r.output = std::move(lines);
    return r;
}

// Matches COMSPEC's program exactly, or any name whose base is COMMAND with no extension or
// ".COM", in any case: "c:\dos\command.com" counts.
bool IsCommandProcessor(const std::string& dos_program) {
    if (dos_program == ResolveComspec().program) return true;
    const DosPathParts parts = SplitDosPath(UpperCase(dos_program));
    return parts.name == "COMMAND" && (parts.ext.empty() || parts.ext == ".COM");
}

// The built-in command processor: its own parameters, then "/C" and a
// command: "X:" selects a drive; anything else is a program with arguments
// and redirections, started directly.
ExecResult RunCommandProcessor(std::string_view arguments, Redirection redirection) {
    // Skips the processor's own parameters word by word up to "/C" (in any case); "/E:512 /C DIR"
    // leaves " DIR", and "/CPROG" leaves "PROG". With no "/C" at all nothing runs and the result
    // is exit code 0.
    std::string text(arguments);
    std::size_t at = 0;
    for (;;) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos) return ExecResult::exited(0);  // no command: nothing to do
        const std::size_t end = text.find_first_of(" \t", at);
        const std::string word = UpperCase(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (word == "/C") {
            text = end == std::string::npos ? std::string() : text.substr(end);
            break;
        }
        if (word.rfind("/C", 0) == 0) {  // "/CPROG"
            text = text.substr(at + 2);
            break;
        }
        at = end == std::string::npos ? text.size() : end;
    }
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return ExecResult::exited(0);
    text.erase(0, first);
    // A lone "X:", blanks after it allowed, only selects a drive: exit code 0 on success, 1 when
    // the drive cannot be selected.
    if (text.size() >= 2 && text[1] == ':' && text.find_first_not_of(" \t", 2) == std::string::npos) {
        return ExecResult::exited(Dos().select_drive(text[0]) ? 0 : 1);
    }
    // Redirections written in the command override, stream by stream, those the caller passed in.
    if (const auto redir = text.find_first_of("<>"); redir != std::string::npos) {
        Redirection inner;
        // Bad redirection text gives DOS error 0, which the result reads as "its text was bad".
        if (!ParseRedirection(text, redir, inner)) return ExecResult::redirection_failed(0);
        if (inner.in) redirection.in = inner.in;
        if (inner.out) redirection.out = inner.out;
        if (inner.err) redirection.err = inner.err;
    }
    const auto name_end = text.find_first_of(" \t");
    std::string program = text.substr(0, name_end);
    const std::string rest = name_end == std::string::npos ? std::string() : text.substr(name_end);
    const int kind = ResolveProgram(program);
    // Negating the kind gives the not_found code: kBadName -3 becomes 3, kNoProcessor -7 becomes
    // 7, kNotFound 0 becomes kProgram 0.
    if (kind <= 0) return ExecResult::missing(static_cast<std::uint16_t>(-kind));
    // Only the processor was named, so there is nothing left to start.
    if (kind == resolve::kProcessorOnly) return ExecResult::exited(0);
    if (kind == resolve::kBatch) {
        // A DOS batch file cannot run here unless the host can execute it.
        auto host = Dos().host_path_of(program);
        // A batch file runs only when its host file is marked executable; otherwise the start is
        // refused as an invalid format.
        if (!host || !IsHostExecutable(*host)) {
            return ExecResult::refused(code_of(DosError::InvalidFormat));
        }
    }
    return RunResolved(program, rest, redirection);
}

}  // namespace

ExecSettings& Exec() {
    // One function-local object, shared by every caller for the whole run.
    static ExecSettings state;
    return state;
}

void InitExec(int screen_cols, int screen_rows) {
    ExecSettings& s = Exec();
    // Reset to defaults first, then the window follows the screen: 80 by 25 gives right 78 and
    // bottom 22.
    s = ExecSettings{};
    s.right = screen_cols - 2;
    s.bottom = screen_rows - 3;
    // Taken only when the variable is all digits and above zero; anything else keeps the 30-minute
    // default.
    if (const char* limit = std::getenv("MRV_EXEC_TIMEOUT"); limit && IsNumber(limit) && std::atoi(limit) > 0) {
        s.time_limit_seconds = std::atoi(limit);
    }
}

ExecResult PlainExec(std::string_view program, std::string_view arguments) {
    const std::string name(program);
    if (IsCommandProcessor(name)) return RunCommandProcessor(arguments, {});
    return RunResolved(name, arguments, {});
}

ExecResult EXECWIN(std::string_view program, std::string_view arguments) {
    const ExecSettings& s = Exec();
    EmitDebugLine("EXECWIN : " + std::string(program) + " " + std::string(arguments));
    PushScreen();
    const bool shadow = Toolkit().ShadowOn;
    // With bottom 22 the frame ends at row 24 and its shadow at 25, so the shadow stays on; the
    // previous setting is restored afterwards.
    Toolkit().ShadowOn = s.bottom + 2 <= 25;
    // The frame sits one cell outside the DOS window: left 3, top 14, right 78, bottom 22 give a
    // frame from 2,13 to 79,24.
    OpenTitledWindow(s.left - 1, s.top - 1, s.right + 1, s.bottom + 2, " DosScreen: ");
    Screen80().present();  // shown while the child runs, whether it writes or not
    ExecResult result = PlainExec(program, arguments);
    // The child's kept lines go to the debug file only after it has ended.
    for (const auto& line : result.output) EmitDebugLine("  " + line);
    PopScreen();
    Toolkit().ShadowOn = shadow;
    Screen80().present();
    return result;
}

int SwapStatus(int kind, int method, std::string_view program, std::string_view arguments) {
    (void)kind;
    (void)program;
    (void)arguments;
    // Only method chooses the label: below 0 "Exec", 0 "Spawn", 1 EMS, 2 XMS, anything higher
    // disk; kind, program and arguments are ignored.
    std::string text = method < 0 ? "Exec" : method == 0 ? "Spawn" : method == 1 ? "Swapping to EMS"
                                              : method == 2 ? "Swapping to XMS" : "Swapping to Disk";
    text = "[ " + text + ".. ]";
    TextScreen& scr = Screen80();
    const std::uint8_t attr = scr.attr();
    // The attribute's top bit is flipped for the status line only and restored right after it is
    // written.
    scr.set_attr(static_cast<std::uint8_t>(attr ^ 0x80));
    // Padded or cut to the window's width so the text fills the whole row.
    text.resize(static_cast<std::size_t>(scr.window_rect().x2 - scr.window_rect().x1 + 1), ' ');
    scr.write(text);
    scr.set_attr(attr);
    scr.present();
    return 0;
}

ExecResult SwapExec(std::string_view program, std::string_view arguments, std::uint16_t flags,
                    std::uint16_t paragraphs, bool new_environment) {
    (void)flags;
    (void)paragraphs;
    (void)new_environment;
    const CommandProcessor& processor = ResolveComspec();
    std::string prog(program);
    std::string args(arguments);
    const int kind = ResolveProgram(prog);
    if (kind <= 0) return ExecResult::missing(static_cast<std::uint16_t>(-kind));
    bool builtin = IsCommandProcessor(prog);
    if (kind == resolve::kBatch) {
        // A batch file goes through the built-in processor: with empty processor parameters,
        // "C:\X.BAT" and arguments "A" become "/c C:\X.BAT A", and RunCommandProcessor resolves
        // the name again.
        args = processor.params + "/c " + prog + " " + args;
        builtin = true;
    } else if (kind == resolve::kProcessorOnly) {
        args = processor.params + args;
        builtin = true;
    }
    Redirection redirection;
    // Redirections are taken out of the arguments here; RunCommandProcessor may still override
    // them with ones in its own command text.
    if (const auto at = args.find_first_of("<>"); at != std::string::npos) {
        if (!ParseRedirection(args, at, redirection)) return ExecResult::redirection_failed(0);
    }
    // A Linux process needs no memory swapped out: the start is a "Spawn",
    // which the status line shows and never refuses.
    (void)SwapStatus(kind, 0, prog, args);
    return builtin ? RunCommandProcessor(args, redirection) : RunResolved(prog, args, redirection);
}

ExecResult EXECSWAP(std::string_view program, std::string_view arguments) {
    const ExecSettings& s = Exec();
    EmitDebugLine("EXECSWAP : " + std::string(program) + " " + std::string(arguments));
    PushScreen();
    TextScreen& scr = Screen80();
    const int rows = scr.rows(), cols = scr.cols();
    // The whole screen is opened first so the line can be drawn two rows above the bottom, outside
    // the child's window.
    scr.window(1, 1, cols, rows);
    for (int x = 1; x <= cols; ++x) scr.put(x, rows - 2, ScreenCell{0xCD, scr.attr()});
    // The child's window covers row 13 to three rows above the bottom, cleared, with the separator
    // as its first line.
    scr.window(1, 13, cols, rows - 3);
    scr.clrscr();
    std::string separator = "\xCD\xCD\xB5 Schwabbin'... \xC6";
    separator.resize(static_cast<std::size_t>(cols), '\xCD');
    scr.write(separator);
    const std::string redirect = s.redirect_dir + "REDIR$$$.TMP";
    // Output goes to REDIR$$$.TMP in the redirect directory, "C:\REDIR$$$.TMP" with the default
    // setting.
    ExecResult result = SwapExec(program, std::string(arguments) + "> " + redirect, kAllMethods, kAllMemory, false);
    EmitDebugLine("ExecSwapError = " + std::to_string(result.dos_exit_code()));
    PopScreen();
    // The temporary output file is removed after the screen is restored, and the result of that
    // removal is only logged.
    const Status deleted = Dos().remove_file(redirect);
    EmitDebugLine("DelAfterSwap=" + std::to_string(code_of(deleted.error())));
    scr.present();
    return result;
}

ExecResult ScanExec(std::string_view program, std::string_view arguments) {
    return Exec().SwapOn ? EXECSWAP(program, arguments) : EXECWIN(program, arguments);
}

}  // namespace mrv
