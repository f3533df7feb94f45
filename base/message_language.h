#pragma once

#include <functional>
#include <string_view>

namespace mrv {

// The language of the screens, prompts and messages. German is the source
// text and the default; English comes from the message catalogue.
enum class MessageLanguage { German, English };

// The language the environment asks for, read through env (a getenv).
// MRV_LANG=en or de wins. Otherwise as GNU gettext chooses: the locale of
// messages is the first set of LC_ALL, LC_MESSAGES and LANG; none, C or
// POSIX keeps the source texts and LANGUAGE is not read; else the first
// entry of the LANGUAGE list that names a language we have (en, de) decides,
// and without one the locale's own language ("en_GB.UTF-8" is English).
// Any other language keeps German.
MessageLanguage ChooseMessageLanguage(const std::function<const char*(const char*)>& env);

}  // namespace mrv
