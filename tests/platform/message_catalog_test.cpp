#include "platform/message_catalog.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace mrv {
namespace {

// Each test chooses its language and leaves German behind.
class MessageCatalog : public ::testing::Test {
protected:
    void TearDown() override { SelectMessageLanguage(MessageLanguage::German, TEST_LOCALE_DIR); }
};

TEST_F(MessageCatalog, GermanShowsTheSourceBytes) {
    SelectMessageLanguage(MessageLanguage::German, TEST_LOCALE_DIR);
    const char* text = " L\x94sche Unerw\x81nscht  ";
    EXPECT_EQ(text, Tr(text));  // the same bytes, not even a copy
}

TEST_F(MessageCatalog, EnglishComesAsCp437) {
    SelectMessageLanguage(MessageLanguage::English, TEST_LOCALE_DIR);
    struct Case {
        const char* msgid;
        std::string expected;
    } cases[] = {
        {" L\x94sche Unerw\x81nscht  ", " Delete unwanted     "},  // umlauts in the key
        {"Gr\x94\xE1" "e", "Size \xFE \xB0 \x82"},                 // beyond ASCII in the text
        {"Noch nicht \x81" "bersetzt", "Noch nicht \x81" "bersetzt"},  // untranslated: the German
        {"Nirgends im Katalog \x84", "Nirgends im Katalog \x84"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msgid);
        EXPECT_EQ(c.expected, Tr(c.msgid));
        EXPECT_EQ(c.expected, Tr(c.msgid));  // and again from what is kept
    }
}

TEST_F(MessageCatalog, LookupLeavesTheEnvironmentAsItWas) {
    setenv("LANGUAGE", "fr:de", 1);
    SelectMessageLanguage(MessageLanguage::English, TEST_LOCALE_DIR);
    EXPECT_STREQ(" Delete unwanted     ", Tr(" L\x94sche Unerw\x81nscht  "));
    EXPECT_STREQ("fr:de", std::getenv("LANGUAGE"));
    unsetenv("LANGUAGE");
    SelectMessageLanguage(MessageLanguage::English, TEST_LOCALE_DIR);
    (void)Tr("Gr\x94\xE1" "e");
    EXPECT_EQ(nullptr, std::getenv("LANGUAGE"));
}

TEST_F(MessageCatalog, MissingCatalogueKeepsGerman) {
    SelectMessageLanguage(MessageLanguage::English, "/nonexistent/locale");
    EXPECT_STREQ(" L\x94sche Unerw\x81nscht  ", Tr(" L\x94sche Unerw\x81nscht  "));
}

}  // namespace
}  // namespace mrv
