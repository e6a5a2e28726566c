/*
 * Builds .docx packages in memory as strings, with contents that range from one plain paragraph to
 * numbering, tabs, fonts and drawings with extreme or broken values. Each builder joins its XML
 * from pieces of text and hands a list of names and bytes to package_of, which writes the zip;
 * small helpers supply content types, package relationships and plain paragraphs. Text is joined
 * in unescaped, so callers pass valid XML content. One function writes numbered small packages to
 * a folder, and another changes the units per em of a font.
 */
#include "support/HostileFiles.h"

#include "docx/elements/fonts/FontKey.h"
#include "docx/parts/ArchiveWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

namespace quarvel::test {

namespace {

constexpr char const* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr char const* namespaces = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Takes the list by value so that the bytes can be moved into the writer. If the writer cannot be
// created or finished the result is an empty string, which a test can tell from a package.
std::string package_of(std::vector<std::pair<std::string, std::string>> entries, docx::ArchiveWriter::Compression compression = docx::ArchiveWriter::Compression::Deflate)
{
    auto writer = docx::ArchiveWriter::create();
    if (writer.is_error())
        return {};
    for (auto& [name, bytes] : entries)
        (void)writer->add(name, std::move(bytes), compression);
    auto bytes = writer->finish();
    return bytes.is_error() ? std::string() : bytes.release_value();
}

std::string content_types(bool header)
{
    std::string types = std::string(declaration)
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
    if (header)
        types += "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>";
    return types + "</Types>";
}

std::string package_relationships()
{
    // The target is relative to the package root. This is the link by which a reader finds the
    // main part.
    return std::string(declaration)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
          "</Relationships>";
}

std::string paragraph(std::string_view text)
{
    // No xml:space is set, so spaces at either end of the text may be dropped by a reader.
    return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

}

std::string shared_header_package(size_t sections, size_t header_paragraphs, PageSizes sizes)
{
    auto section = [&](size_t index) {
        // Unless sizes are shared, each section gets a width of its own: section 1 is 12250 wide
        // and section 3 is 12270. The header reference stays the same in each, so one header meets
        // pages of different widths.
        size_t const width = sizes == PageSizes::Shared ? 12240 : 12240 + 10 * index;
        return "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/><w:pgSz w:w=\"" + std::to_string(width) + "\" w:h=\"15840\"/>"
                                                                                                                              "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
    };
    std::string body;
    // A section's properties stand in its last paragraph, except the final section's, which close
    // the body. Hence the loop stops one short: for 3 sections it writes 1 and 2, and the line
    // after it writes 3.
    for (size_t i = 1; i < sections; ++i)
        body += "<w:p><w:pPr>" + section(i) + "</w:pPr><w:r><w:t>Section " + std::to_string(i) + "</w:t></w:r></w:p>";
    // Runs for 0 sections as well, so the package has at least one section.
    body += paragraph("Section " + std::to_string(sections)) + section(sections);
    std::string header = std::string(declaration) + "<w:hdr " + namespaces + ">";
    for (size_t i = 0; i < header_paragraphs; ++i)
        header += paragraph("Header line of the shared header");
    header += "</w:hdr>";
    return package_of({
        { "[Content_Types].xml", content_types(true) },
        { "_rels/.rels", package_relationships() },
        { "word/document.xml", std::string(declaration) + "<w:document " + namespaces + "><w:body>" + body + "</w:body></w:document>" },
        { "word/_rels/document.xml.rels", std::string(declaration) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                                       "<Relationship Id=\"rIdHeader\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"
                                                                       "</Relationships>" },
        { "word/header1.xml", std::move(header) },
    });
}

std::string body_package(std::string_view body)
{
    // The package has no relationships for the document part, so a body that uses r: ids would
    // have nothing to resolve them against.
    return package_of({
        { "[Content_Types].xml", content_types(false) },
        { "_rels/.rels", package_relationships() },
        { "word/document.xml", std::string(declaration) + "<w:document " + namespaces + "><w:body>" + std::string(body) + "</w:body></w:document>" },
    });
}

std::string small_package(std::string_view text)
{
    return body_package(paragraph(text));
}

std::string stored_package(std::string_view text)
{
    // Holds the same parts as small_package, but uncompressed, so the text stands readable in the
    // bytes of the archive.
    return package_of({
                          { "[Content_Types].xml", content_types(false) },
                          { "_rels/.rels", package_relationships() },
                          { "word/document.xml", std::string(declaration) + "<w:document " + namespaces + "><w:body>" + paragraph(text) + "</w:body></w:document>" },
                      },
        docx::ArchiveWriter::Compression::Stored);
}

std::string broken_layout_data_package(size_t& paragraph_count)
{
    // Numbering: start values below zero and past any counter, unknown formats and suffixes,
    // placeholders of levels that do not exist, levels out of range, instances of missing
    // definitions, an override past 64 bits.
    std::string const numbering = std::string(declaration) + "<w:numbering " + namespaces + ">"
        "<w:abstractNum w:abstractNumId=\"1\">"
        "<w:lvl w:ilvl=\"0\"><w:start w:val=\"-5\"/><w:numFmt w:val=\"bogus\"/><w:lvlText w:val=\"%1.%2.%9.%0%%\"/><w:lvlJc w:val=\"sideways\"/>"
        "<w:suff w:val=\"weird\"/><w:lvlRestart w:val=\"-3\"/><w:pPr><w:ind w:left=\"-99999999\" w:hanging=\"2147483647\"/></w:pPr></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:start w:val=\"18446744073709551615\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%2)\"/><w:lvlJc w:val=\"right\"/>"
        "<w:rPr><w:rFonts w:ascii=\"Symbol\"/><w:sz w:val=\"0\"/></w:rPr></w:lvl>"
        "<w:lvl w:ilvl=\"2\"><w:start w:val=\"3999\"/><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%3\"/><w:lvlJc w:val=\"center\"/><w:suff w:val=\"nothing\"/></w:lvl>"
        "<w:lvl w:ilvl=\"99\"><w:lvlText w:val=\"%99\"/></w:lvl><w:lvl w:ilvl=\"-1\"><w:lvlText w:val=\"x\"/></w:lvl>"
        "</w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"77\"/></w:num>"
        "<w:num w:numId=\"3\"/>"
        "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"99999999999999999999\"/></w:lvlOverride></w:num>"
        "</w:numbering>";
    auto numbered = [](int num, int level, std::string const& text) {
        return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" + std::to_string(num) + "\"/></w:numPr></w:pPr><w:r><w:t>" + text
            + "</w:t></w:r></w:p>";
    };
    std::vector<std::string> paragraphs;
    // Levels 0 to 2 are defined. Level 2 starts at 3999, so by normal counting its three
    // paragraphs are 3999, 4000 and 4001, past the 3999 where plain Roman numerals end. 99 and -1
    // meet the definitions that lie out of range.
    for (int level : { 0, 1, 1, 2, 2, 2, 99, -1 })
        paragraphs.push_back(numbered(1, level, "numbered"));
    // 2 leads to a missing definition and 3 to none, 4 has the oversized start and is used twice
    // so that it also has to count on, and 0 and -8 have no instance at all.
    for (int num : { 2, 3, 4, 4, 0, -8 })
        paragraphs.push_back(numbered(num, 0, "instance"));
    // Tabs: stops far off either side, thousands of them, kinds and leaders no one knows, a tab
    // for each stop, a decimal stop before text without a point.
    std::string stops;
    // The kinds take turns by i % 3: right, decimal, center. Stops lie 7 apart, from 0 to 2999 * 7
    // = 20993.
    for (int i = 0; i < 3000; ++i)
        stops += "<w:tab w:val=\"" + std::string(i % 3 == 0 ? "right" : i % 3 == 1 ? "decimal" : "center") + "\" w:leader=\"dot\" w:pos=\"" + std::to_string(i * 7) + "\"/>";
    std::string tabs_run;
    for (int i = 0; i < 500; ++i)
        tabs_run += "<w:tab/><w:t>a.b</w:t>";
    paragraphs.push_back("<w:p><w:pPr><w:tabs>" + stops + "</w:tabs></w:pPr><w:r>" + tabs_run + "</w:r></w:p>");
    // Two positions are the ends of the signed 32-bit range and the indent is its largest value,
    // so the far position plus the indent does not fit in 32 bits. The last position is no number
    // at all.
    paragraphs.push_back("<w:p><w:pPr><w:tabs><w:tab w:val=\"right\" w:leader=\"heavy\" w:pos=\"2147483647\"/><w:tab w:val=\"decimal\" w:pos=\"-2147483648\"/>"
                         "<w:tab w:val=\"sideways\" w:leader=\"stars\" w:pos=\"2000\"/><w:tab w:val=\"bar\" w:pos=\"abc\"/></w:tabs><w:ind w:left=\"2147483647\"/></w:pPr>"
                         "<w:r><w:t>far</w:t></w:r><w:r><w:tab/><w:t>stops</w:t><w:tab/><w:t>123</w:t></w:r></w:p>");
    // Fonts: a name longer than any family, names of faces upon faces, sizes of nothing, below
    // nothing and past any page, kerning asked with a value below zero.
    std::string const long_name(5000, 'F');
    // The literals are wrapped in std::string because the elements of the braced list must share
    // one type. Each entry gets a paragraph of its own, so one bad set of properties cannot hide
    // the effect of another.
    for (std::string const& properties : { "<w:rFonts w:ascii=\"" + long_name + "\"/>", std::string("<w:rFonts w:ascii=\"Arial Bold Bold Italic Italic\"/><w:b/><w:i/>"),
             std::string("<w:rFonts w:asciiTheme=\"majorBogus\" w:ascii=\"\"/>"), std::string("<w:sz w:val=\"0\"/>"), std::string("<w:sz w:val=\"-40\"/>"),
             std::string("<w:sz w:val=\"99999999\"/>"), std::string("<w:kern w:val=\"-5\"/><w:sz w:val=\"3\"/>") })
        paragraphs.push_back("<w:p><w:r><w:rPr>" + properties + "</w:rPr><w:t>font</w:t></w:r></w:p>");
    std::string body;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // Each paragraph ends with its own word, so that a test can find every one of them.
        std::string p = paragraphs[i];
        // rfind looks for the closing tag with its bracket, so it cannot stop at a closing w:pPr.
        // The kept leading space parts the word from the text before it: paragraph 0 ends in "
        // P0".
        p.insert(p.rfind("</w:p>"), "<w:r><w:t xml:space=\"preserve\"> P" + std::to_string(i) + "</w:t></w:r>");
        body += p;
    }
    // The lists above give 8 + 6 + 2 + 7 = 23 paragraphs, so the words run from P0 to P22.
    paragraph_count = paragraphs.size();
    std::string types = content_types(false);
    types.insert(types.rfind("</Types>"), "<Override PartName=\"/word/numbering.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>");
    return package_of({
        { "[Content_Types].xml", types },
        { "_rels/.rels", package_relationships() },
        { "word/document.xml", std::string(declaration) + "<w:document " + namespaces + "><w:body>" + body + "</w:body></w:document>" },
        { "word/_rels/document.xml.rels", std::string(declaration) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                                       "<Relationship Id=\"rIdNumbering\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" Target=\"numbering.xml\"/>"
                                                                       "</Relationships>" },
        { "word/numbering.xml", numbering },
    });
}

void write_small_packages(std::filesystem::path const& folder, size_t count)
{
    std::filesystem::create_directories(folder);
    for (size_t i = 1; i <= count; ++i) {
        char name[32];
        // Padding to five digits keeps names in number order when sorted, up to 99999: 7 gives
        // contract-00007.docx.
        std::snprintf(name, sizeof name, "contract-%05zu.docx", i);
        // The stream is a temporary, so each file is closed before the next is opened. Binary mode
        // keeps line-end bytes in the zip from being changed, and a file of the same name is
        // replaced.
        std::ofstream(folder / name, std::ios::binary) << small_package("Contract number " + std::to_string(i) + " between the parties.");
    }
}

namespace {

std::string drawing_namespaces()
{
    // A part that uses a prefix it does not declare is not namespace-well-formed, so documents
    // with drawings need these beside the usual two.
    return std::string(namespaces)
        + " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
          " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";
}

std::string picture_graphic(std::string_view id)
{
    return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/>"
           "<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\""
        + std::string(id) + "\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic>";
}

std::string inline_picture(std::string_view cx, std::string_view cy, std::string_view id)
{
    // Sizes come as text, so a caller can write negative or very large values without passing
    // through an integer type.
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + std::string(cx) + "\" cy=\"" + std::string(cy) + "\"/><wp:docPr id=\"1\" name=\"d\"/>"
        + picture_graphic(id) + "</wp:inline></w:drawing></w:r>";
}

std::string anchored_picture(std::string_view offset_h, std::string_view offset_v, std::string_view extent, std::string_view distances, std::string const& wrap, std::string_view id)
{
    // distances is a run of ready attributes and wrap a ready element, both put in as they are.
    // extent serves as width and height; the horizontal offset counts from the page and the
    // vertical one from the paragraph.
    return "<w:r><w:drawing><wp:anchor " + std::string(distances) + " simplePos=\"0\" relativeHeight=\"2\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" "
        + "allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>" + std::string(offset_h)
        + "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>" + std::string(offset_v)
        + "</wp:posOffset></wp:positionV><wp:extent cx=\"" + std::string(extent) + "\" cy=\"" + std::string(extent) + "\"/>" + wrap
        + "<wp:docPr id=\"2\" name=\"a\"/>" + picture_graphic(id) + "</wp:anchor></w:drawing></w:r>";
}

}

std::string hostile_drawings_package()
{
    std::string polygon = "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"1\"><wp:start x=\"0\" y=\"0\"/>";
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // x comes from all 32 bits and lies within 1,999,999,999 either side of zero. The shift
        // leaves 29 bits for y, so it lies between 0 and 536,870,911 and the remainder does not
        // change it.
        polygon += "<wp:lineTo x=\"" + std::to_string(int32_t(seed) % 2000000000) + "\" y=\"" + std::to_string(int32_t(seed >> 3) % 2000000000) + "\"/>";
    }
    polygon += "</wp:wrapPolygon></wp:wrapTight>";
    // The first two are the largest signed 64-bit value and its negative, so adding either to a
    // further distance of the same sign overflows 64 bits.
    std::string const huge_distances = "distT=\"9223372036854775807\" distB=\"-9223372036854775807\" distL=\"99999999999999\" distR=\"-1\"";
    // Plain text opens and closes the body, so a test can see whether reading went on past the
    // drawings.
    std::string body = paragraph("Before the drawings.");
    // Pictures that cannot be drawn, and a chart and a picture whose parts are missing.
    body += "<w:p>" + inline_picture("914400", "914400", "rIdGarbage") + inline_picture("914400", "457200", "rIdWmf") + inline_picture("914400", "914400", "rIdPng")
        + inline_picture("914400", "914400", "rIdMissing") + "</w:p>";
    body += "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"2540000\" cy=\"1270000\"/><wp:docPr id=\"3\" name=\"c\"/><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
            "r:id=\"rIdNoChart\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
    // Offsets, extents and distances past any page, and a wrap outline of 20,000 points.
    body += "<w:p>" + anchored_picture("2147483647", "-2147483648", "1000000000000", huge_distances, "<wp:wrapSquare wrapText=\"bothSides\"/>", "rIdGarbage")
        + "<w:r><w:t>Text beside a drawing placed far off the page.</w:t></w:r></w:p>";
    body += "<w:p>" + anchored_picture("914400", "0", "914400", "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"", polygon, "rIdPng")
        + "<w:r><w:t>Text round an outline of twenty thousand points.</w:t></w:r></w:p>";
    body += "<w:p>" + inline_picture("9223372036854775807", "-5", "rIdGarbage") + inline_picture("1000000000000", "1000000000000", "rIdWmf")
        + inline_picture("-914400", "914400", "rIdPng") + "</w:p>";
    body += paragraph("After the drawings.");

    // A placeable metafile whose first record claims two billion words.
    std::string metafile("\xd7\xcd\xc6\x9a\x00\x00\x00\x00\x00\x00\xa0\x05\xa0\x05\xa0\x05\x00\x00\x00\x00\x00\x00"
                         "\x01\x00\x09\x00\x00\x03\xff\xff\xff\x7f\x01\x00\xff\xff\xff\x7f\x00\x00"
                         "\xff\xff\xff\x7f\xfc\x02\x00\x00",
        48);
    // A PNG whose header claims 100,000 by 100,000 pixels and that has no data after it.
    std::string const png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\x00\x00\x00\x00\x00\x00\x00", 33);
    std::string types = std::string(declaration) + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
                                                   "<Default Extension=\"gif\" ContentType=\"image/gif\"/><Default Extension=\"wmf\" ContentType=\"image/x-wmf\"/>"
                                                   "<Override PartName=\"/word/document.xml\" "
                                                   "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    std::string relationships = std::string(declaration) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    auto image = [&](char const* id, char const* target) {
        relationships += std::string("<Relationship Id=\"") + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\""
            + target + "\"/>";
    };
    image("rIdGarbage", "media/garbage.gif");
    image("rIdWmf", "media/cut.wmf");
    image("rIdPng", "media/claims.png");
    // The relationship is there but its target is not added below, so the id resolves and the part
    // does not. The chart's target is missing in the same way.
    image("rIdMissing", "media/not-in-the-package.png");
    relationships += "<Relationship Id=\"rIdNoChart\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart\" "
                     "Target=\"charts/chart1.xml\"/></Relationships>";
    return package_of({
        { "[Content_Types].xml", std::move(types) },
        { "_rels/.rels", package_relationships() },
        { "word/document.xml", std::string(declaration) + "<w:document " + drawing_namespaces() + "><w:body>" + body + "</w:body></w:document>" },
        { "word/_rels/document.xml.rels", std::move(relationships) },
        { "word/media/garbage.gif", "GIF89a\x10\x00\x10\x00 and then nothing a decoder can use" },
        { "word/media/cut.wmf", std::move(metafile) },
        { "word/media/claims.png", png },
    });
}

