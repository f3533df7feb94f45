/*
 * Identifies an archive by matching its first eight bytes against the packer table's signatures
 * and by looking for a ZIP directory at its end, checks ARJ and ZIP authenticity seals, finds
 * further ARJ volumes, and runs packer programs. Detection and execution both read shared state
 * through Checker() (the config's packer table and VerifyArchive, the run's upload) and the file
 * system through Dos(). ReadArchiveContent builds the ArchiveContent that PackerForContent and
 * TwoFormats consume; UNPACKFILE also reads it, to refuse a ZIP before its packer runs. Every
 * packer run goes through RunChecked, which hands a tool failure to MarkIfToolFailed before any
 * exit code is judged.
 */
#include "checker/archive/archive_ops.h"

#include "checker/archive/unpack_limits.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/byte_reader.h"
#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/not_checked.h"
#include "checker/services/run_end.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/log/log_file.h"
#include "config/packer_table.h"
#include "exec/program_exec.h"
#include "platform/console.h"
#include "platform/dos_filesystem.h"
#include "platform/fatal_signals.h"

namespace mrv {

namespace {

// Signatures, and the heads read to compare with them, are this many bytes; a shorter file can
// match no signature.
constexpr std::size_t kIdBytes = 8;
constexpr std::uint16_t kZipAvInfo = 0x0007;  // PKWARE's authenticity verification block
constexpr std::uint8_t kArjSecured = 0x02, kArjAnsiSecured = 0x40;

std::string CurrentArchive() {
    const RunState& run = Checker().run;
    return run.upload.dir + run.upload.name + run.upload.ext;
}

// A zero byte in the row's signature is a wildcard: a signature 60 EA 00 00 00 00 00 00 matches
// any file starting 60 EA. bytes must hold at least kIdBytes bytes.
bool SignatureMatches(const PackerEntry& row, const std::uint8_t* bytes) {
    const auto id = MatchSignature(row);
    for (std::size_t i = 0; i < kIdBytes; ++i) {
        if (id[i] != 0 && id[i] != bytes[i]) return false;
    }
    return true;
}

// An all-zero signature counts as none, since as a pattern it would match every file.
bool HasSignature(const PackerEntry& row) {
    for (const std::uint8_t b : MatchSignature(row)) {
        if (b != 0) return true;
    }
    return false;
}

// Reads up to n bytes from an open file.
std::vector<std::uint8_t> ReadBytes(DosFile& file, std::size_t n) {
    std::vector<std::uint8_t> buf(n);
    auto got = file.read(buf);
    // A failed read gives an empty buffer and a short read a shorter one, so callers test the size
    // to learn what arrived.
    buf.resize(got ? *got : 0);
    return buf;
}

// Walks the ZIP headers from the start; true when one carries an "AV Info"
// extra block. Unknown signatures, short reads and the end stop the walk.
bool ZipHasAvInfo(DosFile& file) {
    // The walk goes from header to header through the local headers and then the central
    // directory, each header's position derived from the one before.
    std::uint32_t pos = 0;
    for (;;) {
        if (!file.seek(pos)) return false;
        const auto sig = ReadBytes(file, 4);
        if (sig.size() < 4 || sig[0] != 'P' || sig[1] != 'K') return false;
        // The name length, followed by the extra-field length, and the
        // compressed size, at their offsets behind the signature.
        std::size_t fixed = 0, name_at = 0, size_at = 0;
        if (sig[2] == 3 && sig[3] == 4) {
            // Local header: 26 fixed bytes after the signature, name length at 22 (extra length
            // follows it), compressed size at 14; the central header has 42 fixed bytes, name
            // length at 24, size at 16.
            fixed = 26, name_at = 22, size_at = 14;
        } else if (sig[2] == 1 && sig[3] == 2) {
            fixed = 42, name_at = 24, size_at = 16;
        } else {
            return false;
        }
        const auto head = ReadBytes(file, fixed);
        if (head.size() < fixed) return false;
        ByteReader r(head);
        r.seek(name_at);
        const std::uint16_t name_len = r.u16();
        const std::uint16_t extra_len = r.u16();
        r.seek(size_at);
        const std::uint32_t compressed = r.u32();
        // Example: a local header at 0 with a 9-byte name puts its extra field at 0 + 4 + 26 + 9 =
        // 39.
        const std::uint32_t extra_pos = pos + 4 + static_cast<std::uint32_t>(fixed) + name_len;
        if (extra_len > 0) {
            if (!file.seek(extra_pos)) return false;
            const auto extra = ReadBytes(file, extra_len);
            ByteReader blocks(extra);
            // Each extra block is a 2-byte ID and a 2-byte length followed by that many bytes;
            // fewer than 4 bytes left ends the field.
            while (blocks.remaining() >= 4) {
                const std::uint16_t id = blocks.u16();
                const std::uint16_t len = blocks.u16();
                if (id == kZipAvInfo) return true;
                blocks.skip(len);
            }
        }
        // A central header's "compressed size" is no data that follows it.
        const std::uint32_t data = sig[2] == 3 ? compressed : 0;
        // Continuing the example with no extra field and 100 compressed bytes, the next header is
        // read at 39 + 0 + 100 = 139.
        pos = extra_pos + extra_len + data;
    }
}

}  // namespace

bool EscHit() {
    // The key is read before CancelRequested is tested, so a pending key is taken even when a
    // cancel was already asked for.
    auto key = ActiveConsole().poll_key();
    return CancelRequested() || (key && (*key == 27 || *key == 45));  // Esc, "-" (and the code of Alt+X)
}

bool VerifyPackId(std::string_view path, const PackerEntry& row) {
    // With VerifyArchive off every file passes, whatever its bytes.
    if (!Checker().config.cfg.VerifyArchive) return true;
    auto file = Dos().open(path, OpenMode::ReadOnly);
    // A file that cannot be opened passes too: the log says the extension decides.
    if (!file) {
        LogLine("  ! Error while opening " + CurrentArchive() + " for arc-verification.");
        LogLine("    Reading archiv from extension");
        return true;
    }
    const auto head = ReadBytes(*file, kIdBytes);
    // The length test comes before the signature test, so a file shorter than eight bytes fails
    // even for a row without a signature.
    if (head.size() < kIdBytes) return false;
    if (!HasSignature(row)) return true;
    return SignatureMatches(row, head.data());
}

int FindPacker(std::string_view extension, bool verify) {
    const int row = FindPacker(Checker().config.packers, extension);
    // Row 0 means the extension has no row; verification can only turn a row into 0, never choose
    // another.
    if (row == 0 || !verify) return row;
    return VerifyPackId(CurrentArchive(), Checker().config.packers.rows[static_cast<std::size_t>(row)]) ? row : 0;
}

int FindPackerById(const std::array<std::uint8_t, 8>& bytes) {
    const PackerTable& table = Checker().config.packers;
    // Row 0 is skipped, and the first matching row wins, so table order settles signatures that
    // overlap.
    for (std::size_t row = 1; row < PackerTable::kRows; ++row) {
        if (HasSignature(table.rows[row]) && SignatureMatches(table.rows[row], bytes.data())) {
            return static_cast<int>(row);
        }
    }
    return 0;
}

std::vector<std::string> FurtherArjVolumes(std::string_view archive, std::string_view named_as) {
    constexpr std::uint8_t kArjVolume = 0x04;  // the main header's "more volumes follow"
    constexpr int kLastTwoDigit = 99, kMostVolumes = 999;
    // A volume starts with the ARJ header ID 60h EAh; its flag byte 8 tells through more whether
    // another volume follows.
    auto is_volume_start = [](std::string_view path, bool* more) {
        auto file = Dos().open(path, OpenMode::ReadOnly);
        if (!file) return false;
        const auto head = ReadBytes(*file, 32);
        if (head.size() < 32 || head[0] != 0x60 || head[1] != 0xEA) return false;
        *more = (head[8] & kArjVolume) != 0;
        return true;
    };
    std::vector<std::string> volumes;
    bool more = false;
    if (!is_volume_start(archive, &more)) return volumes;
    const DosPathParts parts = SplitDosPath(named_as);
    // The volumes' letter is the first letter of named_as's extension: ".ARJ" gives 'A'; an
    // extension without letters gives 'A'.
    const char first = parts.ext.size() > 1 ? parts.ext[1] : 'A';
    for (int n = 1; more && n <= kMostVolumes; ++n) {
        std::string ext = std::to_string(n);
        // n = 1 gives "A01", n = 10 gives "A10", n = 100 gives "100" with no letter.
        ext = n <= kLastTwoDigit ? std::string(1, first) + (n < 10 ? "0" : "") + ext : ext;
        const std::string volume = parts.dir + parts.name + "." + ext;
        // The walk ends at the first missing or foreign volume, or after a volume whose flag says
        // none follows, since each call updates more.
        if (!is_volume_start(volume, &more)) break;
        volumes.push_back(volume);
    }
    return volumes;
}

bool ArcSecured(std::string_view path) { return ArcSecured(path, SplitDosPath(path).ext); }

bool ArcSecured(std::string_view path, std::string_view format_extension) {
    std::string ext = UpperCase(format_extension);
    // "arj" and ".arj" both become ".ARJ" before the comparison.
    if (!ext.empty() && ext.front() != '.') ext.insert(0, ".");
    if (ext != ".ARJ" && ext != ".ZIP") return false;
    auto file = Dos().open(path, OpenMode::ReadOnly);
    if (!file) return false;
    if (ext == ".ARJ") {
        const auto head = ReadBytes(*file, 32);
        // The flags of an ARJ main header only: a program's header (a
        // self-extracting ARJ) has other bytes there.
        return head.size() >= 32 && head[0] == 0x60 && head[1] == 0xEA && (head[8] & (kArjSecured | kArjAnsiSecured)) != 0;
    }
    return ZipHasAvInfo(*file);
}

namespace {

// The end of a ZIP file: the end-of-central-directory record, found where
// ZIP readers look for it, in the last 64 KiB and 22 bytes, its comment
// reaching exactly to the end of the file.
bool EndsWithZipDirectory(DosFile& file, std::uint32_t* entries) {
    // The end record has 22 fixed bytes and a comment of at most 0xFFFF bytes, so it starts within
    // the last 65,557 bytes.
    constexpr std::uint32_t kRecord = 22, kMaxComment = 0xFFFF;
    const auto size = file.size();
    if (!size || *size < kRecord) return false;
    const std::uint32_t tail = static_cast<std::uint32_t>(std::min<std::uint64_t>(*size, kRecord + kMaxComment));
    if (!file.seek(static_cast<std::uint32_t>(*size - tail))) return false;
    const auto bytes = ReadBytes(file, tail);
    if (bytes.size() != tail) return false;
    // p runs backward from tail - 22 to 0, so the record starting nearest the end is tried first.
    for (std::size_t p = tail - kRecord + 1; p-- > 0;) {
        if (bytes[p] != 'P' || bytes[p + 1] != 'K' || bytes[p + 2] != 5 || bytes[p + 3] != 6) continue;
        // The comment length is the record's little-endian 16-bit value at offset 20.
        const std::size_t comment = bytes[p + 20] | static_cast<std::size_t>(bytes[p + 21]) << 8;
        // Example: with a 100-byte tail and a 10-byte comment, only a record at 68 ends exactly at
        // the end of the file and is accepted.
        if (p + kRecord + comment == tail) {
            // The total of entries in the central directory; past 65,534
            // the ZIP64 end record, which the locator before this one names,
            // holds it.
            *entries = bytes[p + 10] | static_cast<std::uint32_t>(bytes[p + 11]) << 8;
            constexpr std::size_t kLocator = 20, kZip64End = 56, kZip64Total = 32;
            // The ZIP64 locator ("PK\6\7", 20 bytes) must sit directly before the end record;
            // without it 0xFFFF stands as read.
            if (*entries == 0xFFFF && p >= kLocator && bytes[p - kLocator] == 'P' && bytes[p - kLocator + 1] == 'K' &&
                bytes[p - kLocator + 2] == 6 && bytes[p - kLocator + 3] == 7) {
                ByteReader locator(std::span<const std::uint8_t>(bytes).subspan(p - kLocator, kLocator));
                // The locator's 64-bit offset of the ZIP64 end record is at its offset 8.
                locator.seek(8);
                const std::uint64_t at_low = locator.u32();
                const std::uint64_t at = at_low | static_cast<std::uint64_t>(locator.u32()) << 32;
                if (locator.ok() && at < *size && file.seek(static_cast<std::int64_t>(at))) {
                    const auto end64 = ReadBytes(file, kZip64End);
                    ByteReader r(end64);
                    if (r.u32() == 0x06064B50) {  // "PK\6\6"
                        r.seek(kZip64Total);
                        const std::uint64_t total_low = r.u32();
                        const std::uint64_t total = total_low | static_cast<std::uint64_t>(r.u32()) << 32;
                        // The 64-bit total is cut to UINT32_MAX so it fits entries.
                        if (r.ok()) *entries = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX));
                    }
                }
            }
            // A found record counts even when the ZIP64 record cannot be read; entries then stays
            // 0xFFFF.
            return true;
        }
    }
    return false;
}

