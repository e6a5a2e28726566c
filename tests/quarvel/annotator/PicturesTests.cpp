#include "AnnotatorFixture.h"

#include "quarvel/annotator/PagePainter.h"
#include "quarvel/annotator/TracePainter.h"

#include <gtest/gtest.h>

namespace quarvel::annotator {

using test::FakeTextures;
using test::png_bytes;

namespace {

std::string painted(Tessellator& tessellator, rendering::ShapedImage const& image)
{
    TracePainter painter;
    paint_layout_node(tessellator, rendering::LayoutNode(image.clone()), painter);
    return painter.text();
}

}

// A picture is painted with its texture fitted into its rectangle, aspect kept, once its decode
// came back; until then its box is left empty. An unreadable one is a grey placeholder over the
// whole rectangle; one refused for its size says so on the grey.
TEST(Pictures, PaintedFittedOrAsPlaceholder)
{
    FakeTextures textures;
    pictures::PictureLimits limits;
    limits.max_pixels = 10'000;
    pictures::Pictures pictures(textures, { .limits = limits });
    Tessellator tessellator;
    tessellator.pictures = &pictures;
    tessellator.origin = { 10, 10 };
    tessellator.refused_label = "Too complex";
    rendering::ShapedImage image;
    image.source = "bytes://image1";
    image.bytes = png_bytes(20, 10);
    image.rect = Rect { 0, 0, 100, 100 };
    auto broken = image.clone();
    broken.bytes = std::make_shared<std::string const>("\x89PNG broken");
    auto large = image.clone();
    large.bytes = png_bytes(200, 100);
    auto painted_all = [&] { return painted(tessellator, image) + painted(tessellator, broken) + painted(tessellator, large); };
    EXPECT_EQ(painted_all(), "") << "nothing while they decode";
    pictures.settle();
    EXPECT_EQ(painted_all(), "image 10.00,35.00 110.00,85.00 texture 101\n"
                             "fill 10.00,10.00 110.00,110.00 204,204,204,255\n"
                             "fill 10.00,10.00 110.00,110.00 204,204,204,255\n"
                             "label 10.00,10.00 110.00,110.00 \"Too complex\" 96,96,96,255\n");
}

// The picture is asked for at the pixels its box is shown with: more of them on a denser
// display.
TEST(Pictures, AskedForAtThePixelsItIsShownWith)
{
    FakeTextures textures;
    pictures::Pictures pictures(textures);
    Tessellator tessellator;
    tessellator.pictures = &pictures;
    tessellator.pixels_per_point = 2;
    rendering::ShapedImage image;
    image.source = "bytes://wide";
    image.bytes = png_bytes(1000, 500);
    image.rect = Rect { 0, 0, 150, 75 };
    (void)painted(tessellator, image);
    pictures.settle();
    // 300 pixels wide: decoded at the step above, 363.
    EXPECT_EQ(textures.last_width, 363);
    EXPECT_EQ(textures.last_height, 181);
    EXPECT_EQ(painted(tessellator, image), "image 0.00,0.00 150.00,75.00 texture 101\n");
}

}
