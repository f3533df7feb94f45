/*
 * Tests choosing the message language from the environment and putting numbered values into
 * message texts with FillIn. The environment is passed in as a lookup function, so no real
 * variables are read or changed.
 */
#include "base/message_language.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "base/fill_in.h"

namespace mrv {
namespace {

TEST(MessageLanguage, ChosenAsGettextChoosesWithMrvLangFirst) {
    using L = MessageLanguage;
    struct Case {
        std::map<std::string, std::string> env;
        L expected;
    } cases[] = {
        {{}, L::German},
        {{{"LANG", "C"}}, L::German},
        {{{"LANG", "POSIX"}, {"LANGUAGE", "en"}}, L::German},  // LANGUAGE counts only beside a real locale
        {{{"LANGUAGE", "en"}}, L::German},
        {{{"LANG", "en_US.UTF-8"}}, L::English},
        {{{"LANG", "en"}}, L::English},
        {{{"LANG", "de_DE.UTF-8"}}, L::German},
        {{{"LANG", "fr_FR.UTF-8"}}, L::German},  // no French catalogue: the source texts
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, L::English},
        {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "de_DE@euro"}}, L::German},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, L::German},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:en_GB:de"}}, L::English},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de"}}, L::German},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr"}}, L::English},
        {{{"LANG", "english"}}, L::German},  // "english" is no language code
        {{{"MRV_LANG", "en"}}, L::English},
        {{{"MRV_LANG", "en"}, {"LC_ALL", "C"}}, L::English},
        {{{"MRV_LANG", "de"}, {"LANG", "en_US.UTF-8"}, {"LANGUAGE", "en"}}, L::German},
        {{{"MRV_LANG", "fr"}, {"LANG", "en_US.UTF-8"}}, L::English},  // not ours: the locale decides
        {{{"MRV_LANG", "english"}}, L::German},
    };
    // The cases follow the gettext order. MRV_LANG wins when it is de or en. Otherwise the first
    // of LC_ALL, LC_MESSAGES and LANG that is set gives the locale, and C or POSIX keep the German
    // texts. A LANGUAGE list counts only beside a real locale and picks its first entry that has a
    // catalogue, so "fr:en_GB:de" gives English.
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [name, value] : c.env) trace += name + "=" + value + " ";
        SCOPED_TRACE(trace);
        // The lookup returns null for a name the case does not set, as getenv does for an unset
        // variable. The pointer stays valid because the case's map outlives the call.
        const auto env = [&c](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(c.expected, ChooseMessageLanguage(env));
    }
}

TEST(FillIn, PutsValuesInByNumber) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Soll die %1 durchsucht werden?", "Soll die FILES.BBS durchsucht werden?"},
        {"%2 after %1", "ARJ after FILES.BBS"},
        {"100%% %1", "100% FILES.BBS"},
        {"%3 is missing", " is missing"},
        {"50% off, %", "50% off, %"},
        {"%1%1", "FILES.BBSFILES.BBS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // %n takes the nth value and a number with no value gives nothing. %% gives one percent
        // sign, and a % followed by neither a digit nor % stays as written.
        EXPECT_EQ(c.expected, FillIn(c.text, {"FILES.BBS", "ARJ"}));
    }
}

}  // namespace
}  // namespace mrv