// A program's label for messages: its DOS name without the directory; for
// the command processor, the program it was asked to run ("/C PKZIP ...").
std::string ProgramLabel(std::string_view program, std::string_view arguments) {
    const DosPathParts parts = SplitDosPath(program);
    const std::string name = UpperCase(parts.name + parts.ext);
    // Example: "COMMAND.COM" with "/c pkzip -t x.zip" gives "PKZIP", the inner name going through
    // the same split and upper-casing.
    if (name == "COMMAND.COM") {
        const std::string args = UpperCase(arguments);
        const auto c = args.find("/C");
        const auto start = c == std::string::npos ? c : args.find_first_not_of(" \t", c + 2);
        if (start != std::string::npos) {
            const auto end = args.find_first_of(" \t<>", start);
            return ProgramLabel(args.substr(start, end == std::string::npos ? end : end - start), "");
        }
    }
    return name.empty() ? std::string("the packer") : name;
}

// Runs a packer program for the test and unpack steps. A program that could
// not do its job (not started, no tool behind it, ended abnormally) marks the
// upload not checked: nothing then judges the archive.
std::optional<std::uint16_t> RunChecked(std::string_view program, std::string_view arguments, PackerExit* exit = nullptr) {
    const ExecResult result = EXECWIN(program, arguments);
    const std::uint16_t code = result.dos_exit_code();
    const std::uint16_t start_error = result.start_error();
    // exit is filled before the failure test, so callers get the code and start error even of a
    // run that marked the upload not checked.
    if (exit) *exit = {code, start_error};
    if (start_error != 0) EmitDebugLine("EXEC : " + std::string(program) + " DOS error " + std::to_string(start_error));
    // When MarkIfToolFailed reports the run failed, no code is returned, and callers judge
    // nothing.
    if (MarkIfToolFailed(ProgramLabel(program, arguments), result)) return std::nullopt;
    return code;
}

