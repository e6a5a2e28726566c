/*
 * Renders small PDFs built in memory and checks the size and chosen pixels of the images, then
 * looks parsed PDFs up by path in a registry. render_first_page takes a MiniPdf through parsing
 * and rendering, and the pixel helpers read the RGBA bytes that come back. The drawing tests fill
 * a rectangle in PDF space, where y grows upwards, and look for it in an image whose rows run down
 * from the top. Sample points are worked out from the page's scale, which is 1024 divided by the
 * visible width unless a limit applies.
 */
#include "MiniPdf.h"

#include "pdf/Ocr.h"
#include "pdf/PageImage.h"
#include "pdf/ParsedPdf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarvel::pdf {
namespace {

using quarvel::test::MiniPdf;

// A failed parse makes std::get throw, which ends the test; a failed render is recorded and gives
// an empty image.
PageImage render_first_page(MiniPdf const& pdf)
{
    auto parsed = ParsedPdf::parse(pdf.bytes(), "");
    EXPECT_TRUE(std::holds_alternative<ParsedPdf>(parsed));
    auto image = std::get<ParsedPdf>(parsed).render(0);
    EXPECT_FALSE(image.is_error());
    return image.is_error() ? PageImage {} : image.release_value();
}

// The RGBA of one pixel as 0xRRGGBBAA.
uint32_t pixel(PageImage const& image, uint32_t x, uint32_t y)
{
    // Rows follow each other without padding, four bytes a pixel: in an image 1024 wide, pixel (2,
    // 1) starts at byte (1024 + 2) * 4 = 4104. The caller keeps x and y inside the image.
    uint8_t const* p = image.pixels.data() + (size_t(y) * image.width + x) * 4;
    // Each byte is widened before its shift, so a red of 128 or more does not reach the sign bit
    // of an int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t black = 0x000000FF;

// Looks at each fourth byte, the alpha. An image without pixels passes, as it does in all_white.
bool all_opaque(PageImage const& image)
{
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255)
            return false;
    }
    return true;
}

// Alpha is compared as well, so a transparent white pixel fails.
bool all_white(PageImage const& image)
{
    for (uint8_t byte : image.pixels) {
        if (byte != 255)
            return false;
    }
    return true;
}

TEST(PageRendering, PixelSizes)
{
    struct Case {
        std::string entries;
        uint32_t width, height;
    };
    // Sizes are cut to whole pixels: 612 points give a scale of 1024 / 612 = 1.673, and 792 *
    // 1.673 = 1325.2 becomes 1325. Rotate 90 swaps the sides before scaling, so 841.89 points
    // become the 1024 columns.
    Case const cases[] = {
        { "/MediaBox [0 0 595.2756 841.8898]", 1024, 1448 },
        { "/MediaBox [0 0 612 792]", 1024, 1325 },
        { "/MediaBox [0 0 595.2756 841.8898] /Rotate 90", 1024, 724 },
        { "/MediaBox [0 0 100 100]", 1024, 1024 },
        // A zero-width crop box renders at A4, and all white.
        { "/MediaBox [0 0 612 792] /CropBox [100 0 100 792]", 1024, 1448 },
        // 200000 x 10 points: scale 0.01, no rows.
        { "/MediaBox [0 0 200000 10]", 2000, 0 },
    };
    for (auto const& c : cases) {
        MiniPdf pdf;
        pdf.add_page(c.entries, "0 g 0 0 100000 100000 re f");
        PageImage image = render_first_page(pdf);
        EXPECT_EQ(image.width, c.width) << c.entries;
        EXPECT_EQ(image.height, c.height) << c.entries;
        EXPECT_EQ(image.pixels.size(), size_t(c.width) * c.height * 4);
        EXPECT_TRUE(all_opaque(image));
    }
}

