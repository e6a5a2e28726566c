#include "docx/core/Records.h"
#include "docx/style/StyleReference.h"
#include "rendering/RecordValues.h"
#include "rendering/framing/Framer.h"

#include <algorithm>
#include <cmath>

namespace quarvel::rendering {

namespace {

// A page wider than any real one still gets a bounded number of default tab stops.
constexpr size_t max_default_tab_stops = 1000;
constexpr double default_tab_interval = 720;
// Segments wrap 2 points (40 twips) beyond the text area.
constexpr double wrap_allowance = 40;

bool holds_only_mark(FramedSegment const& segment)
{
    return (segment.text.empty() || segment.text.starts_with("\u00B6")) && segment.objects.empty() && !segment.closed;
}

}

void Framer::append_styled(FramedParagraph& paragraph, RunStyle const& style)
{
    FramedSegment& segment = paragraph.open_segment();
    if (style.font_size != 0 || style.glyph_kind == static_cast<uint8_t>(GlyphKind::EmptyMarker))
        segment.append_run(style.text, style.to_format());
}

FramedParagraph Framer::frame_paragraph(docx::P const& element, docx::Relationships const& relationships, float x0, float x1)
{
    FramedParagraph paragraph;
    paragraph.block_id = element.block_id;
    paragraph.x0 = x0;
    paragraph.x1 = x1;
    paragraph.segments.emplace_back();
    docx::PPr const* properties = element.ppr();
    if (properties)
        frame_paragraph_properties(paragraph, *properties);

    // Tab stops: the explicit start and left stops, then the defaults from the last of them.
    if (auto const* tabs = properties ? properties->tabs() : nullptr) {
        for (auto const& child : tabs->children) {
            auto const* tab = child.as<docx::Tab>();
            auto kind = tab ? values::attribute(tab->val) : std::nullopt;
            auto position = tab ? values::attribute(tab->pos) : std::nullopt;
            if (position && (kind == docx::ST_TabJc::Start || kind == docx::ST_TabJc::Left))
                paragraph.tab_stops.push_back(units(*position));
        }
    }
    float stop = paragraph.tab_stops.empty() ? 0.0f : *std::max_element(paragraph.tab_stops.begin(), paragraph.tab_stops.end());
    float const available = x1 - x0;
    float const interval = units(default_tab_interval);
    for (size_t added = 0; stop < available && interval > 0 && std::isfinite(interval) && added < max_default_tab_stops; ++added) {
        paragraph.tab_stops.push_back(stop);
        stop += interval;
    }

    if (auto label = m_labels.find(element.block_id); label != m_labels.end())
        append_styled(paragraph, label->second);

    std::vector<FramedBlock> objects;
    for (auto const& child : element.children) {
        if (auto block = frame_inline(paragraph, child, relationships))
            objects.push_back(std::move(*block));
    }
    if (!objects.empty()) {
        auto& segment_objects = paragraph.open_segment().objects;
        for (auto& object : objects)
            segment_objects.push_back(std::move(object));
    }

    // The paragraph mark, shown as a pilcrow when formatting marks are.
    RunStyle mark = plain_style(m_show_marks ? "\u00B6" : "");
    mark.glyph_kind = static_cast<uint8_t>(GlyphKind::ParagraphMark);
    mark.apply_run_properties(properties ? properties->r_pr() : nullptr, m_fonts);
    if (mark.font_size != 0)
        paragraph.segments.back().append_run(mark.text, mark.to_format());

    if (properties)
        frame_indentation(paragraph, *properties);
    std::stable_sort(paragraph.tab_stops.begin(), paragraph.tab_stops.end());
    float const wrap_width = available + units(wrap_allowance) - paragraph.indent_left - paragraph.indent_right;
    for (auto& segment : paragraph.segments)
        segment.wrap_width = wrap_width;

    if (paragraph.section_break && holds_only_mark(paragraph.segments.back()))
        paragraph.segments.pop_back();

    // Inline images push the text of the last segment to their right.
    float image_width = 0;
    for (auto const& segment : paragraph.segments) {
        for (auto const& object : segment.objects) {
            if (auto const* image = object.as_image())
                image_width += image->rect.x1 - image->rect.x0;
        }
    }
    if (image_width != 0 && !paragraph.segments.empty() && !paragraph.segments.back().sections.empty())
        paragraph.segments.back().sections.front().leading_space += image_width;
    return paragraph;
}

void Framer::frame_paragraph_properties(FramedParagraph& paragraph, docx::PPr const& properties)
{
    if (auto const* style = properties.p_style())
        paragraph.style = std::string(docx::style_id_of(style->val));
    paragraph.page_break_before = values::is_on(properties.page_break_before());
    paragraph.keep_lines = values::is_on(properties.keep_lines());
    paragraph.contextual_spacing = values::is_on(properties.contextual_spacing());
    paragraph.widow_control = values::toggle(properties.widow_control()).value_or(true);
    paragraph.section_break = properties.sect_pr() != nullptr;
    if (auto const* jc = properties.jc())
        paragraph.justification = static_cast<uint8_t>(docx::jc_or_left(jc->val));
    if (auto const* shading = properties.shd()) {
        if (values::attribute(shading->val) == docx::ST_Shd::Clear)
            paragraph.shading = values::colour(shading->fill);
    }

    auto const* spacing = properties.spacing();
    if (!spacing)
        return;
    if (auto before = values::attribute(spacing->before))
        paragraph.space_before = units(*before);
    if (auto after = values::attribute(spacing->after))
        paragraph.space_after = units(*after);
    auto line = values::attribute(spacing->line);
    if (!line)
        return;
    // A line without a rule is measured in 240ths of a line, as under the auto rule.
    auto rule = spacing->line_rule ? spacing->line_rule->value : std::optional(docx::ST_LineSpacingRule::Auto);
    if (!rule) {
        paragraph.line_rule = LineRule::None;
        return;
    }
    switch (*rule) {
    case docx::ST_LineSpacingRule::Auto:
        paragraph.line_rule = LineRule::Auto;
        paragraph.line_spacing = static_cast<float>(*line) / 240.0f;
        break;
    case docx::ST_LineSpacingRule::Exact:
        paragraph.line_rule = LineRule::Exact;
        paragraph.line_spacing = units(*line);
        break;
    case docx::ST_LineSpacingRule::AtLeast:
        paragraph.line_rule = LineRule::AtLeast;
        paragraph.line_spacing = units(*line);
        break;
    }
}

void Framer::frame_indentation(FramedParagraph& paragraph, docx::PPr const& properties)
{
    auto const* indentation = properties.ind();
    if (!indentation)
        return;
    float start = 0;
    float end = 0;
    for (auto const* side : { &indentation->start, &indentation->left }) {
        if (auto value = values::attribute(*side))
            start = units(*value);
    }
    for (auto const* side : { &indentation->end, &indentation->right }) {
        if (auto value = values::attribute(*side))
            end = units(*value);
    }
    // Start and end are the right and left sides only in right-to-left paragraphs.
    bool const right_to_left = values::is_on(properties.bidi());
    paragraph.indent_left = right_to_left ? end : start;
    paragraph.indent_right = right_to_left ? start : end;

    FramedSegment& segment = paragraph.open_segment();
    if (segment.sections.empty())
        return;
    if (auto hanging = values::attribute(indentation->hanging)) {
        segment.sections.front().leading_space = -units(*hanging);
        paragraph.tab_stops.push_back(0);
    } else if (auto first_line = values::attribute(indentation->first_line)) {
        segment.sections.front().leading_space = units(*first_line);
    }
}

}