void JudgeTestOrUnpack(Upload& upload, std::uint16_t code, const PackerEntry& row, bool test, Enciphered enciphered) {
    // The order decides: the row's disk-full and secured codes take precedence over an enciphered
    // archive, which only stands in for a missing password code before the archive is judged bad.
    if (code == 0) {
        if (test) LogLine(".......CRC Test okay");
    } else if (code == row.LevelDiskFull) {
        LogLine("........Disk full !!");
    } else if (code == row.LevelSecured) {
        LogLine("...Security envelope");
        upload.av_secured = true;
    } else if (code == row.LevelPassword || enciphered == Enciphered::Yes) {
        upload.password_protected = true;
        EmitDebugLine(test ? "CRCCHECK : PWD" : "UNPACK : PWD");
        if (test) LogLine("Password protected !");
    } else {
        upload.verdict.judge_bad();
        LogLine("......Archive is bad");
    }
}

}  // namespace

void CRCCHECK(Upload& upload, std::string_view path, const PackerEntry& row, Enciphered enciphered) {
    EmitDebugLine("CHKFILE : CRC");
    Screen().SetAction(action::kUnpack);
    // The test command is the row's test parameters, a space and the path, run by the row's unpack
    // program.
    if (const auto code = RunChecked(row.UnpackProgram.view(), row.TestParams.str() + " " + std::string(path))) {
        JudgeTestOrUnpack(upload, *code, row, true, enciphered);
    }
}

