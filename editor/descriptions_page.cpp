/*
 * Builds the "Beschreibungen" page as a list of rows, each with a label, a value text worked out
 * from the configuration record whenever it is drawn, a help text and an action, and hands it to
 * RunPage. Small factories (toggle, flip, edit_char, text_box and the mark helpers) make the
 * per-row lambdas. Each lambda holds a reference to the state's record, so rows read and write it
 * directly and the page must not outlive the state. Rows that edit in place and the draw callback
 * both place row n with InnerRow, so they agree on its screen line. The two name rows change the
 * record only through a candidate copy that AcceptField approves.
 */
#include <string>

#include "base/fill_in.h"
#include "base/string_helpers.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/message_catalog.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kWidth = 30;
// ValueBehind pads label plus value to this width: "FILES.BBS :  " (13 characters) with the value
// "FILES.BBS" (9) uses 22, so 4 spaces go in front of the value.
constexpr std::size_t kRowText = 26;  // every row's text before centring

// Row n's inner row: rows 1 to 6 from inner row 2, an empty line, the rest.
int InnerRow(int row) { return row <= 6 ? row + 1 : row + 2; }

// The value right-aligned behind its label in the row's 26 characters.
std::string ValueBehind(std::string_view label, std::string_view value) {
    // Only the padding and the value are returned, because the label is drawn separately; when
    // label and value reach 26 characters or more, no padding is added and the value is not cut.
    const std::size_t used = label.size() + value.size();
    return std::string(used < kRowText ? kRowText - used : 0, ' ') + std::string(value);
}

// A zero byte gives a one-character string holding NUL, not an empty string.
std::string CharText(std::uint8_t c) { return std::string(1, static_cast<char>(c)); }

// A text in a box of its own: the box title, the field's width; Esc keeps
// the text.
template <std::size_t N>
void TextBox(ShortStr<N>& field, int x1, int y1, int x2, std::string_view title, int width) {
    // PushScreen and PopScreen around the box put back the page underneath once the edit ends.
    PushScreen();
    OpenTitledWindow(x1, y1, x2, y1 + 3, title);
    Screen80().write(" ");
    std::string copy = field.str();
    // The edit starts at the cursor, just after the leading space, and works on a copy, so the
    // field is written only once, after the box is closed.
    EditAt(Screen80().where_x(), Screen80().where_y(), copy, width, false);
    PopScreen();
    field = copy;  // cut to the field's capacity
}

// A one-character field edited in place; an empty input keeps the character.
void EditChar(std::uint8_t& field, int row) {
    std::string text = CharText(field);
    // Column 28 is the value column of the one-character rows, and the width of 1 allows a single
    // character.
    EditAt(28, InnerRow(row), text, 1, false);
    if (!text.empty()) field = static_cast<std::uint8_t>(text[0]);
}

}  // namespace

