// Small documents for each thing a page shows besides running text (table lines and merged
// cells, columns, pictures in and beside the text, charts, paragraph borders), laid out with
// the built-in fonts and painted on a trace. Each golden holds the pages as the canvas gets
// them (blocks, rectangles, line texts) and what the painter draws on them (fills, lines,
// pictures and their placeholders; text meshes are left out, the dump shows the lines' text).
#include "AnnotatorFixture.h"

#include "quarvel/annotator/DocumentCanvas.h"
#include "quarvel/annotator/TracePainter.h"
#include "rendering/LayoutDump.h"
#include "rendering/typesetting/PageRenderer.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace quarvel::annotator {

namespace {

using rendering::test::PackageParts;

// A small page (300 by 200 points, half-inch margins) so that a few lines fill it.
std::string const small_page = "<w:sectPr><w:pgSz w:w=\"6000\" w:h=\"4000\"/><w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" w:left=\"720\" "
                               "w:header=\"360\" w:footer=\"360\"/></w:sectPr>";

std::string golden_paragraph(std::string const& text, std::string const& properties = {})
{
    return "<w:p>" + (properties.empty() ? std::string() : "<w:pPr>" + properties + "</w:pPr>") + "<w:r><w:t xml:space=\"preserve\">" + text
        + "</w:t></w:r></w:p>";
}

std::string cell(std::string const& properties, std::string const& text)
{
    return "<w:tc><w:tcPr>" + properties + "</w:tcPr>" + golden_paragraph(text) + "</w:tc>";
}

// The fake store's textures (numbered from 101 as uploaded) renumbered from 101 in the order
// the painting first draws them: a picture asked for at two sizes may be decoded at the first
// before the second is asked for, and uploaded again, as the decoding threads come.
std::string renumbered_textures(std::string const& dump)
{
    std::string out;
    std::map<unsigned long, unsigned long> numbers;
    std::string_view const word = "texture ";
    size_t from = 0;
    for (size_t at = dump.find(word); at != std::string::npos; at = dump.find(word, from)) {
        size_t const digits = at + word.size();
        size_t end = digits;
        while (end < dump.size() && dump[end] >= '0' && dump[end] <= '9')
            ++end;
        out.append(dump, from, digits - from);
        from = end;
        if (end == digits)
            continue;
        unsigned long const number = std::stoul(dump.substr(digits, end - digits));
        if (number < 101) {
            out.append(dump, digits, end - digits);
            continue;
        }
        auto const found = numbers.try_emplace(number, 101 + numbers.size()).first;
        out += std::to_string(found->second);
    }
    out.append(dump, from, std::string::npos);
    return out;
}

// Every page of the document: its dump, then what painting its header, body, notes and footer
// draws.
std::string paint_pages(PackageParts const& parts)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto record = test::laid_out(rendering::test::open_package(parts), "fixture.docx", &context);
    auto const* paginated = record.layout->package.paginated();
    EXPECT_NE(paginated, nullptr);
    if (!paginated)
        return {};
    // Pictures that decode become textures; the others show their placeholders. The pages are
    // painted once for the pictures to be asked for, and again once they have been decoded.
    test::FakeTextures textures;
    pictures::Pictures pictures(textures);
    std::array<float, 2> extent {};
    std::string dump = rendering::LayoutDump::dump(rendering::PageRenderer::render_pages(paginated->pages, extent));
    for (bool decoded : { false, true }) {
        if (decoded)
            pictures.settle();
        for (size_t p = 0; p < paginated->pages.size(); ++p) {
            auto const& page = paginated->pages[p];
            TracePainter painter(Rect { -1e6f, -1e6f, 1e6f, 1e6f });
            // Without an atlas size the text meshes are left out: their texture places depend
            // on every glyph met before.
            Tessellator tessellator;
            tessellator.pictures = &pictures;
            paint_page(tessellator, page, page.page_rect, painter);
            if (decoded)
                dump += "painted page " + std::to_string(p) + "\n" + painter.text();
        }
    }
    return renumbered_textures(dump);
}

}