std::string embedded_fonts_package(std::string_view font, size_t file_size, size_t files, size_t references, std::string_view text)
{
    // Used both to transform the font files and as w:fontKey in the table; the two have to be the
    // same for a reader to get the fonts back.
    constexpr std::string_view guid = "{5C1DA3E2-7B44-4F0A-9E61-2D8C0B7F3A15}";
    std::vector<std::pair<std::string, std::string>> entries = {
        { "[Content_Types].xml", content_types(false) },
        { "_rels/.rels", package_relationships() },
    };
    for (size_t file = 0; file < files; ++file) {
        std::string bytes(font);
        // max keeps a font longer than file_size whole; a shorter one is padded with zeros after
        // its last byte.
        bytes.resize(std::max(file_size, font.size()), '\0');
        std::mt19937_64 noise(file + 1);
        // Noise falls in the padding alone, one byte every 400 to 599, so the font's own bytes
        // stay intact while the rest still compresses well.
        for (size_t at = font.size(); at < bytes.size(); at += 400 + noise() % 200)
            bytes[at] = static_cast<char>(noise());
        docx::FontKey::parse(guid)->apply(bytes);
        entries.emplace_back("word/fonts/font" + std::to_string(file + 1) + ".odttf", std::move(bytes));
    }
    static constexpr char const* faces[] = { "w:embedRegular", "w:embedBold", "w:embedItalic", "w:embedBoldItalic" };
    std::string table = std::string(declaration) + "<w:fonts " + namespaces + ">";
    std::string relationships;
    std::string body;
    // Four faces a font, rounded up: 5 references give (5 + 3) / 4 = 2 fonts, the first with four
    // faces and the second with one.
    size_t const fonts = (references + 3) / 4;
    for (size_t entry = 0; entry < fonts; ++entry) {
        std::string const name = "Embedded Face " + std::to_string(entry + 1);
        table += "<w:font w:name=\"" + name + "\">";
        for (size_t face = 0; face < 4 && entry * 4 + face < references; ++face) {
            size_t const reference = entry * 4 + face;
            std::string const id = "rIdFont" + std::to_string(reference + 1);
            table += std::string("<") + faces[face] + " r:id=\"" + id + "\" w:fontKey=\"" + std::string(guid) + "\"/>";
            // References go round the files in turn: with 2 files, references 0 to 3 lead to
            // font1, font2, font1, font2. max avoids a remainder by zero; with no files each
            // target is font1.odttf, which the package then lacks.
            relationships += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/font\" Target=\"fonts/font"
                + std::to_string(reference % std::max<size_t>(files, 1) + 1) + ".odttf\"/>";
        }
        table += "</w:font>";
        // The table lists each font, but the body uses at most the first 40, so the document stays
        // short when there are thousands.
        if (entry < 40)
            body += "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\"/></w:rPr><w:t>" + (text.empty() ? "Set in " + name + "." : std::string(text)) + "</w:t></w:r></w:p>";
    }
    table += "</w:fonts>";
    entries.emplace_back("word/document.xml", std::string(declaration) + "<w:document " + namespaces + "><w:body>" + body + "</w:body></w:document>");
    entries.emplace_back("word/fontTable.xml", std::move(table));
    entries.emplace_back("word/_rels/fontTable.xml.rels",
        std::string(declaration) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + relationships + "</Relationships>");
    return package_of(std::move(entries));
}

