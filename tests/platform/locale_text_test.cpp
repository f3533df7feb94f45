#include "platform/locale_text.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <locale.h>

namespace mrv {
namespace {

// Sets LC_ALL for the life of the object.
class LocaleEnv {
public:
    explicit LocaleEnv(const char* name) {
        if (const char* old = std::getenv("LC_ALL")) previous_ = old;
        setenv("LC_ALL", name, 1);
    }
    ~LocaleEnv() {
        if (previous_) {
            setenv("LC_ALL", previous_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }

private:
    std::optional<std::string> previous_;
};

TEST(LocaleText, Utf8AndPlainLocalesReadUtf8) {
    struct Case {
        const char* typed;
        const char* cp437;
    } cases[] = {
        {"C:\\FILES\\*.ZIP", "C:\\FILES\\*.ZIP"},
        {"C:\\FILES\\\xC3\x84RGER\\DEMO.ARJ", "C:\\FILES\\\x8E" "RGER\\DEMO.ARJ"},
        {"J\xC3\xBCrgen Gro\xC3\x9F", "J\x81rgen Gro\xE1"},
        {"\xE2\x94\x80\xE2\x96\x88", "\xC4\xDB"},       // line and block characters
        {"1 \xE2\x82\xAC", "1 \xE2\x82\xAC"},           // no euro sign in CP437: kept
        {"J\x81rgen", "J\x81rgen"},                      // CP437 already: no UTF-8, kept
        {"Gro\xC3", "Gro\xC3"},                          // cut sequence
        {"\xC0\xAF", "\xC0\xAF"},                        // overlong "/" is no character
    };
    for (const char* locale : {"C.UTF-8", "C", "POSIX"}) {
        LocaleEnv env(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + ": " + c.typed);
            EXPECT_EQ(LocaleTextToCp437(c.typed), c.cp437);
        }
    }
}

TEST(LocaleText, EightBitLocaleReadsItsOwnEncoding) {
    LocaleEnv env("de_DE.ISO-8859-1");
    locale_t latin1 = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (latin1 == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no de_DE.ISO-8859-1 locale here";
    freelocale(latin1);
    EXPECT_EQ(LocaleTextToCp437("C:\\FILES\\\xC4RGER\\J\xFCRGEN.ZIP"), "C:\\FILES\\\x8ERGER\\J\x81RGEN.ZIP");
    EXPECT_EQ(LocaleTextToCp437("\xA4"), "\xA4");  // the currency sign: not in CP437, kept
}

}  // namespace
}  // namespace mrv
