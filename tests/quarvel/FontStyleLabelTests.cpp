/*
 * Checks that each font style keeps one key while its label follows the current locale, which the
 * label call reads as shared state.
 */
#include "quarvel/FontStyleLabel.h"
#include "translations/CurrentLocale.h"

#include <gtest/gtest.h>

using namespace quarvel;
using rendering::FontStyle;

TEST(FontStyleLabel, LabelsInTheInterfaceLanguage)
{
    struct Case {
        FontStyle style;
        std::string_view key;
        std::string_view english;
        std::string_view german;
    };
    for (auto const& c : { Case { FontStyle::Regular, "rpr.regular", "Regular", "Standard" }, Case { FontStyle::Bold, "rpr.bold", "Bold", "Fett" },
             Case { FontStyle::Italic, "rpr.italic", "Italic", "Kursiv" }, Case { FontStyle::BoldItalic, "rpr.bold_italic", "Bold Italic", "Fett kursiv" } }) {
        // From the second case on, the locale is still "de" here, so the key must not vary with
        // the language.
        EXPECT_EQ(rendering::font_style_key(c.style), c.key);
        translations::set_current_locale("en");
        EXPECT_EQ(app::font_style_label(c.style), c.english);
        translations::set_current_locale("de");
        EXPECT_EQ(app::font_style_label(c.style), c.german);
    }
    // The locale outlasts the test; left at "de", it would reach later tests in the same process.
    translations::set_current_locale("en");
}