TEST(PagePaintGolden, CellsThatTurnTheTablesInsideBordersOff)
{
    // The table asks for black lines everywhere; its cells turn their sides off and keep light
    // grey rules under each row: the page shows the grey rules only, no black line.
    std::string const grey = "<w:tcBorders><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/><w:bottom w:val=\"single\" w:sz=\"4\" w:color=\"BFBFBF\"/>"
                             "<w:right w:val=\"nil\"/></w:tcBorders>";
    std::string const all = "<w:tblBorders><w:top w:val=\"single\" w:sz=\"8\"/><w:left w:val=\"single\" w:sz=\"8\"/><w:bottom w:val=\"single\" w:sz=\"8\"/>"
                            "<w:right w:val=\"single\" w:sz=\"8\"/><w:insideH w:val=\"single\" w:sz=\"8\"/><w:insideV w:val=\"single\" w:sz=\"8\"/></w:tblBorders>";
    std::string rows;
    for (int r = 0; r < 3; ++r)
        rows += "<w:tr>" + cell(grey, "Term " + std::to_string(r)) + cell(grey, "Meaning " + std::to_string(r)) + "</w:tr>";
    PackageParts parts;
    parts.body = "<w:tbl><w:tblPr>" + all + "</w:tblPr><w:tblGrid><w:gridCol w:w=\"1800\"/><w:gridCol w:w=\"2760\"/></w:tblGrid>" + rows + "</w:tbl>"
        + golden_paragraph("After the table.") + small_page;
    test::expect_golden("table_inside_borders_off", paint_pages(parts));
}

TEST(PagePaintGolden, MergedCellsAcrossAPageBreak)
{
    // A cell merged down five rows of 40 points: the page holds two of them; the merged cell
    // goes on at the top of the next page with its lines and shading.
    std::string const all = "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/><w:bottom w:val=\"single\" w:sz=\"4\"/>"
                            "<w:right w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/></w:tblBorders>";
    std::string const shade = "<w:shd w:val=\"clear\" w:fill=\"DDEEFF\"/>";
    std::string rows;
    for (int r = 0; r < 5; ++r) {
        std::string const merge = r == 0 ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>";
        rows += "<w:tr><w:trPr><w:trHeight w:val=\"800\" w:hRule=\"exact\"/></w:trPr>" + cell(merge + shade, r == 0 ? "Merged" : "")
            + cell("", "Row " + std::to_string(r)) + "</w:tr>";
    }
    PackageParts parts;
    parts.body = golden_paragraph("Before the table.") + "<w:tbl><w:tblPr>" + all + "</w:tblPr><w:tblGrid><w:gridCol w:w=\"1800\"/><w:gridCol w:w=\"2760\"/></w:tblGrid>"
        + rows + "</w:tbl>" + golden_paragraph("After the table.") + small_page;
    test::expect_golden("merged_cells_page_break", paint_pages(parts));
}

TEST(PagePaintGolden, TwoAndThreeColumnsWithAContinuousBreak)
{
    // A title across the page, two balanced columns with a line between them down to a
    // continuous break, then three columns that fill one after the other onto a second page.
    auto section = [](std::string const& columns, char const* type) {
        return std::string("<w:sectPr><w:type w:val=\"") + type + "\"/><w:pgSz w:w=\"6000\" w:h=\"4000\"/><w:pgMar w:top=\"720\" w:right=\"720\" "
            + "w:bottom=\"720\" w:left=\"720\" w:header=\"360\" w:footer=\"360\"/>" + columns + "</w:sectPr>";
    };
    std::string body = golden_paragraph("Title", "<w:sectPr><w:pgSz w:w=\"6000\" w:h=\"4000\"/><w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" "
                                          "w:left=\"720\" w:header=\"360\" w:footer=\"360\"/></w:sectPr>");
    for (int i = 0; i < 5; ++i)
        body += golden_paragraph("Two columns, paragraph " + std::to_string(i) + " of five.");
    body += golden_paragraph("End of two.", section("<w:cols w:num=\"2\" w:space=\"360\" w:sep=\"1\"/>", "continuous"));
    for (int i = 0; i < 14; ++i)
        body += golden_paragraph("Three " + std::to_string(i));
    body += "<w:p><w:r><w:t>Column</w:t></w:r><w:r><w:br w:type=\"column\"/></w:r><w:r><w:t>break</w:t></w:r></w:p>";
    body += section("<w:cols w:num=\"3\" w:space=\"240\"/>", "continuous");
    PackageParts parts;
    parts.body = body;
    test::expect_golden("columns_continuous_break", paint_pages(parts));
}

