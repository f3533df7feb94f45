#include <string>

#include "base/string_helpers.h"
#include "base/byte_reader.h"
#include "base/fill_in.h"
#include "common/files/replace_file.h"
#include "config/value_check.h"
#include "config/program_home.h"
#include "editor/cfg_files.h"
#include "editor/option_pages.h"
#include "editor/page_kit.h"
#include "platform/dos_filesystem.h"
#include "platform/message_catalog.h"
#include "platform/pc_hardware.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr int kFields = 17;
constexpr int kPackers = 20;
constexpr int kProgramWidth = 12;

// One field of a packer row, described once: where its text is shown and
// edited, its help line, and how its text is read and stored.
struct PackerField {
    const char* label;  // nullptr: the right half of a pair, shown without a label
    int column, row;    // of the value
    int width;          // of the input
    int room;           // columns the value may use on screen
    const char* help;
    std::string (*text)(const PackerEntry& e);           // none: no text field (14 to 17)
    void (*store)(PackerEntry& e, const std::string& t);  // none: stored by its own rule
    int (*capacity)(const PackerEntry& e);                // none: the input's width
};

// Fields 1 to 13 are texts; 14 to 17 are the labels of row 14, each with a
// window or a cycle of its own.
const PackerField kFieldTable[kFields] = {
    {"Extension  ", 15, 2, 3, 27, TrNoop("Die Archiv-Extension des Packers (z.B ARJ f\x81r ARJ.EXE)"),
     [](const PackerEntry& e) { return e.Extension.str(); }, nullptr,
     [](const PackerEntry&) { return 3; }},  // a DOS extension
    {TrNoop("EXE Datei  "), 15, 5, kProgramWidth, 27, TrNoop("Die EXE-Datei zum Packen (Ohne Pfad-Angabe)"),
     [](const PackerEntry& e) { return e.PackProgram.str(); },
     [](PackerEntry& e, const std::string& t) { e.PackProgram = t; },
     [](const PackerEntry& e) { return static_cast<int>(e.PackProgram.kCapacity); }},
    {nullptr, 45, 5, kProgramWidth, 30, TrNoop("Die EXE-Datei zum Entpacken (Ohne Pfad-Angabe)"),
     [](const PackerEntry& e) { return e.UnpackProgram.str(); },
     [](PackerEntry& e, const std::string& t) { e.UnpackProgram = t; },
     [](const PackerEntry& e) { return static_cast<int>(e.UnpackProgram.kCapacity); }},
    {TrNoop("Ohne Verz. "), 15, 6, 30, 27, TrNoop("Parameter zum Packen OHNE Verzeichnisse"),
     [](const PackerEntry& e) { return e.PackParams.str(); },
     [](PackerEntry& e, const std::string& t) { e.PackParams = t; }, nullptr},
    {nullptr, 45, 6, 30, 30, TrNoop("Parameter zum Entpacken OHNE Verzeichnisse"),
     [](const PackerEntry& e) { return e.UnpackParams.str(); },
     [](PackerEntry& e, const std::string& t) { e.UnpackParams = t; }, nullptr},
    {TrNoop("Mit Verz.  "), 15, 7, 30, 27, TrNoop("Parameter zum Packen MIT Verzeichnissen"),
     [](const PackerEntry& e) { return e.PackDirParams.str(); },
     [](PackerEntry& e, const std::string& t) { e.PackDirParams = t; }, nullptr},
    {nullptr, 45, 7, 30, 30, TrNoop("Parameter zum Entpacken MIT Verzeichnissen"),
     [](const PackerEntry& e) { return e.UnpackDirParams.str(); },
     [](PackerEntry& e, const std::string& t) { e.UnpackDirParams = t; }, nullptr},
    {"Test Param.", 15, 9, 15, 16, TrNoop("Parameter zum Testen der Archiv-Integrit\x84t"),
     [](const PackerEntry& e) { return e.TestParams.str(); },
     [](PackerEntry& e, const std::string& t) { e.TestParams = t; }, nullptr},
    {"Env-EL Par.", 45, 9, 10, 30, "", [](const PackerEntry& e) { return e.EnvLevelParams.str(); },
     [](PackerEntry& e, const std::string& t) { e.EnvLevelParams = t; }, nullptr},
    {TrNoop("L\x94sch Par. "), 15, 10, 15, 16, TrNoop("Parameter zum L\x94schen von Dateien im Archiv"),
     [](const PackerEntry& e) { return e.DeleteParams.str(); },
     [](PackerEntry& e, const std::string& t) { e.DeleteParams = t; }, nullptr},
    {TrNoop("L\x94sch Liste"), 45, 10, 1, 30, TrNoop("Buchstabe, den man vor eine L\x94schliste schreibt, sonst SPACE."),
     [](const PackerEntry& e) { return e.ListChar ? std::string(1, static_cast<char>(e.ListChar)) : std::string(); },
     nullptr, [](const PackerEntry&) { return 1; }},
    {"Comment P. ", 15, 11, 15, 16, TrNoop("Parameter zum Kommentieren von Archiven mit einer Logo-Datei"),
     [](const PackerEntry& e) { return e.CommentParams.str(); },
     [](PackerEntry& e, const std::string& t) { e.CommentParams = t; }, nullptr},
    {TrNoop("Logo Datei "), 45, 11, 15, 30, TrNoop("Parameter zum \x9A" "bergeben vor der Logo-Datei"),
     [](const PackerEntry& e) { return e.CommentFilePrefix.str(); },
     [](PackerEntry& e, const std::string& t) { e.CommentFilePrefix = t; }, nullptr},
    {"ErrorLevels", 3, 14, 0, 0, TrNoop("Errorlevel, die der Packer in bestimmten Situationen liefert."), nullptr, nullptr,
     nullptr},
    {"  PackID   ", 17, 14, 0, 0, TrNoop("ID der Archive editieren, #0 f\x81r ver\x84nderl. Buchstaben."), nullptr, nullptr,
     nullptr},
    {" Repack ", 30, 14, 0, 0, TrNoop("Archive neu packen? (Never=Nie/On AV=Wenn gesichert/Always=Immer)"), nullptr, nullptr,
     nullptr},
    {TrNoop(" Packe SFX "), 49, 14, 0, 0, TrNoop("Sollen SFX-Archive des Packers bearbeitet werden und wie ?"), nullptr, nullptr,
     nullptr},
};