Page MakeDescriptionsPage(EditorState& state) {
    CfgRecord& cfg = state.config.cfg;
    // The on and off texts are both two characters wide, so the value column keeps its width in
    // either state.
    auto mark = [](bool on) { return Mark(on, " \xFE", "  "); };
    auto toggle_mark = [&cfg, mark](std::uint8_t CfgRecord::*field) {
        return [&cfg, mark, field] { return mark(cfg.*field != 0); };
    };
    auto toggle = [&cfg](std::uint8_t CfgRecord::*field) {
        return [&cfg, field] {
            // Any nonzero value counts as on, so a stored 2 turns into 0, and 0 turns into 1.
            cfg.*field = cfg.*field ? 0 : 1;
            // True reports to the page runner that the record changed, in line with the other row
            // actions; the colour row in the global page returns false for the opposite case.
            return true;
        };
    };
    // The row is marked when the flag's bits are set in BaseFlags; flip uses XOR on that flag
    // alone, so the other bits of BaseFlags stay as they are.
    auto flag_mark = [&cfg, mark](std::uint8_t flag) { return [&cfg, mark, flag] { return mark(cfg.BaseFlags & flag); }; };
    auto flip = [&cfg](std::uint8_t flag) {
        return [&cfg, flag] {
            cfg.BaseFlags ^= flag;
            return true;
        };
    };
    auto char_value = [&cfg](std::uint8_t CfgRecord::*field) { return [&cfg, field] { return CharText(cfg.*field); }; };
    // Rows 4 to 6 edit one character in place, each on its own inner row.
    auto edit_char = [&cfg](std::uint8_t CfgRecord::*field, int row) {
        return [&cfg, field, row] {
            EditChar(cfg.*field, row);
            return true;
        };
    };
    // The text is built each time the help is shown, so it follows the current FilesBbsName and
    // counter characters: a start of '(' and an end of ')' shows "(000)".
    auto counter_help = [&cfg] {
        return FillIn(Tr("Download-Counter in %1 sehen so aus : %2"),
                      {cfg.FilesBbsName.view(), CharText(cfg.DlCounterStart) + "000" + CharText(cfg.DlCounterEnd)});
    };
    // A templated lambda, so that ShortStr fields of different capacities share one factory.
    auto text_box = [&cfg]<std::size_t N>(ShortStr<N> CfgRecord::*field, int x1, int y1, int x2, const char* title,
                                          int width) {
        return [&cfg, field, x1, y1, x2, title, width] {
            TextBox(cfg.*field, x1, y1, x2, title, width);
            return true;
        };
    };
    Page page;
    page.rows = {
        {"FILES.BBS :  ", [&cfg] { return ValueBehind("FILES.BBS :  ", cfg.FilesBbsName.view()); },
         Tr("Name der Text-Datei mit den Datei-Beschreibungen"),
         [&state, &cfg] {
             std::string text = cfg.FilesBbsName.str();
             // The name is edited at column 17 with room for 12 characters, which is an 8.3 name.
             EditAt(17, InnerRow(1), text, 12, false);
             if (text.empty()) return true;  // an empty input keeps the name
             // The new name goes into a copy of the whole record so that AcceptField can judge it
             // in context; if it is refused, cfg stays exactly as it was.
             CfgRecord candidate = cfg;
             candidate.FilesBbsName = UpperCase(text);
             if (AcceptField(state, candidate, "FilesBbsName")) cfg = candidate;
             return true;
         }},
        {"PFILES.BBS : ", [&cfg] { return ValueBehind("PFILES.BBS : ", cfg.PFilesBbsName.view()); },
         Tr("Beschreibungs-Datei f\x81r priv. oder neue Dateien"),
         [&state, &cfg] {
             // Unlike row 1, an empty input here is not caught before the check, so it reaches
             // AcceptField as an empty name.
             std::string text = cfg.PFilesBbsName.str();
             EditAt(17, InnerRow(2), text, 12, false);
             CfgRecord candidate = cfg;
             candidate.PFilesBbsName = UpperCase(text);
             if (AcceptField(state, candidate, "PFilesBbsName")) cfg = candidate;
             return true;
         }},
        {Tr("Erneure F.BBS bei RA2   "), toggle_mark(&CfgRecord::RenewFilesBbsRa2),
         Tr("Soll bei RA 2.00 FILES.BBS auch erneuert werden ?"), toggle(&CfgRecord::RenewFilesBbsRa2)},
        {"LongDescr Char           ", char_value(&CfgRecord::LongDescChar),
         [&cfg] { return FillIn(Tr("LongDescription Buchstabe in %1"), {cfg.FilesBbsName.view()}); },
         edit_char(&CfgRecord::LongDescChar, 4)},
        {Tr("DownLoadCounter Start    "), char_value(&CfgRecord::DlCounterStart), counter_help,
         edit_char(&CfgRecord::DlCounterStart, 5)},
        {Tr("DownLoadCounter Ende     "), char_value(&CfgRecord::DlCounterEnd), counter_help,
         edit_char(&CfgRecord::DlCounterEnd, 6)},
        {Tr("Lese FILE_ID.DIZ ein    "), flag_mark(base_flag::ReadFileIdDiz), Tr("Soll FILE_ID.DIZ aus Archiv in die FileBase ?"),
         flip(base_flag::ReadFileIdDiz)},
        {Tr("Lese DESC.SDI ein       "), flag_mark(base_flag::ReadDescSdi), Tr("Soll DESC.SDI aus Archiv in die FileBase ?"),
         flip(base_flag::ReadDescSdi)},
        {Tr("HiBit-Filter (Rahmen)   "), toggle_mark(&CfgRecord::HiBitFilter),
         Tr("Sollen ASCII>127 aus DIZ Dateien gefiltert werden beim lesen ?"), toggle(&CfgRecord::HiBitFilter)},
        {Tr("ASCII>127 nicht filtern  "), "\x10", Tr("Welche ASCII>127 sollen nicht gefiltert werden ?"),
         text_box(&CfgRecord::HiBitKeep, 56, 14, 79, Tr(" nicht filtern: "), 20)},
        {Tr("Leerzeichen (0=Enter)   "), [&cfg] { return RightAligned(cfg.DizFillSpaces, 2); },
         Tr("DIZ-Zeilen mit Leerzeichen auf\x81llen oder 0=Enter"),
         [&cfg] {
             // When EditNumberAt yields no number, DizFillSpaces stays as it was.
             if (const auto typed = EditNumberAt(27, InnerRow(11), cfg.DizFillSpaces, 2, 99)) {
                 cfg.DizFillSpaces = static_cast<std::uint8_t>(*typed);
             }
             return true;
         }},
        {Tr("Meine Dummy-Beschr.      "), "\x10", Tr("Welche Beschreibung soll benutzt werden f\x81r Files ohne Beschr.?"),
         text_box(&CfgRecord::DummyDescription, 16, 15, 64, " Dummy Description : ", 45)},
        {Tr("\x9A" "berschreibe GIF-Beschr."), flag_mark(base_flag::GifDesc), Tr("Soll GIF-Beschreibung in die FileBase ?"),
         flip(base_flag::GifDesc)},
        {Tr("\x9A" "berschreibe PCX-Beschr."), flag_mark(base_flag::PcxDesc), Tr("Soll PCX-Bschreibung in die FileBase ?"),
         flip(base_flag::PcxDesc)},
        {Tr("\x9A" "berschreibe Mod-Beschr."), flag_mark(base_flag::ModDesc), Tr("Soll MOD-Beschreibung in die FileBase ?"),
         flip(base_flag::ModDesc)},
        {Tr("Schreibe DIZ in Archiv  "), toggle_mark(&CfgRecord::WriteDizToArchive),
         Tr("Soll Beschreibung aus FileBase als FILE_ID.DIZ in das Archiv ?"), toggle(&CfgRecord::WriteDizToArchive)},
        {Tr("Tagline f\x81r neue DIZ     "), "\x10", Tr("Geben Sie eine Tag-Zeile f\x81r die neuen DIZ Files ein"),
         text_box(&CfgRecord::DizTag, 16, 20, 64, " Diz-Tag : ", 45)},
    };
    page.upper_keys = true;
    page.open = [] { OpenTitledWindow(41, 1, 72, 23, Tr(" Beschreibungen ")); };
    // Numbers start at 1 to match cur; because rows are placed with InnerRow, rows 7 and up sit
    // one line lower than their number would suggest.
    page.draw = [](const std::vector<PageRow>& rows, int cur) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            DrawItem(InnerRow(number), RowLine(rows[i]), number, kWidth, cur);
        }
    };
    return page;
}

void DescriptionsPage(EditorState& state) { RunPage(state, MakeDescriptionsPage(state)); }

}  // namespace mrv