TEST(PagePaintGolden, ColumnsOfTheirOwnWidths)
{
    // Unequal columns from w:col: each paragraph laid out for its own column's width.
    std::string body;
    for (int i = 0; i < 12; ++i)
        body += golden_paragraph("Clause " + std::to_string(i) + " text");
    body += "<w:sectPr><w:pgSz w:w=\"6000\" w:h=\"4000\"/><w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" w:left=\"720\"/>"
            "<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"2880\" w:space=\"288\"/><w:col w:w=\"1392\"/></w:cols></w:sectPr>";
    PackageParts parts;
    parts.body = body;
    test::expect_golden("columns_unequal", paint_pages(parts));
}

TEST(PagePaintGolden, ParagraphBordersBetweenParagraphs)
{
    // Three paragraphs of the same borders share one box with lines between them; the next,
    // shaded, has its own, a double line below: two rules with a gap as wide; a paragraph style
    // gives the last its borders.
    std::string const boxed = "<w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"4\"/><w:left w:val=\"single\" w:sz=\"8\" w:space=\"4\"/>"
                              "<w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"4\"/><w:right w:val=\"single\" w:sz=\"8\" w:space=\"4\"/>"
                              "<w:between w:val=\"single\" w:sz=\"4\" w:space=\"2\" w:color=\"FF0000\"/></w:pBdr>";
    std::string const shaded = "<w:pBdr><w:bottom w:val=\"double\" w:sz=\"12\" w:space=\"1\" w:color=\"0000FF\"/></w:pBdr>"
                               "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFF2CC\"/><w:ind w:left=\"360\"/>";
    PackageParts parts;
    parts.styles = "<w:style w:type=\"paragraph\" w:styleId=\"Boxed\"><w:name w:val=\"Boxed\"/><w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"4\"/>"
                   "</w:pBdr></w:pPr></w:style>";
    parts.body = golden_paragraph("First in the box.", boxed) + golden_paragraph("Second in the box.", boxed) + golden_paragraph("Third in the box.", boxed)
        + golden_paragraph("Shaded with a line below.", shaded) + golden_paragraph("Styled.", "<w:pStyle w:val=\"Boxed\"/>") + small_page;
    test::expect_golden("paragraph_borders", paint_pages(parts));
}