const PackerField& Field(int field) { return kFieldTable[field - 1]; }

// The text of a text field (11 is the list character).
std::string FieldText(const PackerEntry& e, int field) { return Field(field).text(e); }

// How many characters a text field holds: the input may grow to it and
// scrolls when the field on screen is narrower (program names).
int FieldCapacity(const PackerEntry& e, int field) {
    const PackerField& f = Field(field);
    return f.capacity ? f.capacity(e) : f.width;
}

void StoreText(PackerEntry& e, int field, const std::string& text) {
    if (Field(field).store) Field(field).store(e, text);
}

std::string Padded(std::string text, int room) {
    text.resize(static_cast<std::size_t>(room), ' ');
    return text;
}

std::uint8_t LabelColour(int field, int current) {
    return field == current ? Toolkit().colours[ColourTable::CfgHighlight] : Toolkit().FrameColour;
}

// A label row: a blank, the label, two blanks, the value in its room.
void DrawLabelRow(const PackerEntry& e, int field, int current) {
    TextScreen& s = Screen80();
    const PackerField& f = Field(field);
    s.gotoxy(f.column - 14, f.row);
    s.set_attr(Toolkit().ContentColour);
    s.write(" ");
    s.set_attr(LabelColour(field, current));
    s.write(Tr(f.label));
    s.set_attr(Toolkit().ContentColour);
    s.write("  " + Padded(FieldText(e, field), f.room));
}