bool UnpacksFlat(const PackerEntry& cvt_pack) { return cvt_pack.PackParams == cvt_pack.PackDirParams; }

void UNPACKFILE(Upload& upload, std::string_view path, const PackerEntry& row, const PackerEntry& cvt_pack, Enciphered enciphered) {
    EmitDebugLine("UNPACKFILE : " + std::string(path));
    const bool flat = UnpacksFlat(cvt_pack);
    // Flat unpacking uses the row's plain unpack parameters, otherwise those that keep
    // directories.
    const std::string params = flat ? row.UnpackParams.str() : row.UnpackDirParams.str();
    PackerExit exit;
    // The packer unpacks into the current directory, watched there: an
    // upload that passes an unpack limit is not checked, whatever the packer
    // said of it.
    // A ZIP that declares more entries than the upload may unpack is not
    // unpacked at all (one that declares fewer than it holds is stopped by
    // the watch).
    if (const ArchiveContent content = ReadArchiveContent(path); content.zip_end && !RoomForDeclared(content.zip_entries)) {
        // Here the packer never runs and no exit code is judged.
        return;
    }
    const char drive = Dos().current_drive();
    // The watch covers the current drive and directory, "\" when the directory cannot be read.
    UnpackWatch watch(std::string{drive, ':'} + Dos().current_dir(drive).value_or("\\"));
    const auto code = RunChecked(row.UnpackProgram.view(), params + " " + std::string(path) + " *.*", &exit);
    // settle is called after the run, whether or not it succeeded; false means an unpack limit was
    // passed.
    const bool within_limits = watch.settle();
    EmitDebugLine("UNPACKEXIT : " + std::to_string(exit.exit_code));
    EmitDebugLine("UNPACKERROR: " + std::to_string(exit.start_error));
    if (code && within_limits) JudgeTestOrUnpack(upload, *code, row, false, enciphered);
}

