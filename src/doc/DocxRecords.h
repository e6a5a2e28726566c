#pragma once

#include "doc/DocModel.h"
#include "doc/Lists.h"
#include "doc/Story.h"
#include "doc/Stylesheet.h"

#include "docx/core/Element.h"
#include "docx/elements/section/SectPr.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quarvel::doc {

// A story's paragraphs, each with its place in the tables.
struct FlatStory {
    std::vector<docx::P> paragraphs;
    std::vector<TableMark> marks;
};

// Where the reader's plain values become DOCX records (runs, paragraphs, properties, drawings,
// text boxes); PackageRecords.h makes the package's own records. Property records are built
// once per distinct value from the program's own XML and copied for each use.
class DocxRecords {
public:
    // `media` gives the sizes of the pictures that runs name by index.
    DocxRecords(std::vector<std::string> const& font_names, std::vector<StyleSlot> const& styles, std::vector<std::string> const& authors, Revisions const& revisions,
        std::vector<DocMedia> const* media = nullptr);

    docx::RPr run_properties(RunFormat const&);
    docx::PPr paragraph_properties(ParagraphProperties const&);
    docx::PPr paragraph_properties(ParaFormat const&);
    docx::P paragraph(DocParagraph&&);
    // The paragraphs with their places in the tables, the tables not built yet (text boxes
    // are attached to paragraphs by their index first); consumes the paragraphs' texts.
    FlatStory flat_story(std::vector<DocParagraph>&&);
    DocStyle style(StyleSlot const&);
    DocList list(ListSlot const&);

    // A run holding a text box with the blocks (a w:pict with a v:shape whose v:textbox holds
    // them in its w:txbxContent): as wide as `width` twips, growing to its text.
    static docx::Element textbox_run(DocStory&& blocks, uint32_t width);

private:
    std::string run_xml(RunFormat const&) const;
    std::string paragraph_xml(ParagraphProperties const&) const;
    docx::Element const& cached(std::string const& xml);
    docx::Element run(DocRun&&);
    docx::Element revision_container(uint32_t revision) const;
    docx::Element picture_drawing(uint32_t index) const;

    std::vector<std::string> const& m_font_names;
    std::vector<StyleSlot> const& m_styles;
    std::vector<std::string> const& m_authors;
    Revisions const& m_revisions;
    std::vector<DocMedia> const* m_media;
    std::unordered_map<std::string, docx::Element> m_cache;
    std::unordered_map<RunFormat, docx::Element, FormatHash> m_runs;
    std::unordered_map<ParagraphProperties, docx::Element, ParagraphPropertiesHash> m_paragraphs;
};

// The page size, margins, endnote placement and distinct first page of a section. A page
// width or height of 0 gives the default page size.
docx::SectPr section_properties(DocSection const&);

// The relationship id that names picture `index` of the model: "rId100" for the first.
std::string picture_relationship_id(size_t index);

// Appends ` name="value"` to the program's own XML.
void number(std::string& xml, char const* name, int64_t value);

// Appends a border side (`<w:top .../>`): nil for the format's none, else its line word, size
// (eighths of a point, 2 to 96), space and colour; nothing when the border is not given.
void border_xml(std::string& xml, char const* side, BorderFormat const&);

// A colour 0xRRGGBB as six upper-case hexadecimal digits.
std::string hex_color(uint32_t rgb);

// The w:date text of a packed date (DTTM); empty when it names no valid date.
std::string dttm_text(uint32_t dttm);

}