TEST(PagePaintGolden, PicturesAndAChartInTheLine)
{
    // Two pictures side by side in one line of text, then a chart, shown as a labelled
    // placeholder of its size, and a picture whose entry is missing, kept at its size.
    auto drawing = [](std::string const& data, int cx, int cy) {
        return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/><wp:docPr id=\"1\" name=\"d\"/>"
            + "<a:graphic>" + data + "</a:graphic></wp:inline></w:drawing></w:r>";
    };
    auto picture = [](char const* id) {
        return std::string("<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" "
                           "name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"")
            + id + "\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData>";
    };
    std::string const chart = "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
                              "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdC\"/></a:graphicData>";
    PackageParts parts;
    parts.body = "<w:p><w:r><w:t xml:space=\"preserve\">Seals </w:t></w:r>" + drawing(picture("rIdP"), 508000, 381000) + drawing(picture("rIdP"), 254000, 254000)
        + "<w:r><w:t xml:space=\"preserve\"> here.</w:t></w:r></w:p><w:p>" + drawing(chart, 2540000, 1270000) + "</w:p><w:p>"
        + drawing(picture("rIdGone"), 635000, 254000) + "</w:p>" + small_page;
    parts.pictures = { { "rIdP", "media/seal.png", *test::png_bytes(4, 3) } };
    test::expect_golden("pictures_in_the_line", paint_pages(parts));
}

TEST(PagePaintGolden, FloatingPicturesAndTheirWrap)
{
    // A square-wrapped picture at the right of its paragraph, a wide one that text goes above
    // and below, and a picture in the header placed from the page's corner, above the body.
    auto anchored = [](char const* relative_h, std::string const& h, char const* relative_v, std::string const& v, int cx, int cy, char const* wrap) {
        return std::string("<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"63500\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" relativeHeight=\"2\" "
                           "behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"")
            + relative_h + "\">" + h + "</wp:positionH><wp:positionV relativeFrom=\"" + relative_v + "\">" + v + "</wp:positionV><wp:extent cx=\""
            + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>" + wrap + "<wp:docPr id=\"3\" name=\"p\"/><a:graphic><a:graphicData "
            + "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/>"
            + "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:anchor>"
            + "</w:drawing></w:r>";
    };
    std::string const offset = "<wp:posOffset>0</wp:posOffset>";
    PackageParts parts;
    parts.body = "<w:p>" + anchored("margin", "<wp:align>right</wp:align>", "paragraph", offset, 635000, 635000, "<wp:wrapSquare wrapText=\"bothSides\"/>")
        + "<w:r><w:t>Text beside a picture at the right.</w:t></w:r></w:p><w:p>"
        + anchored("column", offset, "paragraph", offset, 2540000, 381000, "<wp:wrapTopAndBottom/>")
        + "<w:r><w:t>Text below a wide picture.</w:t></w:r></w:p>" + golden_paragraph("The next paragraph.")
        + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/><w:pgSz w:w=\"6000\" w:h=\"4000\"/><w:pgMar w:top=\"720\" w:right=\"720\" "
          "w:bottom=\"720\" w:left=\"720\" w:header=\"360\" w:footer=\"360\"/></w:sectPr>";
    parts.headers = { { "rIdH", "<w:p>" + anchored("page", "<wp:posOffset>127000</wp:posOffset>", "page", "<wp:posOffset>127000</wp:posOffset>", 254000, 254000, "<wp:wrapNone/>") + "<w:r><w:t>Title</w:t></w:r></w:p>" } };
    parts.pictures = { { "rIdP", "media/p.png", *test::png_bytes(4, 4) } };
    test::expect_golden("floating_pictures", paint_pages(parts));
}

TEST(PagePaintGolden, TextBesideSquareAndTightWrappedPictures)
{
    // A square-wrapped picture at the right of a paragraph: its lines stop short of it and take
    // the whole width again below it. Then a triangle wrapped tight at the left: the lines start
    // further right as the triangle widens, and less far as it narrows.
    auto anchored = [](char const* align, int cx, int cy, std::string const& wrap) {
        return std::string("<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"63500\" distR=\"63500\" simplePos=\"0\" relativeHeight=\"2\" "
                           "behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"margin\">"
                           "<wp:align>")
            + align + "</wp:align></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\""
            + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>" + wrap + "<wp:docPr id=\"3\" name=\"p\"/><a:graphic><a:graphicData "
            + "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/>"
            + "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:anchor>"
            + "</w:drawing></w:r>";
    };
    std::string const tight = "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"21600\" y=\"10800\"/>"
                              "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight>";
    std::string const text = "The supplier delivers the goods on the dates in the schedule and the buyer pays within thirty days. ";
    PackageParts parts;
    parts.body = "<w:p>" + anchored("right", 1016000, 762000, "<wp:wrapSquare wrapText=\"bothSides\"/>") + "<w:r><w:t xml:space=\"preserve\">" + text + text
        + text + "</w:t></w:r></w:p><w:p>" + anchored("left", 1016000, 889000, tight) + "<w:r><w:t xml:space=\"preserve\">" + text + text + "</w:t></w:r></w:p>"
        + "<w:sectPr><w:pgSz w:w=\"6000\" w:h=\"6000\"/><w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" w:left=\"720\" w:header=\"360\" "
          "w:footer=\"360\"/></w:sectPr>";
    parts.pictures = { { "rIdP", "media/p.png", *test::png_bytes(4, 4) } };
    test::expect_golden("text_beside_floating_pictures", paint_pages(parts));
}

TEST(PagePaintGolden, AChartShowsItsFallbackPicture)
{
    // A chart of a newer kind in alternate content: the fallback's picture stands in its place at
    // the fallback's size. The same chart without a fallback picture shows a labelled placeholder
    // of the chart's extent.
    auto chart = [](std::string const& fallback) {
        return "<w:r><mc:AlternateContent><mc:Choice Requires=\"cx1\"><w:drawing><wp:inline><wp:extent cx=\"2540000\" cy=\"1270000\"/>"
               "<wp:docPr id=\"1\" name=\"c\"/><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\">"
               "<cx:chart xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"rIdC\"/></a:graphicData></a:graphic>"
               "</wp:inline></w:drawing></mc:Choice><mc:Fallback>"
            + fallback + "</mc:Fallback></mc:AlternateContent></w:r>";
    };
    std::string const picture = "<w:pict><v:shape id=\"f\" style=\"width:200pt;height:100pt\"><v:imagedata r:id=\"rIdF\" o:title=\"\" "
                                "xmlns:o=\"urn:schemas-microsoft-com:office:office\"/></v:shape></w:pict>";
    std::string const message = "<w:p><w:r><w:t>This chart is not available in your version.</w:t></w:r></w:p>";
    PackageParts parts;
    parts.body = "<w:p>" + chart(picture) + "</w:p><w:p>" + chart(message) + "</w:p>" + small_page;
    parts.pictures = { { "rIdF", "media/chart.png", *test::png_bytes(8, 4) } };
    test::expect_golden("chart_fallback", paint_pages(parts));
}

TEST(PagePaintGolden, DrawingsBehindAndInFrontOfTheText)
{
    // Two shaded paragraphs. A picture behind the text, anchored in the second, is painted before
    // the first paragraph's shading; one in front, anchored in the first, after the second's.
    auto anchored = [](char const* behind, int x_points) {
        return std::string("<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"2\" behindDoc=\"")
            + behind + "\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\">"
            + "<wp:posOffset>" + std::to_string(x_points * 12700) + "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>"
            + std::to_string(40 * 12700) + "</wp:posOffset></wp:positionV><wp:extent cx=\"508000\" cy=\"508000\"/><wp:wrapNone/><wp:docPr id=\"3\" "
            + "name=\"p\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr "
            + "id=\"1\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill><pic:spPr/></pic:pic>"
            + "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    };
    std::string const shaded = "<w:pPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFF2CC\"/></w:pPr>";
    PackageParts parts;
    parts.body = "<w:p>" + shaded + anchored("0", 100) + "<w:r><w:t>In front, anchored here.</w:t></w:r></w:p><w:p>" + shaded + anchored("1", 40)
        + "<w:r><w:t>Behind, anchored here.</w:t></w:r></w:p>" + small_page;
    parts.pictures = { { "rIdP", "media/p.png", *test::png_bytes(4, 4) } };
    std::string const dump = paint_pages(parts);
    test::expect_golden("drawings_behind_and_in_front", dump);
    // The order the golden holds: behind, both shadings, in front.
    size_t const behind = dump.find("image 50.00");
    size_t const first_fill = dump.find("255,242,204,255");
    size_t const second_fill = dump.rfind("255,242,204,255");
    size_t const front = dump.find("image 125.00");
    ASSERT_NE(behind, std::string::npos);
    ASSERT_NE(front, std::string::npos);
    ASSERT_NE(first_fill, second_fill);
    EXPECT_LT(behind, first_fill);
    EXPECT_LT(second_fill, front);
}

}