PackerExit RunPacker(std::string_view program, std::string_view arguments) {
    // Cleared before the run so a memory-low flag left by a previous run's ReportPackerError does
    // not carry over.
    Checker().run.upload.memory_low = false;
    if (EscHit()) CANCELLESC(true);
    PackerExit exit;
    // A run that could not do its job has marked the upload not checked; its
    // code (never 0) still tells the caller that nothing was changed.
    const auto judged = RunChecked(program, arguments, &exit);
    const std::uint16_t code = judged ? *judged : exit.exit_code;
    if (code != 0) {
        exit.exit_code = code;
        Screen().SetMessie("ErrorLevel : " + std::to_string(code));
        EmitDebugLine("ErrorLevel : " + std::to_string(code));
    }
    // A second cancel check, so a key pressed while the packer ran takes effect before the caller
    // acts on its result.
    if (EscHit()) CANCELLESC(true);
    return exit;
}

PackerExit ExecPacker(std::string_view program, std::string_view arguments) {
    PackerExit exit;
    (void)RunChecked(program, arguments, &exit);
    return exit;
}

void ReportPackerError(std::uint16_t code, const PackerEntry& row) {
    RunState& run = Checker().run;
    // A code equal to several of the row's levels is taken as the first of password, secured,
    // memory low.
    if (code == row.LevelPassword) {
        run.upload.password_protected = true;
        Screen().SetMessie("Password Protected Archive");
    } else if (code == row.LevelSecured) {
        run.upload.av_secured = true;
        LogLine("    ! Secured Archive ( disabled Logo-Session ! )");
        Screen().SetMessie("Secured Archive ( disabled Logo-Session ! )");
    } else if (code == row.LevelMemLow) {
        run.upload.memory_low = true;
        LogLine("    ! Memory low ( disabled Logo-Session ! )");
        Screen().SetMessie("Memory low ( disabled Logo-Session ! )");
    } else {
        LogLine("    ! Unknown error(" + std::to_string(code) + ") while processing in archive");
        Screen().SetMessie("Unknown error(" + std::to_string(code) + ") while processing in archive !");
    }
}

