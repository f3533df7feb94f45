#pragma once

#include <string>
#include <string_view>

namespace mrv {

// A red message box with the title " [ENTER] " that waits for one key (at
// most Toolkit().message_wait_ms when that is set). The screen below is not
// restored (callers push and pop it when they want).
void AlertBox(std::string_view text);
// The same in the window colours, without the bell.
void InfoBox(std::string_view text);

// A yes/no question; true for yes. Enter takes the default, Esc is no.
bool AskYesNo(std::string_view text, bool default_yes);

// Menu navigation on an extended key: the arrows move and wrap around,
// Home/End and (when allowed) PgUp/PgDn jump. For an extended key, key
// becomes its scan code.
void MenuKey(int& key, int& item, int count, bool page_keys);

// One menu entry centred in the width, highlighted when current.
void MenuItem(std::string_view text, int index, int width, int current);
// A label and its value, the label highlighted when current.
void MenuValueRow(std::string_view label, std::string_view value, int index, int width, int current);
// The help text on row 23.
void HelpLine(std::string_view text);

// Edits s at the cursor in a field of width columns; sets EditExit. The
// text may grow to capacity characters (width when 0 or less), scrolling
// within the width. A first Backspace or Del clears the field, a first
// printable key edits the old text. Esc leaves s exactly as it was.
void EditLine(std::string& s, int width, bool digits_only, int capacity = 0);

// Lets the user pick a file, starting from a mask ("C:\MRV\*.CFG"); the
// chosen file's full DOS path, or "" when cancelled.
void PickFile(std::string& path);

}  // namespace mrv