void DrawPage(const PackerEntry& e, int number, int current) {
    TextScreen& s = Screen80();
    const ToolkitState& t = Toolkit();
    s.set_attr(t.ContentColour);
    s.gotoxy(60, 1);
    s.write("PgUp/PgDn [" + RightAligned(static_cast<unsigned>(number), 2) + "]");
    DrawLabelRow(e, 1, current);
    s.gotoxy(64, 2);
    s.write(e.active() ? Tr("Aktiv  [\xFE]") : Tr("Aktiv  [ ]"));
    const std::uint8_t bar = t.colours[ColourTable::ActionMessage];
    auto draw_bar = [&](int row, std::string text) {
        s.gotoxy(1, row);
        s.set_attr(t.ContentColour);
        s.write(" ");
        s.set_attr(bar);
        s.write(Padded(std::move(text), 71));
    };
    draw_bar(4, Tr("             Packen                       EntPacken"));
    for (int field = 2; field <= 13; ++field) {
        const PackerField& f = Field(field);
        if (f.label) {
            DrawLabelRow(e, field, current);
        } else {
            s.set_attr(t.ContentColour);
            s.gotoxy(f.column - 3, f.row);
            s.write("   " + Padded(FieldText(e, field), f.room));
        }
    }
    draw_bar(8, "");
    draw_bar(12, "");
    const std::uint8_t repack = e.Repack > 2 ? 0 : e.Repack;
    const char* const kRepack[] = {"never ", "on -AV ", "always"};
    const char* const kSfx[] = {Tr("Nein"), "Slow", "Fast"};
    for (int i = 0; i < 4; ++i) {
        const PackerField& f = Field(14 + i);
        s.gotoxy(f.column, f.row);
        s.set_attr(LabelColour(14 + i, current));
        s.write(Tr(f.label));
        s.set_attr(t.ContentColour);
        if (i == 2) s.write(Padded(kRepack[repack], 8));
        if (i == 3) s.write(e.SfxMode <= 2 ? kSfx[e.SfxMode] : "????");
    }
    // The help text of the current field, on row 17.
    s.gotoxy(1, 17);
    s.set_attr(t.TitleColour);
    WriteCentred(Tr(Field(current).help), 73);
    s.set_attr(t.ContentColour);
    s.clreol();
}

// The exit codes a packer gives in special situations.
void EditErrorLevels(PackerEntry& e) {
    static const char* const kLabels[] = {"Disk full", "Mem low  ", "Secured  ", "Not found", "Password "};
    std::uint16_t* const levels[] = {&e.LevelDiskFull, &e.LevelMemLow, &e.LevelSecured, &e.LevelNotFound,
                                     &e.LevelPassword};
    TextScreen& s = Screen80();
    PushScreen();
    OpenTitledWindow(50, 7, 75, 16, " Pack-ErrorLevels ");
    int current = 1;
    for (;;) {
        for (int i = 0; i < 5; ++i) {
            s.gotoxy(1, 2 + i);
            s.set_attr(Toolkit().ContentColour);
            s.write("   ");
            s.set_attr(LabelColour(i + 1, current));
            s.write(kLabels[i]);
            s.set_attr(Toolkit().ContentColour);
            s.write("   " + RightAligned(*levels[i], 3));
        }
        int key = ReadKey();
        if (IsSelectKey(key)) {
            // DOS exit codes are 0 to 255; a larger number is refused.
            std::uint16_t& level = *levels[current - 1];
            if (const auto typed = EditNumberAt(16, current + 1, level, 3, 255)) level = static_cast<std::uint16_t>(*typed);
            continue;
        }
        MenuKey(key, current, 5, true);
        if (IsLeaveKey(key)) break;
    }
    PopScreen();
}

