#pragma once

#include <string>

#include "base/message_language.h"

namespace mrv {

// The texts of the screens, prompts and messages in the chosen language.
// The German texts in the program (CP437 bytes) are the keys; the English
// catalogue is GNU gettext's morvante.mo under <locale dir>/en/LC_MESSAGES,
// stored in UTF-8 and handed out as CP437.

// Chooses the language from the environment (ChooseMessageLanguage) and
// finds the catalogue: MRV_LOCALEDIR when set, else share/locale beside the
// program's bin/ directory, installed and in the build tree alike.
void SelectMessageLanguage();
// The same with the language and the catalogue directory given.
void SelectMessageLanguage(MessageLanguage language, std::string locale_dir);
MessageLanguage CurrentMessageLanguage();

// The text for msgid in the chosen language: msgid itself in German, or
// when the catalogue has no entry for it. The result lives as long as the
// program.
const char* Tr(const char* msgid);

// Marks a text for the catalogue where it stands in a table; Tr translates
// it where it is shown.
constexpr const char* TrNoop(const char* msgid) { return msgid; }

}  // namespace mrv
