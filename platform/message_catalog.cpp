#include "platform/message_catalog.h"

#include <cstdlib>
#include <unordered_map>

#include <libintl.h>
#include <locale.h>

#include "base/cp437.h"
#include "platform/program_lookup.h"

namespace mrv {

namespace {

constexpr const char* kDomain = "morvante";

struct Catalog {
    MessageLanguage language = MessageLanguage::German;
    // Each text translated once; the map's nodes keep the results in place.
    std::unordered_map<std::string, std::string> translated;
    locale_t messages_locale = static_cast<locale_t>(nullptr);
};

Catalog& TheCatalog() {
    static Catalog catalog;
    return catalog;
}

// gettext reads the catalogue of the first language of LANGUAGE, and only
// when the locale of messages is not "C". The language is chosen already,
// and the user's locale need not be installed: the lookup runs in the
// built-in C.UTF-8 locale with LANGUAGE=en, both for this call only, so
// that nothing the programs start sees either.
std::string LookUpEnglish(const std::string& utf8_msgid) {
    Catalog& catalog = TheCatalog();
    if (catalog.messages_locale == static_cast<locale_t>(nullptr)) {
        catalog.messages_locale = newlocale(LC_MESSAGES_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (catalog.messages_locale == static_cast<locale_t>(nullptr)) return utf8_msgid;
    }
    const char* before = std::getenv("LANGUAGE");
    const std::string saved = before ? before : "";
    setenv("LANGUAGE", "en", 1);
    const locale_t previous = uselocale(catalog.messages_locale);
    std::string text = dgettext(kDomain, utf8_msgid.c_str());
    uselocale(previous);
    if (before) {
        setenv("LANGUAGE", saved.c_str(), 1);
    } else {
        unsetenv("LANGUAGE");
    }
    return text;
}

std::string DefaultLocaleDir() {
    if (const char* env = std::getenv("MRV_LOCALEDIR"); env && *env) return env;
    return HostPathFromProgramDir(MRV_LOCALE_FROM_BIN);  // "../share/locale", set by the build
}

}  // namespace

void SelectMessageLanguage() {
    SelectMessageLanguage(ChooseMessageLanguage([](const char* name) { return std::getenv(name); }),
                          DefaultLocaleDir());
}

void SelectMessageLanguage(MessageLanguage language, std::string locale_dir) {
    Catalog& catalog = TheCatalog();
    catalog.language = language;
    catalog.translated.clear();
    if (language == MessageLanguage::English) {
        bindtextdomain(kDomain, locale_dir.c_str());
        bind_textdomain_codeset(kDomain, "UTF-8");
    }
}

MessageLanguage CurrentMessageLanguage() { return TheCatalog().language; }

const char* Tr(const char* msgid) {
    Catalog& catalog = TheCatalog();
    if (catalog.language == MessageLanguage::German || msgid == nullptr || *msgid == '\0') return msgid;
    if (const auto found = catalog.translated.find(msgid); found != catalog.translated.end()) {
        return found->second.c_str();
    }
    // Catalogue texts are UTF-8; the screens show CP437, and a character
    // CP437 lacks (none of ours) shows as "?".
    const std::string key = Cp437ToUtf8(msgid, Controls::Keep);
    const std::string utf8 = LookUpEnglish(key);
    std::string text = utf8 == key ? std::string(msgid) : Utf8ToCp437Replacing(utf8, '?').value_or(msgid);
    return catalog.translated.emplace(msgid, std::move(text)).first->second.c_str();
}

}  // namespace mrv