TEST(PageRendering, GeometryTable)
{
    auto geometry = render_geometry({ a4_width, a4_height });
    EXPECT_EQ(geometry.width, 1024u);
    EXPECT_EQ(geometry.height, 1448u);
    // A tall page is scaled down so that no side passes the texture limit.
    geometry = render_geometry({ 100, 20000 });
    // A width of 1024 would need 204,800 rows, so the scale drops to 16384 / 20000 = 0.8192 and
    // the width to 81.92, cut to 81. One row less is accepted for float rounding.
    EXPECT_LE(geometry.height, 16384u);
    EXPECT_GE(geometry.height, 16383u);
    EXPECT_EQ(geometry.width, 81u);
    // Even a scale of 0.01 would give ten million columns here, so the texture limit must win over
    // the lowest scale.
    geometry = render_geometry({ 1e9f, 10 });
    EXPECT_LE(geometry.width, 16384u);
    // Converting NaN to an integer is undefined in C++, so a NaN width has to end as the lowest
    // scale and no columns.
    geometry = render_geometry({ std::nanf(""), 10 });
    EXPECT_EQ(geometry.scale, 0.01f);
    EXPECT_EQ(geometry.width, 0u);
}

TEST(PageRendering, TallPageIsCapped)
{
    MiniPdf pdf;
    pdf.add_page("/MediaBox [0 0 100 20000]", "0 g 0 0 50 50 re f");
    PageImage image = render_first_page(pdf);
    EXPECT_EQ(image.width, 81u);
    EXPECT_LE(image.height, 16384u);
    EXPECT_GE(image.height, 16383u);
    // The square at the bottom left lands at the bottom left of the smaller image.
    EXPECT_EQ(pixel(image, 10, image.height - 10), black);
    // The square's 50 points shrink to about 41 pixels at scale 0.8192, so column 10 is inside it
    // and column 60 outside.
    EXPECT_EQ(pixel(image, 60, image.height - 10), white);
    EXPECT_TRUE(all_opaque(image));
}

TEST(PageRendering, PointsLandOnScaledPixels)
{
    MiniPdf pdf;
    // A square from (100, 100) to (200, 200) in page space, y down from 792.
    pdf.add_page("/MediaBox [0 0 612 792]", "0 g 100 592 100 100 re f");
    PageImage image = render_first_page(pdf);
    // The square's edges fall at pixels 167.3 and 334.6. The samples one point to either side land
    // on 168 and 332 inside, 165 and 336 outside, clear of the partly covered edge pixels.
    float const s = 1024.0f / 612;
    EXPECT_EQ(pixel(image, uint32_t(150 * s), uint32_t(150 * s)), black);
    EXPECT_EQ(pixel(image, uint32_t(101 * s), uint32_t(101 * s)), black);
    EXPECT_EQ(pixel(image, uint32_t(199 * s), uint32_t(199 * s)), black);
    EXPECT_EQ(pixel(image, uint32_t(99 * s), uint32_t(150 * s)), white);
    EXPECT_EQ(pixel(image, uint32_t(150 * s), uint32_t(201 * s)), white);
    EXPECT_EQ(pixel(image, 0, 0), white);
}

TEST(PageRendering, RotationIsClockwise)
{
    MiniPdf pdf;
    // A square at the top left of a portrait page ends at the top right when turned.
    pdf.add_page("/MediaBox [0 0 612 792] /Rotate 90", "0 g 0 692 100 100 re f");
    PageImage image = render_first_page(pdf);
    ASSERT_EQ(image.width, 1024u);
    // The turned page is 792 points wide, so the square covers about 129 pixels from the right
    // edge. A counter-clockwise turn would put it at the bottom left and leave this pixel white.
    EXPECT_EQ(pixel(image, 1000, 20), black);
    EXPECT_EQ(pixel(image, 20, 20), white);
}

