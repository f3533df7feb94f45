/*
 * Picks the message language from environment variables read through the caller's lookup, so a
 * test can pass a fake environment. MRV_LANG is tried first, then the locale variables, then the
 * LANGUAGE list, then the locale's own language.
 */
#include "base/message_language.h"

#include <optional>
#include <string>

namespace mrv {

namespace {

// The language part of a locale name or LANGUAGE entry ("en_US.UTF-8@euro"
// gives "en"), when it is one we have.
std::optional<MessageLanguage> LanguageOf(std::string_view name) {
    // Cuts at the first of _, . or @: "de_AT" and "de" both give German, and "fr" gives nothing.
    const std::string_view code = name.substr(0, name.find_first_of("_.@"));
    if (code == "en") return MessageLanguage::English;
    if (code == "de") return MessageLanguage::German;
    return std::nullopt;
}

std::string_view Value(const std::function<const char*(const char*)>& env, const char* name) {
    const char* value = env(name);
    return value ? std::string_view(value) : std::string_view();
}

}  // namespace

MessageLanguage ChooseMessageLanguage(const std::function<const char*(const char*)>& env) {
    // Only the exact values en and de count; MRV_LANG=en_US falls through to the locale.
    const std::string_view forced = Value(env, "MRV_LANG");
    if (forced == "en") return MessageLanguage::English;
    if (forced == "de") return MessageLanguage::German;
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Value(env, name);
        if (!locale.empty()) break;
    }
    // LANG=C keeps German even when LANGUAGE=en.
    if (locale.empty() || locale == "C" || locale == "POSIX") return MessageLanguage::German;
    std::string_view list = Value(env, "LANGUAGE");
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        // The first known entry decides: LANGUAGE=fr:en:de gives English. Empty entries from "::"
        // find nothing and are passed over.
        if (const auto entry = LanguageOf(list.substr(0, colon))) return *entry;
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return LanguageOf(locale).value_or(MessageLanguage::German);
}

}  // namespace mrv