ArchiveContent ReadArchiveContent(std::string_view path) {
    ArchiveContent content;
    auto file = Dos().open(path, OpenMode::ReadOnly);
    if (!file) return content;
    content.readable = true;
    const auto head = ReadBytes(*file, kIdBytes);
    if (head.size() >= 2) {
        // Two bytes suffice for the program test; a signature needs all eight.
        content.program = (head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M');
    }
    if (head.size() == kIdBytes) {
        content.head_read = true;
        std::copy(head.begin(), head.end(), content.head.begin());
        // start_row is set only from a full eight-byte head and stays 0 otherwise.
        content.start_row = FindPackerById(content.head);
    }
    // The ZIP end is looked for whatever the head holds, so a file can carry both a start
    // signature and a ZIP directory.
    content.zip_end = EndsWithZipDirectory(*file, &content.zip_entries);
    return content;
}

int PackerForContent(std::string_view extension, const ArchiveContent& content, bool verify) {
    const PackerTable& table = Checker().config.packers;
    const int ext_row = FindPacker(table, extension);
    // An extension with no row gives 0 whatever the bytes are.
    if (ext_row == 0) return 0;
    if (!content.readable) return FindPacker(extension, verify);  // says so in the log; the extension decides
    const PackerEntry& row = table.rows[static_cast<std::size_t>(ext_row)];
    const bool signed_row = HasSignature(row);
    // Example: FOO.ARJ whose bytes start as the ZIP row's signature fails the ARJ row's signature
    // and gets the ZIP row through start_row.
    if (signed_row && content.head_read && SignatureMatches(row, content.head.data())) return ext_row;
    if (content.start_row != 0) return content.start_row;
    // Without a start signature, a ZIP directory at the end makes the ZIP row check the file, when
    // the table has one.
    if (const int zip_row = FindPacker(table, "ZIP"); content.zip_end && zip_row != 0) return zip_row;
    // A row without a signature accepts unknown content whatever verify is.
    if (!signed_row) return ext_row;
    return verify ? 0 : ext_row;
}

std::string TwoFormats(const ArchiveContent& content) {
    // Two formats need both a start signature and a ZIP end.
    if (content.start_row == 0 || !content.zip_end) return {};
    const PackerTable& table = Checker().config.packers;
    // A file starting with ZIP's own signature and ending with a ZIP directory is one format.
    if (content.start_row == FindPacker(table, "ZIP")) return {};
    return table.rows[static_cast<std::size_t>(content.start_row)].Extension.str() + " and ZIP";
}

}  // namespace mrv
