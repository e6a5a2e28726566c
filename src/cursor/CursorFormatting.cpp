#include "cursor/CursorFormatting.h"

#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/parts/Sections.h"
#include "docx/style/StylePass.h"

namespace quarvel::cursor {

namespace {

// The run of a paragraph's own text that holds the character on `side` of `offset`; null
// when there is none (an empty paragraph, an end of the paragraph).
docx::R const* run_at(docx::P const& paragraph, uint64_t offset, CharacterSide side)
{
    docx::R const* found = nullptr;
    for_each_own_element(paragraph, [&](docx::Element const& element, uint64_t start) {
        auto const* run = element.as<docx::R>();
        if (found || !run)
            return;
        uint64_t end = start + elements_length(run->children);
        bool holds = side == CharacterSide::Before ? (start < offset && offset <= end) : (start <= offset && offset < end);
        if (holds)
            found = run;
    });
    return found;
}

docx::RPr const* mark_properties(docx::P const& paragraph)
{
    return paragraph.ppr() ? paragraph.ppr()->r_pr() : nullptr;
}

}

CursorFormatting CursorFormatting::clone() const
{
    CursorFormatting copy;
    if (section)
        copy.section = values::clone(*section);
    for (auto const& style : styles)
        copy.styles.push_back(docx::Style(style));
    if (run)
        copy.run = values::clone(*run);
    if (paragraph)
        copy.paragraph = values::clone(*paragraph);
    return copy;
}

docx::P styled_paragraph(docx::Docx const& document, docx::P const& paragraph)
{
    docx::ElementList styled;
    styled.push_back(docx::Element::make<docx::P>(paragraph.clone_with_new_id()));
    docx::apply_styles_to_elements(document, styled);
    return std::move(*styled.front().as<docx::P>());
}

namespace {

// The properties of the run at the offset when there is one, else those of the paragraph mark.
docx::RPr const* properties_at(docx::P const& paragraph, uint64_t offset, CharacterSide side)
{
    if (auto const* run = run_at(paragraph, offset, side))
        return run->rpr();
    return mark_properties(paragraph);
}

// The properties of the caret's section: in the body, those of the first block from the
// caret's on that ends a section (the body's own after the last), found without counting the
// sections before it.
docx::SectPr const& caret_section(Cursor const& cursor, docx::Docx const& document)
{
    auto const& body = document.document.body.children;
    if (cursor.container.kind != StoryKind::Body || cursor.path.offsets[0] >= body.size())
        return section_properties_at(cursor.section_i, document);
    for (size_t i = static_cast<size_t>(cursor.path.offsets[0]); i < body.size(); ++i) {
        if (docx::ends_section(body[i]))
            return *docx::section_ended_by(body[i]);
    }
    return document.document.body.sect_pr;
}

}

docx::RPr run_properties_at(docx::P const& paragraph, uint64_t offset, CharacterSide side)
{
    auto const* properties = properties_at(paragraph, offset, side);
    return properties ? values::clone(*properties) : docx::RPr {};
}

CursorFormatting cursor_formatting(Cursor const& cursor, docx::Docx const& document, CharacterSide side)
{
    CursorFormatting formatting;
    document.styles.for_each_style([&](docx::Style const& style) {
        if (style.type() == docx::ST_StyleType::Paragraph)
            formatting.styles.push_back(docx::Style(style));
    });
    if (auto const* paragraph = paragraph_at(cursor, document)) {
        docx::P const styled = styled_paragraph(document, *paragraph);
        if (styled.ppr())
            formatting.paragraph = values::clone(*styled.ppr());
        if (auto const* properties = properties_at(styled, cursor.text_offset(), side))
            formatting.run = values::clone(*properties);
    }
    formatting.section = values::clone(caret_section(cursor, document));
    return formatting;
}

}
