/*
 * Runs the GIF, PCX and MOD checks of a single uploaded file through one shared body, Check. A
 * Kind row supplies what differs between them: debug name, header size, describer, BaseFlags bit,
 * minimum test and messages. Check counts the upload and logs its head, then reads and describes
 * the header. It then rejects the upload, only reports it, or accepts it by writing a new
 * description and updating the file base.
 */
#include "checker/checks/picture_checks.h"

#include <cstdint>
#include <span>
#include <string>

#include "checker/archive/generated_description.h"
#include "checker/bases/files_bbs.h"
#include "checker/checks/dispositions.h"
#include "checker/checks/picture_descriptions.h"
#include "checker/checks/picture_headers.h"
#include "checker/checks/picture_minimums.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/not_checked.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/log/log_file.h"

namespace mrv {

namespace {

// What sets the three checks apart.
struct Kind {
    const char* name;      // the debug name, "CHK_GIF"
    bool step_lines;       // the GIF check also notes its steps in the debug file
    std::size_t head_size; // bytes the reader needs
    // GIF and PCX ignore the size through the wrappers below. The MOD describer uses it for the
    // kilobyte figure.
    std::string (*describe)(std::span<const std::uint8_t> head, std::uint32_t size);
    std::uint8_t desc_flag;          // the BaseFlags bit that takes the description into the base
    // A null too_low also selects the MOD form of the accept message further down.
    bool (*too_low)(std::string_view description);  // nullptr: no minimums
    const char* not_message;
    const char* not_log;
};

std::string DescribeGif(std::span<const std::uint8_t> head, std::uint32_t) { return GifDescriptionOf(head); }
std::string DescribePcx(std::span<const std::uint8_t> head, std::uint32_t) { return PcxDescriptionOf(head); }

const Kind kGif{"CHK_GIF", true, GifHeader::kSize, DescribeGif, base_flag::GifDesc, GifTooLow,
                "This is not a GIF file !", "....not a GIF-File !"};
const Kind kPcx{"CHK_PCX", false, PcxHeader::kSize, DescribePcx, base_flag::PcxDesc, PcxTooLow,
                "This is not a PCX file ! ", "....not a PCX-File !"};
const Kind kMod{"CHK_MOD", false, ModHeader::kSize, ModDescriptionOf, base_flag::ModDesc, nullptr,
                "This is not a MOD file ! ", "....not a MOD-File !"};

void Reject(Upload& upload) {
    upload.verdict.judge_bad();
    P_B_ARC(upload);
}

void Check(const Kind& kind, Upload& upload, std::string_view path) {
    const ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    const auto step = [&](const char* text) {
        if (kind.step_lines) EmitDebugLine(std::string(kind.name) + text);
    };
    EmitDebugLine(kind.name);
    Screen().ResetActions();
    Screen().SetAction(action::kPicture);
    upload.verdict.clear_refusal();
    // The count rises once on entry, whatever the outcome, including a file that cannot be read.
    ++run.ProcessedCount;
    // Cleared first, so an unreadable or rejected file leaves no description. It is set again only
    // by the BaseFlags test below.
    upload.pic_desc.clear();
    step(" FileLog");
    LogFileHead(upload.name + upload.ext, "");
    step(" Hole Res");
    const auto head = ReadFileHead(path, kind.head_size);
    if (!head) {
        // Not a verdict on the file: it could not be looked at.
        MarkNotChecked("the file cannot be read (DOS error " + std::to_string(code_of(head.error())) + ")");
        return;
    }
    const std::string description = kind.describe(head->bytes, head->size);
    // The description is copied even when empty; the empty case is handled next.
    if (config.cfg.BaseFlags & kind.desc_flag) upload.pic_desc = description;

    if (description.empty()) {
        step(" = \"\"");
        Screen().SetMessie(kind.not_message);
        LogLine(kind.not_log);
        // With VerifyArchive on, a file that is not of its kind is only reported. It is neither
        // judged bad nor accepted.
        if (!config.cfg.VerifyArchive) Reject(upload);
        return;
    }
    // Only GIF and PCX carry a minimum test. For MOD, the null pointer skips this step.
    if (kind.too_low && kind.too_low(description)) {
        step(" too low!");
        Screen().SetMessie("Res too low : " + description);
        LogLine("....low resolution !");
        Reject(upload);
        return;
    }
    step(" ok!");
    if (kind.too_low) {
        Screen().SetMessie("Resolution: " + description);
        LogLine("....." + description);
    } else {
        // This shows pic_desc, not description. It is therefore empty when the ModDesc bit is off,
        // whereas GIF and PCX always show their measured text.
        Screen().SetMessie("MOD-Desc: " + upload.pic_desc);
        LogLine(".....OK");
    }
    EFT_GOOD();
    CREATE_NEW_DIZ(upload, upload.pic_desc);
    CHANGE_FBBS1(upload);
    // The touch result is discarded, so a failed touch does not undo the acceptance.
    if (config.cfg.TouchFiles) (void)TouchFile(path);
}

}  // namespace

void CHK_GIF(Upload& upload, std::string_view path) { Check(kGif, upload, path); }
void CHK_PCX(Upload& upload, std::string_view path) { Check(kPcx, upload, path); }
void CHK_MOD(Upload& upload, std::string_view path) { Check(kMod, upload, path); }

}  // namespace mrv