// The signature: eight bytes, shown as characters and as numbers; 0
// matches any byte.
void EditPackId(PackerEntry& e) {
    TextScreen& s = Screen80();
    const ToolkitState& t = Toolkit();
    auto byte = [&](int n) { return e.PackId.raw()[static_cast<std::size_t>(n)]; };
    auto set_byte = [&](int n, std::uint8_t value) {
        std::array<std::uint8_t, 9> raw{};
        std::copy(e.PackId.raw().begin(), e.PackId.raw().end(), raw.begin());
        raw[0] = 8;  // a signature is always eight bytes
        raw[static_cast<std::size_t>(n)] = value;
        e.PackId.set_raw(raw);
    };
    PushScreen();
    OpenTitledWindow(52, 5, 75, 16, " PackID-Editor ");
    int current = 9;
    for (;;) {
        const int shown = current >= 9 ? current - 8 : current;  // the byte of the current cell
        auto cell_attr = [&](bool number_cell, int n) -> std::uint8_t {
            const bool is_current = number_cell ? current == n + 8 : current == n;
            if (is_current) return t.colours[ColourTable::CfgHighlight];
            if (n == shown) return static_cast<std::uint8_t>(t.ContentColour ^ 0x80);
            return t.ContentColour;
        };
        s.set_attr(t.FrameColour);
        s.gotoxy(1, 1);
        s.write("      \xDA" + std::string(8, '\xC4') + "\xBF");
        s.gotoxy(1, 2);
        s.write("      \xB3");
        for (int n = 1; n <= 8; ++n) {
            const std::uint8_t b = byte(n);
            // Bytes the console would act on are shown as blanks.
            const bool control = b == 0 || b == 7 || b == 8 || b == 10 || b == 13;
            s.set_attr(cell_attr(false, n));
            s.write(std::string(1, control ? ' ' : static_cast<char>(b)));
        }
        s.set_attr(t.FrameColour);
        s.write("\xB3");
        s.gotoxy(1, 3);
        s.write("      \xC0" + std::string(8, '\xC4') + "\xD9");
        s.gotoxy(1, 5);
        s.write("  ASCII-Code (dez.):");
        s.gotoxy(1, 6);
        s.write(" \xDA" + std::string(18, '\xC4') + "\xBF");
        for (int line = 0; line < 2; ++line) {
            s.gotoxy(1, 7 + line);
            s.set_attr(t.FrameColour);
            s.write(" \xB3");
            for (int i = 1; i <= 4; ++i) {
                const int n = line * 4 + i;
                s.set_attr(cell_attr(true, n));
                s.write(RightAligned(byte(n), 3));
                s.set_attr(t.FrameColour);
                if (i < 4) s.write("  ");
            }
            s.write("\xB3");
        }
        s.gotoxy(1, 9);
        s.write(" \xC0" + std::string(18, '\xC4') + "\xD9");

        int key = ReadKey();
        if (IsSelectKey(key)) {
            if (current <= 8) {
                std::string text;
                if (EditAt(current + 7, 2, text, 1, false)) {
                    set_byte(current, text.empty() ? 0 : static_cast<std::uint8_t>(text[0]));
                }
            } else {
                const int column = ((current - 9) % 4) * 5 + 3;
                const int row = current <= 12 ? 7 : 8;
                std::string text = std::to_string(byte(current - 8));
                // A signature byte is 0 to 255: a larger number is refused,
                // an empty text changes nothing.
                if (EditAt(column, row, text, 3, true) && !text.empty()) {
                    const unsigned value = ConvertDigits(text, 99999);
                    if (value > 255) {
                        ActiveConsole().bell();
                        HelpLine(FillIn(Tr("Nicht \x81" "bernommen: %1 - erlaubt sind 0 bis %2"), {text, "255"}));
                    } else {
                        set_byte(current - 8, static_cast<std::uint8_t>(value));
                    }
                }
            }
            continue;
        }
        MenuKey(key, current, 16, true);
        if (IsLeaveKey(key)) break;
    }
    PopScreen();
}

// The extension typed for a row: upper case, a valid DOS extension or
// empty (the row is then unused). A duplicate is warned about.
void TakeExtension(PackerTable& table, int number, std::string text) {
    text = UpperCase(text);
    PackerEntry& e = table.rows[static_cast<std::size_t>(number)];
    if (!text.empty() && !IsDosExtension(text)) {
        AlertOver(FillIn(Tr(" Keine g\x81ltige DOS-Extension: %1 "), {text}));
        return;
    }
    e.Extension = text;
    if (text.empty()) return;
    for (int other = 1; other <= kPackers; ++other) {
        if (other != number && table.rows[static_cast<std::size_t>(other)].Extension.view() == text) {
            AlertOver(FillIn(other < number ? Tr(" %1 hat auch Packer %2: der gilt, dieser nicht ")
                                            : Tr(" %1 hat auch Packer %2: dieser gilt, der nicht "),
                             {text, std::to_string(other)}));
            return;
        }
    }
}

