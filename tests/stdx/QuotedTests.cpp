/*
 * Compares quoted() with the exact text it must give: the input in double quotes, with quotes,
 * backslashes and control characters escaped.
 */
#include "stdx/Quoted.h"

#include <gtest/gtest.h>

using quarvel::stdx::quoted;

TEST(Quoted, EscapesWhatWouldEndOrBendTheString)
{
    struct Case {
        std::string_view text;
        std::string_view quoted;
    };
    // In the row of length 5, ESC and DEL are escaped while `[0m` between them stays.
    Case const cases[] = {
        { "", R"("")" },
        { "/dir/a.docx", R"("/dir/a.docx")" },
        { "/dir/a\"b.docx", R"("/dir/a\"b.docx")" },
        { "C:\\x", R"("C:\\x")" },
        { "a\nb\tc\rd", R"("a\nb\tc\rd")" },
        { std::string_view("\x1b[0m\x7f", 5), R"("\u{1b}[0m\u{7f}")" },
        // Other characters stay as they are, UTF-8 included.
        { "Vertrag \xc3\xa4.docx", "\"Vertrag \xc3\xa4.docx\"" },
    };
    for (auto const& entry : cases)
        EXPECT_EQ(quoted(entry.text), entry.quoted) << entry.text;
}
