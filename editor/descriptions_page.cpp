#include <string>

#include "base/string_helpers.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kWidth = 30;
constexpr std::size_t kRowText = 26;  // every row's text before centring

// Row n's inner row: rows 1 to 6 from inner row 2, an empty line, the rest.
int InnerRow(int row) { return row <= 6 ? row + 1 : row + 2; }

// A label and a value right-aligned behind it in the row's 26 characters.
std::string LabelAndValue(std::string_view label, std::string_view value) {
    std::string text(label);
    if (text.size() + value.size() < kRowText) text.append(kRowText - text.size() - value.size(), ' ');
    return text + std::string(value);
}

std::string CharText(std::uint8_t c) { return std::string(1, static_cast<char>(c)); }

// A text in a box of its own: the box title, the field's width; Esc keeps
// the text.
template <std::size_t N>
void TextBox(ShortStr<N>& field, int x1, int y1, int x2, std::string_view title, int width) {
    PushScreen();
    OpenTitledWindow(x1, y1, x2, y1 + 3, title);
    Screen80().write(" ");
    std::string copy = field.str();
    EditAt(Screen80().where_x(), Screen80().where_y(), copy, width, false);
    PopScreen();
    field = copy;  // cut to the field's capacity
}

// A one-character field edited in place; an empty input keeps the character.
void EditChar(std::uint8_t& field, int row) {
    std::string text = CharText(field);
    EditAt(28, InnerRow(row), text, 1, false);
    if (!text.empty()) field = static_cast<std::uint8_t>(text[0]);
}

}  // namespace

void DescriptionsPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    auto mark = [](bool on) { return Mark(on, " \xFE", "  "); };
    Page page;
    page.rows = 17;
    page.upper_keys = true;
    page.open = [] { OpenTitledWindow(41, 1, 72, 23, " Beschreibungen "); };
    page.draw = [&](int cur) {
        const std::string rows[] = {
            LabelAndValue("FILES.BBS :  ", cfg.FilesBbsName.view()),
            LabelAndValue("PFILES.BBS : ", cfg.PFilesBbsName.view()),
            "Erneure F.BBS bei RA2   " + mark(cfg.RenewFilesBbsRa2 != 0),
            "LongDescr Char           " + CharText(cfg.LongDescChar),
            "DownLoadCounter Start    " + CharText(cfg.DlCounterStart),
            "DownLoadCounter Ende     " + CharText(cfg.DlCounterEnd),
            "Lese FILE_ID.DIZ ein    " + mark(cfg.BaseFlags & base_flag::ReadFileIdDiz),
            "Lese DESC.SDI ein       " + mark(cfg.BaseFlags & base_flag::ReadDescSdi),
            "HiBit-Filter (Rahmen)   " + mark(cfg.HiBitFilter != 0),
            "ASCII>127 nicht filtern  \x10",
            "Leerzeichen (0=Enter)   " + RightAligned(cfg.DizFillSpaces, 2),
            "Meine Dummy-Beschr.      \x10",
            "\x9A" "berschreibe GIF-Beschr." + mark(cfg.BaseFlags & base_flag::GifDesc),
            "\x9A" "berschreibe PCX-Beschr." + mark(cfg.BaseFlags & base_flag::PcxDesc),
            "\x9A" "berschreibe Mod-Beschr." + mark(cfg.BaseFlags & base_flag::ModDesc),
            "Schreibe DIZ in Archiv  " + mark(cfg.WriteDizToArchive != 0),
            "Tagline f\x81r neue DIZ     \x10",
        };
        for (int i = 0; i < 17; ++i) DrawItem(InnerRow(i + 1), rows[i], i + 1, kWidth, cur);
    };
    page.help = [&](int row) -> std::string {
        const std::string counter = "Download-Counter in " + cfg.FilesBbsName.str() + " sehen so aus : " +
                                    CharText(cfg.DlCounterStart) + "000" + CharText(cfg.DlCounterEnd);
        switch (row) {
            case 1: return "Name der Text-Datei mit den Datei-Beschreibungen";
            case 2: return "Beschreibungs-Datei f\x81r priv. oder neue Dateien";
            case 3: return "Soll bei RA 2.00 FILES.BBS auch erneuert werden ?";
            case 4: return "LongDescription Buchstabe in " + cfg.FilesBbsName.str();
            case 5:
            case 6: return counter;
            case 7: return "Soll FILE_ID.DIZ aus Archiv in die FileBase ?";
            case 8: return "Soll DESC.SDI aus Archiv in die FileBase ?";
            case 9: return "Sollen ASCII>127 aus DIZ Dateien gefiltert werden beim lesen ?";
            case 10: return "Welche ASCII>127 sollen nicht gefiltert werden ?";
            case 11: return "DIZ-Zeilen mit Leerzeichen auf\x81llen oder 0=Enter";
            case 12: return "Welche Beschreibung soll benutzt werden f\x81r Files ohne Beschr.?";
            case 13: return "Soll GIF-Beschreibung in die FileBase ?";
            case 14: return "Soll PCX-Bschreibung in die FileBase ?";
            case 15: return "Soll MOD-Beschreibung in die FileBase ?";
            case 16: return "Soll Beschreibung aus FileBase als FILE_ID.DIZ in das Archiv ?";
            default: return "Geben Sie eine Tag-Zeile f\x81r die neuen DIZ Files ein";
        }
    };
    page.act = [&](int row) {
        switch (row) {
            case 1: {
                std::string text = cfg.FilesBbsName.str();
                EditAt(17, InnerRow(row), text, 12, false);
                if (text.empty()) break;  // an empty input keeps the name
                CfgRecord candidate = cfg;
                candidate.FilesBbsName = UpperCase(text);
                if (AcceptField(state, candidate, "FilesBbsName")) cfg = candidate;
                break;
            }
            case 2: {
                std::string text = cfg.PFilesBbsName.str();
                EditAt(17, InnerRow(row), text, 12, false);
                CfgRecord candidate = cfg;
                candidate.PFilesBbsName = UpperCase(text);
                if (AcceptField(state, candidate, "PFilesBbsName")) cfg = candidate;
                break;
            }
            case 3: cfg.RenewFilesBbsRa2 = cfg.RenewFilesBbsRa2 ? 0 : 1; break;
            case 4: EditChar(cfg.LongDescChar, row); break;
            case 5: EditChar(cfg.DlCounterStart, row); break;
            case 6: EditChar(cfg.DlCounterEnd, row); break;
            case 7: cfg.BaseFlags ^= base_flag::ReadFileIdDiz; break;
            case 8: cfg.BaseFlags ^= base_flag::ReadDescSdi; break;
            case 9: cfg.HiBitFilter = cfg.HiBitFilter ? 0 : 1; break;
            case 10: TextBox(cfg.HiBitKeep, 56, 14, 79, " nicht filtern: ", 20); break;
            case 11: {
                if (const auto typed = EditNumberAt(27, InnerRow(row), cfg.DizFillSpaces, 2, 99)) {
                    cfg.DizFillSpaces = static_cast<std::uint8_t>(*typed);
                }
                break;
            }
            case 12: TextBox(cfg.DummyDescription, 16, 15, 64, " Dummy Description : ", 45); break;
            case 13: cfg.BaseFlags ^= base_flag::GifDesc; break;
            case 14: cfg.BaseFlags ^= base_flag::PcxDesc; break;
            case 15: cfg.BaseFlags ^= base_flag::ModDesc; break;
            case 16: cfg.WriteDizToArchive = cfg.WriteDizToArchive ? 0 : 1; break;
            default: TextBox(cfg.DizTag, 16, 20, 64, " Diz-Tag : ", 45); break;
        }
        return true;
    };
    RunPage(state, page);
}

}  // namespace mrv