std::string with_units_per_em(std::string_view font, uint16_t units_per_em)
{
    std::string bytes(font);
    // Font files are big-endian: bytes 0x08 0x00 read as 2048. The cast to uint8_t keeps a byte
    // above 0x7f from turning negative, and a read past the end gives 0.
    auto read16 = [&](size_t at) { return at + 2 <= bytes.size() ? size_t(uint8_t(bytes[at])) << 8 | uint8_t(bytes[at + 1]) : 0; };
    auto read32 = [&](size_t at) { return at + 4 <= bytes.size() ? read16(at) << 16 | read16(at + 2) : 0; };
    size_t const tables = read16(4);
    for (size_t t = 0; t < tables; ++t) {
        // The table directory starts after the 12-byte header with 16 bytes a record, so record 2
        // is at 44. The font has to hold the directory it announces, as compare throws for a start
        // past the end.
        size_t const record = 12 + 16 * t;
        if (bytes.compare(record, 4, "head") != 0)
            continue;
        // Bytes 8 to 11 of a record hold the table's offset, and units per em lies 18 bytes into
        // head.
        size_t const at = read32(record + 8) + 18;
        if (at + 2 <= bytes.size()) {
            // High byte first: 1000 is 0x03e8 and is written as 03 e8. The table's checksum is
            // left as it was.
            bytes[at] = static_cast<char>(units_per_em >> 8);
            bytes[at + 1] = static_cast<char>(units_per_em & 0xff);
        }
        break;
    }
    // A font without a head table comes back unchanged.
    return bytes;
}

