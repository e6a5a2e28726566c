#include "pictures/SvgCheck.h"

#include "support/HostilePictures.h"

#include <gtest/gtest.h>

namespace quarvel::pictures {

using Limit = stdx::WorkBudget::Limit;

namespace {

std::string svg(std::string const& inside)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"20\">" + inside + "</svg>";
}

std::string repeated(std::string const& piece, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

}

// The check reads the tree as MuPDF's parser builds it: what hides from a stricter XML reader
// but not from MuPDF is counted, what MuPDF passes over is not.
TEST(SvgCheck, CountsWhatMuPdfWouldDrawAndNothingHides)
{
    struct Case {
        char const* what;
        std::string bytes;
        Limit expected;
        uint64_t records;
    };
    std::string const deep = repeated("<g>", 300);
    Case const cases[] = {
        { "a plain picture", test::plain_svg(), Limit::None, 2 },
        { "groups 255 deep", svg(repeated("<g>", 254) + "<rect/>" + repeated("</g>", 254)), Limit::None, 256 },
        { "groups 300 deep, never closed", svg(deep), Limit::Depth, 0 },
        { "groups in a prefixed namespace", svg(repeated("<s:g>", 300)), Limit::Depth, 0 },
        // A declaration ends at its first '>' for MuPDF: what follows is markup.
        { "groups after an internal subset's first declaration", "<!DOCTYPE svg [ <!ENTITY a \"b\"> " + deep + " ]>" + svg(""), Limit::Depth, 0 },
        // Comments, character data and instructions hide what is inside them.
        { "groups in a comment", svg("<!-- " + deep + " -->"), Limit::None, 1 },
        { "groups in character data", svg("<![CDATA[" + deep + "]]>"), Limit::None, 1 },
        { "groups in an instruction", svg("<?x " + deep + " ?>"), Limit::None, 1 },
        // An element MuPDF does not draw is passed over with all it holds, but it still nests.
        { "shapes in an element not drawn", svg("<a>" + repeated("<rect/>", 1000) + "</a>"), Limit::None, 2 },
        { "a reference drawn 10 times", svg("<defs><rect id=\"r\"/></defs>" + repeated("<use xlink:href=\"#r\"/>", 10)), Limit::None, 22 },
        { "a reference without the xlink prefix", svg("<defs><g id=\"g\">" + repeated("<rect/>", 99) + "</g></defs>" + repeated("<use href=\"#g\"/>", 2000)),
            Limit::Records, 0 },
        { "a symbol drawn through references", svg("<symbol id=\"s\">" + repeated("<rect/>", 99) + "</symbol>" + repeated("<use xlink:href=\"#s\"/>", 2000)),
            Limit::Records, 0 },
        { "a reference to itself", svg("<g id=\"a\"><use xlink:href=\"#a\"/></g>"), Limit::Depth, 0 },
        { "two references that name each other", svg("<g id=\"a\"><use xlink:href=\"#b\"/></g><g id=\"b\"><use xlink:href=\"#a\"/></g>"), Limit::Depth, 0 },
        { "two elements of one id, the dearer counted", svg("<rect id=\"x\"/><g id=\"x\">" + repeated("<rect/>", 1000) + "</g>" + repeated("<use xlink:href=\"#x\"/>", 200)),
            Limit::Records, 0 },
        // MuPDF takes an unquoted number after its first digit.
        { "an unquoted id", svg("<g id=12>" + repeated("<rect/>", 999) + "</g>" + repeated("<use xlink:href=\"#2\"/>", 200)), Limit::Records, 0 },
        { "a fan-out to a billion", test::use_fan_out_svg(9, 10), Limit::Records, 0 },
        // MuPDF reads the document as a C string: nothing after a NUL counts.
        { "groups after a NUL", svg("") + std::string(1, '\0') + deep, Limit::None, 1 },
    };
    for (auto const& c : cases) {
        stdx::WorkBudget::Limits limits;
        limits.records = 100'000;
        stdx::WorkBudget budget(limits);
        auto checked = check_svg(c.bytes, budget);
        EXPECT_EQ(budget.exceeded(), c.expected) << c.what;
        EXPECT_EQ(checked.is_error(), c.expected != Limit::None) << c.what;
        if (c.expected == Limit::None) {
            EXPECT_EQ(budget.records(), c.records) << c.what;
        }
    }
}

TEST(SvgCheck, RefusesWhatMuPdfCannotParseAndWhatItCannotTell)
{
    char const* const refused[] = {
        "<svg><g></svg>",
        "<svg width=x>",
        "<svg a=\"1></svg>",
        "<svg><!- x --></svg>",
        "<svg></svg></g>",
        "<svg><g id=\"a&#98;\"/><use xlink:href=\"#ab\"/></svg>",
    };
    for (char const* bytes : refused) {
        stdx::WorkBudget budget;
        EXPECT_TRUE(check_svg(bytes, budget).is_error()) << bytes;
    }
}

// An embedded image's pixels are read from the start of its data and spent each time it is
// drawn; data that does not tell its size spends the whole budget.
TEST(SvgCheck, EmbeddedImagesSpendTheirPixels)
{
    // A PNG of 4 by 3 pixels as base64.
    std::string const png = "iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAYAAAC09K7GAAAADElEQVR4nGNgIBkAAAAzAAGHXpxVAAAAAElFTkSuQmCC";
    auto pixels_of = [](std::string const& bytes) {
        stdx::WorkBudget budget;
        auto checked = check_svg(bytes, budget);
        return checked.is_error() ? uint64_t(0) : budget.pixels();
    };
    EXPECT_EQ(pixels_of(svg("<image width=\"4\" height=\"3\" xlink:href=\"data:image/png;base64," + png + "\"/>")), 12u);
    EXPECT_EQ(pixels_of(svg("<defs><image id=\"i\" width=\"4\" height=\"3\" xlink:href=\"data:image/png;base64," + png + "\"/></defs>"
                            + repeated("<use xlink:href=\"#i\"/>", 5))),
        60u);
    stdx::WorkBudget::Limits limits;
    limits.pixels = 1000;
    stdx::WorkBudget budget(limits);
    EXPECT_TRUE(check_svg(svg("<image width=\"4\" height=\"3\" xlink:href=\"data:image/png;base64,AAAA\"/>"), budget).is_error());
    EXPECT_EQ(budget.exceeded(), Limit::Pixels);
}

}
