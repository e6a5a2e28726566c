#include "pictures/PngCheck.h"

#include "support/HostilePictures.h"

#include <gtest/gtest.h>

namespace quarvel::pictures {

using Limit = stdx::WorkBudget::Limit;

// A PNG is read by stb_image only when its chunks lie within it and its image data inflates to
// no more than its rows need.
TEST(PngCheck, ChunksWithinTheFileAndDataNoLargerThanItsRows)
{
    struct Case {
        char const* what;
        std::string bytes;
        bool passes;
        Limit limit;
    };
    // Found by the picture fuzz target: a 40 by 30 picture whose second image chunk claims
    // more than a gigabyte, which stb_image allocated before it read.
    std::string const lying("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x28\x00\x00\x00\x1e\x01\x00\x00\x00\x00\x76\xa6\x61\x70\x00\x00\x00\x0cIDATx\xda"
                            "c`\x18z\x00\x00\x00\xb4\x00\x01\xb1\xafL\x00\\\x00\x00\x0cIDATxB`\x82",
        70);
    // Rows of 16 grey bytes and their filter bytes: 17 a row.
    Case const cases[] = {
        { "a plain picture", test::one_bit_png(40, 30), true, Limit::None },
        { "rows as large as the header says", test::png_inflating_to(16, 16, false, 16 * 17), true, Limit::None },
        // Adam7's seven passes of a 16 by 16 picture: 2+2+2+4+4+8+8 rows of 2, 2, 4, 4, 8, 8
        // and 16 bytes, each with its filter byte.
        { "an interlaced picture's passes", test::png_inflating_to(16, 16, true, 2 * 3 + 2 * 3 + 2 * 5 + 4 * 5 + 4 * 9 + 8 * 9 + 8 * 17), true, Limit::None },
        { "data that inflates to ten megabytes", test::png_inflating_to(16, 16, false, 10u << 20), false, Limit::Memory },
        { "a chunk longer than the file", lying, false, Limit::None },
        { "the file cut inside a chunk", test::one_bit_png(40, 30).substr(0, 40), false, Limit::None },
        { "no header", std::string("\x89PNG\r\n\x1a\n", 8), false, Limit::None },
        { "more pixels than the budget", test::one_bit_png(6000, 6000), false, Limit::Pixels },
    };
    for (auto const& c : cases) {
        stdx::WorkBudget::Limits limits;
        limits.pixels = 1u << 25;
        stdx::WorkBudget budget(limits);
        auto checked = check_png(c.bytes, budget);
        EXPECT_EQ(!checked.is_error(), c.passes) << c.what << (checked.is_error() ? ": " + checked.error().chain() : "");
        EXPECT_EQ(budget.exceeded(), c.limit) << c.what;
    }
}

}
