// Page textures through the whole program: what the pages in view take, with a margin, and
// what passes that goes by the window's own wake-up once the pages leave the view.
#include "ProgramWindowFixture.h"

#include "HostilePdfs.h"

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

class TextureBudgetWindow : public ProgramWindow { };

// A PDF of US Letter pages zoomed out to 10 %: seven pages in view and two after them, each on
// a texture of 1024 x 1325 pixels (5.2 MB). Zoomed back to 100 %, at most two pages in view
// and two on either side keep theirs (31 MB); the others passed the budget and go a second
// after they left the view, with no input to wake the window: well before the 20 s after
// which a texture not shown goes in any case.
TEST_F(TextureBudgetWindow, TexturesPastTheBudgetGoByTheWindowsOwnWakeUp)
{
    auto const pdf = home.path() / "forty.pdf";
    write_text(pdf, many_pages_pdf(40));
    std::string script = "pointer 800 300\n"
                         "wait page-image\n";
    for (int i = 0; i < 9; ++i)
        script += "key Ctrl+Minus\n";
    script += "wait page-textures-over 40\n"
              "key Ctrl+Num0\n"
              "mark\n"
              "wait page-textures 32 15\n"
              "wait page-image\n"
              "screenshot "
        + shot("shown.png") + "\n"
                              "close\n";
    ASSERT_EQ(run(pdf.string(), script), 0);
    // The pages in view still show their pictures: text on white paper.
    auto shown = picture("shown.png");
    ASSERT_FALSE(shown.is_empty());
    EXPECT_GT(count_in(shown, { 0, 60, shown.width, shown.height - 30 }, is_ink), 20) << "no page text shown";
}

}
}