// One text field typed at its place (the list character and the program
// names as their own rules say).
void EditTextField(PackerTable& table, int number, int field) {
    PackerEntry& e = table.rows[static_cast<std::size_t>(number)];
    const PackerField& f = Field(field);
    std::string text = FieldText(e, field);
    if (!EditAt(f.column, f.row, text, f.width, false, FieldCapacity(e, field))) return;
    if (field == 1) {
        TakeExtension(table, number, text);
    } else if (field == 11) {
        e.ListChar = text.empty() || text[0] == ' ' ? 0 : static_cast<std::uint8_t>(text[0]);
    } else {
        StoreText(e, field, text);
    }
}

bool IsArjOrZip(std::string_view extension) {
    std::string ext = UpperCase(extension);
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    return ext == "ARJ" || ext == "ZIP";
}

// Writes MORVANTE.PKI; false, with a box saying why, when it could not be
// written (the old file stays).
bool SavePackers(const EditorState& state) {
    const std::string path = state.config.HomeDir + "MORVANTE.PKI";
    // Programs picked from our own tools' directory are stored by name, so
    // that the table still finds them after a reinstall elsewhere.
    PackerTable stored = state.config.packers;
    for (std::size_t row = 1; row < PackerTable::kRows; ++row) {
        for (auto* field : {&stored.rows[row].PackProgram, &stored.rows[row].UnpackProgram}) {
            const std::string name = PortableProgramName(Dos(), field->view());
            if (name != field->view()) *field = std::remove_reference_t<decltype(*field)>(name);  // no old path behind it
        }
    }
    const std::string bytes = EncodePackerFile(stored);
    const Status written = ReplaceFileContents(
        path, AsBytes(bytes));
    if (written) return true;
    AlertOver(FillIn(Tr(" Nicht gespeichert: %1 (%2) "),
                     {"MORVANTE.PKI", FillIn(Tr("DOS-Fehler %1, %2"), {std::to_string(code_of(written.error())),
                                                                       describe(written.error())})}));
    return false;
}

}  // namespace

void PackerPage(EditorState& state) {
    PackerTable& table = state.config.packers;
    // The table as it was: what "no" to the save question brings back.
    const PackerTable opened = table;
    int number = 1, field = 1;
    bool selected = false;
    PushScreen();
    OpenTitledWindow(3, 3, 78, 22, Tr(" Packer-Einstellungen : "));
    for (;;) {
        for (;;) {
            PackerEntry& e = table.rows[static_cast<std::size_t>(number)];
            DrawPage(e, number, field);
            int key = ReadKey();
            if (!IsSelectKey(key)) {
                MenuKey(key, field, kFields, false);
                if (IsLeaveKey(key)) break;
                const bool upward = Toolkit().MenuUpward;
                if (Toolkit().MenuPaged) number = upward ? (number == 1 ? kPackers : number - 1) : (number == kPackers ? 1 : number + 1);
                // The right half of a pair is reached only through its left one.
                if (field == 3 || field == 5 || field == 7) field += upward ? -1 : 1;
                continue;
            }
            selected = true;
            switch (field) {
                case 2:
                case 4:
                case 6: {
                    EditTextField(table, number, field);
                    ++field;
                    DrawPage(e, number, field);
                    EditTextField(table, number, field);
                    if (field == 3) {
                        if (e.UnpackProgram.empty() || e.UnpackProgram.view()[0] == ' ') e.UnpackProgram = e.PackProgram.view();
                        e.PackProgram = UpperCase(e.PackProgram.view());
                        e.UnpackProgram = UpperCase(e.UnpackProgram.view());
                    }
                    ++field;
                    break;
                }
                case 14: EditErrorLevels(e); break;
                case 15: EditPackId(e); break;
                case 16:
                    e.Repack = e.Repack >= 2 ? 0 : e.Repack + 1;
                    // "on -AV" only for the packers that can secure archives.
                    if (e.Repack == 1 && !IsArjOrZip(e.Extension.view())) e.Repack = 2;
                    break;
                case 17: e.SfxMode = e.SfxMode >= 2 ? 0 : e.SfxMode + 1; break;
                default: EditTextField(table, number, field); break;
            }
            HideCursor();
        }
        if (!selected) break;
        if (!AskYesNo(Tr("Packer-Konfiguration speichern?"), true)) {
            table = opened;
            break;
        }
        // A save that failed keeps the page open with the edits.
        if (SavePackers(state)) break;
    }
    PopScreen();
}

}  // namespace mrv
