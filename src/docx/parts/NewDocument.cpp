/*
 * Builds new packages in memory and offers small edits and queries on a document's model.
 * new_package() makes the common base, mostly by parsing fixed XML; the blank and redline variants
 * add one paragraph to it, and the redline also sets default fonts. No archive is attached here,
 * so DocxWriter takes the remaining entries of such a package from its blank template.
 */
#include "docx/parts/NewDocument.h"

#include "docx/core/Descendants.h"
#include "docx/core/Namespaces.h"
#include "docx/core/PartReader.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/RFonts.h"
#include "docx/elements/styles/DocDefaults.h"
#include "docx/elements/styles/RPrDefault.h"
#include "docx/parts/Builders.h"
#include "xml/Escape.h"


namespace quarvel::docx {

namespace {

constexpr std::string_view main_namespace = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// A complete theme: the schema asks for twelve colours and three styles of each kind; the
// font slots are left to the layout's fallbacks.
constexpr std::string_view theme_xml
    = "<a:theme xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Quarvel\"><a:themeElements>"
      "<a:clrScheme name=\"Quarvel\">"
      "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
      "<a:dk2><a:srgbClr val=\"1F2A44\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
      "<a:accent1><a:srgbClr val=\"2F5597\"/></a:accent1><a:accent2><a:srgbClr val=\"C55A11\"/></a:accent2>"
      "<a:accent3><a:srgbClr val=\"7F7F7F\"/></a:accent3><a:accent4><a:srgbClr val=\"BF9000\"/></a:accent4>"
      "<a:accent5><a:srgbClr val=\"2E75B6\"/></a:accent5><a:accent6><a:srgbClr val=\"548235\"/></a:accent6>"
      "<a:hlink><a:srgbClr val=\"000080\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>"
      "</a:clrScheme>"
      "<a:fontScheme name=\"Quarvel\">"
      "<a:majorFont><a:latin typeface=\"\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
      "<a:minorFont><a:latin typeface=\"\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
      "</a:fontScheme>"
      "<a:fmtScheme name=\"Quarvel\">"
      "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>"
      "<a:lnStyleLst><a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
      "<a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
      "<a:ln w=\"19050\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
      "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
      "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
      "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:bgFillStyleLst>"
      "</a:fmtScheme></a:themeElements></a:theme>";

// Gives a self-closed element when `content` is empty, otherwise one with a closing tag. `content`
// goes in unescaped, so it must already be XML.
std::string with_main_namespace(std::string_view name, std::string_view content = {})
{
    std::string xml = "<";
    xml.append(name).append(" ").append(main_namespace);
    if (content.empty())
        return xml + "/>";
    xml.append(">").append(content).append("</").append(name).append(">");
    return xml;
}

// `text` is escaped, so a<b is stored as a&lt;b, but `paragraph_attributes` is pasted directly
// after the element name. It must therefore be valid XML and, unless empty, begin with a space.
P paragraph_with_text(std::string_view text, std::string_view paragraph_attributes)
{
    std::string xml = "<w:p";
    xml.append(paragraph_attributes).append("><w:r><w:t>");
    xml::append_escaped_text(xml, text);
    xml.append("</w:t></w:r></w:p>");
    return parse_fixed<P>(xml);
}

}

// Returns a package whose body has no paragraphs yet; callers add them.
Docx new_package()
{
    Docx docx;
    docx.content_types = Types::new_default();

    KeptAttributes main_and_relationships;
    main_and_relationships.append("xmlns:w", namespaces::wordprocessingml);
    main_and_relationships.append("xmlns:r", namespaces::relationships);
    docx.document.attributes = main_and_relationships;
    // Written only once a note or comment is added; their content needs both prefixes.
    docx.footnotes.attributes = main_and_relationships;
    docx.endnotes.attributes = main_and_relationships;
    docx.comments.attributes = main_and_relationships;
    // The targets are relative to the document part. Numbering, notes and comments have no
    // relationship here; DocxWriter adds one when it first writes such a part.
    Relationships relationships = Relationships::new_empty();
    relationships.add(Relationship::make("rId1", "styles.xml", RelationshipType::Known::Styles));
    relationships.add(Relationship::make("rId2", "settings.xml", RelationshipType::Known::Settings));
    relationships.add(Relationship::make("rId3", "webSettings.xml", RelationshipType::Known::WebSettings));
    relationships.add(Relationship::make("rId4", "fontTable.xml", RelationshipType::Known::FontTable));
    relationships.add(Relationship::make("rId5", "theme/theme1.xml", RelationshipType::Known::Theme));
    docx.document.relationships = std::move(relationships);

    docx.styles = parse_fixed<Styles>(with_main_namespace("w:styles"));
    // Has to come after the assignment above, which replaces the whole style table and would
    // discard the style.
    docx.styles.add_style(hyperlink_style());
    docx.settings = parse_fixed<Settings>(with_main_namespace("w:settings"));
    docx.numbering = parse_fixed<Numbering>(with_main_namespace("w:numbering"));
    docx.font_table = parse_fixed<Fonts>(with_main_namespace("w:fonts"));
    docx.theme = parse_fixed<ATheme>(theme_xml);

    // A part marked present is written even when empty. Numbering is left out although it was
    // given a root above, so it reaches the file only once it has children, like the notes and
    // comments.
    for (auto kind : { PartKind::ContentTypes, PartKind::Document, PartKind::Styles, PartKind::Settings, PartKind::FontTable, PartKind::Theme })
        docx.set_part_present(kind);
    return docx;
}

Docx new_blank_package()
{
    Docx docx = new_package();
    add_paragraph(docx, paragraph_with_text("", ""));
    return docx;
}

// Differs from the blank package in its default font, its text and the paragraph's w14:paraId
// attribute.
Docx new_redline_package(std::string_view text)
{
    Docx docx = new_package();
    // The paragraph's w14:paraId needs its namespace declared.
    docx.document.attributes.append("xmlns:w14", std::string(namespaces::word_2010));
    set_default_fonts(docx, parse_fixed<RFonts>("<w:rFonts w:ascii=\"Times New Roman\"/>"));
    add_paragraph(docx, paragraph_with_text(text, " w14:paraId=\"00000000\""));
    return docx;
}

// Walks from the document defaults to the run defaults to their run properties, creating each
// level that is absent, so it works on a style table with no defaults at all. Only the fonts are
// set; run properties already there are kept.
void set_default_fonts(Docx& docx, RFonts fonts)
{
    DocDefaults& defaults = docx.styles.ensure_doc_defaults();
    RPrDefault* run_defaults = defaults.r_pr_default();
    if (!run_defaults)
        run_defaults = &defaults.ensure<RPrDefault>();
    RPr* properties = run_defaults->r_pr();
    if (!properties) {
        run_defaults->children.push_back(Element::make<RPr>());
        // The pointer is taken after the push, since growing the vector may move its elements.
        properties = run_defaults->children.back().as<RPr>();
    }
    properties->set<RFonts>(std::move(fonts));
}

// Appends to the body's children. The final section properties are a separate member of the body,
// so the new paragraph needs no special placing before them.
void add_paragraph(Docx& docx, P paragraph)
{
    docx.document.body.children.push_back(Element::make<P>(std::move(paragraph)));
}

// Lists the sections in document order: those ended by a paragraph carrying section properties,
// then the body's own. Two such paragraphs give three entries, and an empty body still gives one.
// The pointers lead into `docx` and last only while its body is left unchanged.
std::vector<SectPr const*> section_properties(Docx const& docx)
{
    std::vector<SectPr const*> sections;
    // Walks descendants rather than the top-level blocks alone, so paragraphs nested in other
    // elements are looked at too.
    Descendants walk(docx.document.body.children);
    while (auto step = walk.next()) {
        if (step->type != WalkStep::Type::Visit)
            continue;
        auto const* paragraph = step->element->as<P>();
        if (!paragraph || !paragraph->ppr())
            continue;
        if (auto const* section = paragraph->ppr()->sect_pr())
            sections.push_back(section);
    }
    // The last section has no paragraph to end it; its properties sit on the body, so they are
    // added unconditionally and last.
    sections.push_back(&docx.document.body.sect_pr);
    return sections;
}

}
