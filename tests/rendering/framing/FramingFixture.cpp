/*
 * Builds docx packages in memory from XML fragments and carries them, or documents from the
 * corpus, through styling, numbering, framing and pagination for the tests. package_bytes writes
 * the archive, open_package parses it, and frame_document or PaginatedPackage takes the document
 * onwards; the remaining helpers write run markup or read paragraphs back from the result.
 * Fragments are pasted in without escaping, so callers must supply well-formed XML.
 */
#include "rendering/framing/FramingFixture.h"

#include "docx/parts/ArchiveWriter.h"
#include "rendering/EmbeddedFonts.h"
#include "rendering/LayoutPackage.h"
#include "rendering/NumberingPass.h"
#include "rendering/StylePass.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/framing/Framer.h"
#include "support/TestSupport.h"

#include <stdexcept>

namespace quarvel::rendering::test {

namespace {

constexpr char const* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
// The leading blank matters, because root puts this directly after the element name. A fragment
// may only use prefixes declared here or by itself.
constexpr char const* namespaces
    = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
      " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
      " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
      " xmlns:v=\"urn:schemas-microsoft-com:vml\""
      " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

std::string root(std::string const& name, std::string const& content)
{
    return std::string(declaration) + "<" + name + namespaces + ">" + content + "</" + name + ">";
}

std::string relationship(std::string const& id, std::string const& type, std::string const& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type + "\" Target=\"" + target + "\"/>";
}

}

std::string package_bytes(PackageParts const& parts)
{
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back("[Content_Types].xml",
        std::string(declaration) + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    entries.emplace_back("_rels/.rels",
        std::string(declaration) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            + relationship("rId1", "officeDocument", "word/document.xml") + "</Relationships>");
    entries.emplace_back("word/document.xml", root("w:document", "<w:body>" + parts.body + "</w:body>"));

    std::string relationships;
    // At most seven optional parts take ids from here, rId100 to rId106. Header, footer and
    // picture ids come from the caller and must stay clear of those in use, since ids within a
    // relationships part have to be unique.
    int next = 100;
    // An empty part leaves no entry, no relationship and no gap in the ids: styles and comments
    // alone get rId100 and rId101.
    auto add_part = [&](std::string const& content, char const* type, std::string const& name, char const* root_name) {
        if (content.empty())
            return;
        relationships += relationship("rId" + std::to_string(next++), type, name);
        entries.emplace_back("word/" + name, root(root_name, content));
    };
    add_part(parts.styles, "styles", "styles.xml", "w:styles");
    add_part(parts.numbering, "numbering", "numbering.xml", "w:numbering");
    add_part(parts.settings, "settings", "settings.xml", "w:settings");
    add_part(parts.footnotes, "footnotes", "footnotes.xml", "w:footnotes");
    add_part(parts.endnotes, "endnotes", "endnotes.xml", "w:endnotes");
    add_part(parts.comments, "comments", "comments.xml", "w:comments");
    // The check is made here because the wrapped theme XML is never empty, so add_part would write
    // it every time. One font list is enough; the other element is then left empty.
    if (!parts.theme_major_fonts.empty() || !parts.theme_minor_fonts.empty()) {
        add_part("<a:themeElements><a:fontScheme name=\"Test\"><a:majorFont>" + parts.theme_major_fonts + "</a:majorFont><a:minorFont>"
                + parts.theme_minor_fonts + "</a:minorFont></a:fontScheme></a:themeElements>",
            "theme", "theme/theme1.xml", "a:theme");
    }
    int number = 1;
    // Ids are kept as given, so that references in the body can name them, while the file names
    // are numbered in iteration order.
    for (auto const& [id, content] : parts.headers) {
        std::string name = "header" + std::to_string(number++) + ".xml";
        relationships += relationship(id, "header", name);
        entries.emplace_back("word/" + name, root("w:hdr", content));
    }
    number = 1;
    for (auto const& [id, content] : parts.footers) {
        std::string name = "footer" + std::to_string(number++) + ".xml";
        relationships += relationship(id, "footer", name);
        entries.emplace_back("word/" + name, root("w:ftr", content));
    }
    // The target serves both as the link and as the path below word/, so media/a.png is stored as
    // word/media/a.png.
    for (auto const& picture : parts.pictures) {
        relationships += relationship(picture.id, "image", picture.target);
        entries.emplace_back("word/" + picture.target, picture.bytes);
    }
    // This entry comes last because the relationships string is complete only once the parts,
    // headers, footers and pictures have been added.
    entries.emplace_back("word/_rels/document.xml.rels",
        std::string(declaration) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + relationships + "</Relationships>");

    auto writer = docx::ArchiveWriter::create();
    for (auto const& [name, bytes] : entries)
        (void)writer->add(name, bytes);
    return writer->finish().release_value();
}

docx::Docx open_package(PackageParts const& parts)
{
    auto opened = docx::Docx::open(package_bytes(parts));
    if (opened.is_error())
        throw std::runtime_error("the test package does not open");
    return opened.release_value();
}

docx::Docx open_corpus_document(std::string const& relative_path)
{
    auto opened = docx::Docx::open(quarvel::test::read_file(quarvel::test::shared_corpus_file(std::filesystem::path("docx") / relative_path)));
    if (opened.is_error())
        throw std::runtime_error("cannot open " + relative_path);
    return opened.release_value();
}

// The count includes the original: 3 copies of a four-block body give 12 blocks, and 1 or less
// leaves the body unchanged.
docx::Docx repeated_corpus_document(std::string const& relative_path, int copies)
{
    auto document = open_corpus_document(relative_path);
    auto& body = document.document.body.children;
    // Fixed before the loops because body grows with each push; an inner loop bounded by the live
    // size would never end.
    size_t const original = body.size();
    for (int copy = 1; copy < copies; ++copy) {
        for (size_t i = 0; i < original; ++i)
            body.push_back(body[i].clone());
    }
    return document;
}

LayoutContext builtin_font_context()
{
    return LayoutContext::with_builtin_fonts();
}

// Fonts are prepared before each update. After four frames the outcome is returned even if it is
// still Pending, so callers have to check it.
FirstPages::Outcome lay_out_first_pages(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, PageCollector& shown)
{
    auto outcome = FirstPages::Outcome::Pending;
    for (int frame = 0; frame < 4 && outcome == FirstPages::Outcome::Pending; ++frame) {
        FontSet::prepare_frame(context, 1.0f, 2048);
        outcome = FirstPages::update(context, layout, document, shown, 1.0f, 1.0f);
    }
    return outcome;
}

// Stops once the stage is Paginated and the canvas also has pages, or after four frames, without
// reporting which. each_frame runs between font preparation and the update; an empty function is
// skipped, as calling one would throw.
void lay_out_until_paginated(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, PageCollector& canvas, std::function<void()> const& each_frame)
{
    for (int frame = 0; frame < 4 && (layout.package.stage() != LayoutStage::Paginated || !canvas.has_pages()); ++frame) {
        FontSet::prepare_frame(context, 1.0f, 2048);
        if (each_frame)
            each_frame();
        LayoutPackage::update(context, layout, document, canvas, 1.0f, 1.0f);
    }
}

FramedStages frame_document(docx::Docx const& document, LayoutContext& context, bool show_marks, float twips_per_unit)
{
    // A point is 20 twips, so 16 twips per unit gives 0.8 points. It is set before the passes that
    // receive the context, and stays set in the caller's context afterwards.
    context.points_per_unit = twips_per_unit / 20.0f;
    Styled styled = StylePass::apply(document);
    styled.embedded_fonts = EmbeddedFonts::load(context, document);
    // Labels are worked out while styled is still whole; building the stages moves it away.
    auto labels = NumberingPass::labels(styled, context);
    FramedStages stages { Numbered { std::move(styled), std::move(labels) }, {} };
    stages.framed = Framer::frame(stages.numbered, context, show_marks, twips_per_unit);
    return stages;
}

FramedStages frame_document(PackageParts const& parts, bool show_marks)
{
    LayoutContext context = builtin_font_context();
    return frame_document(open_package(parts), context, show_marks);
}

// The pointers refer to the caller's blocks and hold only while those blocks exist and stay where
// they are.
std::vector<FramedParagraph const*> paragraphs_of(std::span<FramedBlock const> blocks)
{
    std::vector<FramedParagraph const*> paragraphs;
    for (auto const& block : blocks)
        block.for_each_paragraph([&](FramedParagraph const& paragraph) { paragraphs.push_back(&paragraph); });
    return paragraphs;
}

std::vector<FramedParagraph const*> body_paragraphs(FramedDocument const& framed)
{
    std::vector<FramedParagraph const*> paragraphs;
    for (auto const& section : framed.sections) {
        auto more = paragraphs_of(section.body);
        paragraphs.insert(paragraphs.end(), more.begin(), more.end());
    }
    return paragraphs;
}

// Segments are joined with nothing between them, so "a" and "b" split by a page break read as
// "ab".
std::string paragraph_text(FramedParagraph const& paragraph)
{
    std::string text;
    for (auto const& segment : paragraph.segments)
        text += segment.text;
    return text;
}

std::string run_paragraph(std::string const& text, std::string const& run_properties)
{
    std::string run = "<w:r>";
    if (!run_properties.empty())
        run += "<w:rPr>" + run_properties + "</w:rPr>";
    return "<w:p>" + run + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// The properties come first, since the schema puts w:rPr ahead of a run's content; with none given
// the element is left out.
std::string run_xml(std::string const& content, std::string const& run_properties)
{
    return "<w:r>" + (run_properties.empty() ? std::string() : "<w:rPr>" + run_properties + "</w:rPr>") + content + "</w:r>";
}

std::string text_run(std::string const& value, std::string const& run_properties)
{
    return run_xml("<w:t xml:space=\"preserve\">" + value + "</w:t>", run_properties);
}

PaginatedPackage::PaginatedPackage(PackageParts const& parts)
    : document(open_package(parts))
{
    LayoutPackage::update_until_paginated(context, layout, document, canvas, 1024);
}

// The caller's context is moved in during member initialisation, so pagination in the constructor
// body already uses its fonts.
PaginatedPackage::PaginatedPackage(PackageParts const& parts, LayoutContext fonts)
    : document(open_package(parts))
    , context(std::move(fonts))
{
    LayoutPackage::update_until_paginated(context, layout, document, canvas, 1024);
}

// Relies on the constructor having run the layout until paginated. The list is reached through
// layout, so the reference must not outlive this object.
PageList const& PaginatedPackage::pages() const
{
    return layout.package.paginated()->pages;
}

}