std::string pictures_package(std::string_view text, std::vector<PackagePicture> const& pictures, size_t per_paragraph)
{
    // 0 counts as 1, since the remainders below divide by it.
    per_paragraph = std::max<size_t>(per_paragraph, 1);
    std::string body = paragraph(text);
    std::string relationships = std::string(declaration) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::string const id = "rIdPicture" + std::to_string(i);
        // Opens at multiples of per_paragraph, and the check below closes after a full group or
        // the last picture: 5 pictures at 2 each open at 0, 2 and 4 and close after 1, 3 and 4.
        if (i % per_paragraph == 0)
            body += "<w:p>";
        body += inline_picture(std::to_string(pictures[i].cx), std::to_string(pictures[i].cy), id);
        if ((i + 1) % per_paragraph == 0 || i + 1 == pictures.size())
            body += "</w:p>";
        // Targets are relative to word/, so the same name gets that prefix as an entry:
        // media/a.png is stored as word/media/a.png. Names should differ, as each picture becomes
        // an entry of its own.
        relationships += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\""
            + pictures[i].name + "\"/>";
        entries.push_back({ "word/" + pictures[i].name, pictures[i].bytes });
    }
    body += paragraph("After the pictures.");
    relationships += "</Relationships>";
    // Types go by extension, so a picture whose name ends in one not listed here has no content
    // type.
    std::string types = std::string(declaration) + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Default Extension=\"svg\" ContentType=\"image/svg+xml\"/><Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
        "<Default Extension=\"wmf\" ContentType=\"image/x-wmf\"/><Default Extension=\"gif\" ContentType=\"image/gif\"/>"
        "<Default Extension=\"webp\" ContentType=\"image/webp\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    // The fixed parts go in front of the pictures, but can be made only now that the loop has
    // completed the body and the relationships.
    entries.insert(entries.begin(), {
        { "[Content_Types].xml", std::move(types) },
        { "_rels/.rels", package_relationships() },
        { "word/document.xml", std::string(declaration) + "<w:document " + drawing_namespaces() + "><w:body>" + body + "</w:body></w:document>" },
        { "word/_rels/document.xml.rels", std::move(relationships) },
    });
    return package_of(std::move(entries));
}

}
