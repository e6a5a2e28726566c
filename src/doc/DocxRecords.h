#pragma once

#include "doc/DocModel.h"
#include "doc/Story.h"
#include "doc/Stylesheet.h"

#include "docx/core/Element.h"
#include "docx/elements/section/SectPr.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quarvel::doc {

// The one place where the reader's plain values become DOCX records. Property records are
// built once per distinct value from the program's own XML and copied for each use.
class DocxRecords {
public:
    DocxRecords(std::vector<std::string> const& font_names, std::vector<StyleSlot> const& styles, std::vector<std::string> const& authors, Revisions const& revisions);

    docx::RPr run_properties(RunFormat const&);
    docx::PPr paragraph_properties(ParagraphProperties const&);
    docx::PPr paragraph_properties(ParaFormat const&);
    docx::P paragraph(DocParagraph&&);
    // Consumes the paragraphs' texts.
    DocStory story(std::vector<DocParagraph>&&);
    DocStyle style(StyleSlot const&);

private:
    std::string run_xml(RunFormat const&) const;
    std::string paragraph_xml(ParagraphProperties const&) const;
    docx::Element const& cached(std::string const& xml);
    docx::Element run(DocRun&&);
    docx::Element revision_container(uint32_t revision) const;

    std::vector<std::string> const& m_font_names;
    std::vector<StyleSlot> const& m_styles;
    std::vector<std::string> const& m_authors;
    Revisions const& m_revisions;
    std::unordered_map<std::string, docx::Element> m_cache;
    std::unordered_map<RunFormat, docx::Element, FormatHash> m_runs;
    std::unordered_map<ParagraphProperties, docx::Element, ParagraphPropertiesHash> m_paragraphs;
};

// The page size, margins, endnote placement and distinct first page of a section. A page
// width or height of 0 gives the default page size.
docx::SectPr section_properties(DocSection const&);

// The w:date text of a packed date (DTTM); empty when it names no valid date.
std::string dttm_text(uint32_t dttm);

}