TEST(PageRendering, ContentOutsideTheVisibleBoxIsAbsent)
{
    MiniPdf pdf;
    pdf.add_page("/MediaBox [0 0 612 792] /CropBox [100 0 100 792]", "0 g 0 0 612 792 re f");
    PageImage empty_box = render_first_page(pdf);
    // The content paints the whole media box black, so a white image shows that none of it was
    // drawn.
    EXPECT_TRUE(all_white(empty_box));

    // A half-point box shows as one point: only its own quarter of the image is black.
    MiniPdf half;
    half.add_page("/MediaBox [0 0 10 10] /CropBox [0 0 0.5 0.5]", "0 g 0 0 10 10 re f");
    PageImage image = render_first_page(half);
    ASSERT_EQ(image.width, 1024u);
    // One point fills 1024 pixels, so the half-point box ends at pixel 512: 100 lies inside it and
    // 700 beyond.
    EXPECT_EQ(pixel(image, 100, 100), black);
    EXPECT_EQ(pixel(image, 700, 100), white);
    EXPECT_EQ(pixel(image, 100, 700), white);
    EXPECT_EQ(pixel(image, 700, 700), white);

    // A crop box at (36, 36): the corner of the box is the first pixel.
    MiniPdf cropped;
    cropped.add_page("/MediaBox [0 0 612 792] /CropBox [36 36 576 756]", "0 g 0 0 46 792 re f");
    PageImage shifted = render_first_page(cropped);
    // The box is 576 - 36 = 540 points wide. The fill ends at x = 46, ten points into the box, so
    // 5 is black and 15 white.
    float const s = 1024.0f / 540;
    EXPECT_EQ(pixel(shifted, uint32_t(5 * s), 100), black);
    EXPECT_EQ(pixel(shifted, uint32_t(15 * s), 100), white);
}

TEST(PageRendering, EmptyPageIsOpaqueWhite)
{
    MiniPdf pdf;
    pdf.add_page("/MediaBox [0 0 612 792]", "");
    EXPECT_TRUE(all_white(render_first_page(pdf)));
}

TEST(OcrRegistry, RenderByPathAndNumber)
{
    MiniPdf pdf;
    pdf.add_page("/MediaBox [0 0 612 792]", "");
    Ocr ocr = Ocr::create();
    EXPECT_FALSE(ocr.has_engine());
    auto parsed = ParsedPdf::parse(pdf.bytes(), "");
    // The registry takes the parsed PDF by move; parsed is not used after this.
    ocr.store("/a/b.pdf", std::move(std::get<ParsedPdf>(parsed)));
    // Paths compare component by component.
    auto rendered = ocr.render_page("/a//b.pdf", 0);
    // The two layers differ: an empty optional means no PDF under that path, while an error inside
    // it means the PDF is there but the page could not be rendered.
    ASSERT_TRUE(rendered.has_value());
    ASSERT_FALSE(rendered->is_error());
    EXPECT_EQ(rendered->value().width, 1024u);
    auto past_end = ocr.render_page("/a/b.pdf", 1);
    ASSERT_TRUE(past_end.has_value());
    ASSERT_TRUE(past_end->is_error());
    // Page numbers start at 0, and the message repeats the number as it was passed.
    EXPECT_EQ(past_end->error().message(), "page 1 not found");
    EXPECT_FALSE(ocr.render_page("/a/c.pdf", 0).has_value());

    // Without an engine a page's recognised text is the layout of no glyphs.
    auto recognised = ocr.recognize_page("/a/b.pdf", 0);
    ASSERT_TRUE(recognised.has_value());
    EXPECT_TRUE(recognised->empty());
    // Recognition has no error layer here, so a missing page and an unknown path both give an
    // empty optional.
    EXPECT_FALSE(ocr.recognize_page("/a/b.pdf", 1).has_value());
    EXPECT_FALSE(ocr.recognize_page("/x.pdf", 0).has_value());

    EXPECT_TRUE(ocr.evict("/a/b.pdf"));
    // The first call removed the entry, so a second one reports that nothing was there.
    EXPECT_FALSE(ocr.evict("/a/b.pdf"));
    EXPECT_EQ(ocr.size(), 0u);
}

TEST(OcrRegistry, EngineIsUnsupported)
{
    auto engine = OcrEngine::create();
    ASSERT_TRUE(engine.is_error());
    EXPECT_EQ(engine.error().message(), "OCR not supported on this platform");
}

}
}
