/*
 * Turns one paragraph record into a framed paragraph: text segments, objects, and a format object
 * shared with equal paragraphs. frame_paragraph_into collects the properties in a single pass,
 * fills the segments with label, inline content and mark, and then settles indents, tab stops,
 * borders and wrap width. That order matters, because the indents act on sections the runs have
 * already made, and the tab stops and borders are measured from the indents. The framer carries
 * state between calls: whether a field is open, the current character spacing and mark properties,
 * and the tables of shared styles, stops and formats.
 */
#include "docx/core/Borders.h"
#include "docx/core/ChildOrder.h"
#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/numbering/NumPr.h"
#include "docx/elements/paragraph/Ind.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/paragraph/Spacing.h"
#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/Shd.h"
#include "docx/elements/section/SectPr.h"
#include "docx/elements/wps/Shapes.h"
#include "docx/parts/Relationships.h"
#include "docx/style/StyleReference.h"
#include "rendering/RecordValues.h"
#include "rendering/framing/Framer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace quarvel::rendering {

namespace {

// A page wider than any real one still gets a bounded number of default tab stops.
constexpr size_t max_default_tab_stops = 1000;

// The properties of a w:pPr that framing reads, found in one pass (the later of two wins).
struct ParagraphProperties {
    // Each pointer is borrowed from the w:pPr's children and stays null when the property is not
    // given, so this struct must not outlive the element it was built from.
    docx::PStyle const* p_style { nullptr };
    docx::KeepLines const* keep_lines { nullptr };
    docx::KeepNext const* keep_next { nullptr };
    docx::PageBreakBefore const* page_break_before { nullptr };
    docx::WidowControl const* widow_control { nullptr };
    docx::Shd const* shd { nullptr };
    docx::Tabs const* tabs { nullptr };
    docx::Bidi const* bidi { nullptr };
    docx::Spacing const* spacing { nullptr };
    docx::Ind const* ind { nullptr };
    docx::ContextualSpacing const* contextual_spacing { nullptr };
    docx::Jc const* jc { nullptr };
    docx::RPr const* r_pr { nullptr };
    docx::SectPr const* sect_pr { nullptr };
    docx::SnapToGrid const* snap_to_grid { nullptr };
    // Kept as the element itself rather than as a typed record, because frame_paragraph_borders
    // looks through its children.
    docx::Element const* p_bdr { nullptr };
    docx::NumPr const* num_pr { nullptr };

    explicit ParagraphProperties(docx::PPr const* properties)
    {
        // A paragraph without a w:pPr leaves each slot null, and so takes the same defaults as one
        // with an empty w:pPr.
        if (!properties)
            return;
        for (auto const& child : properties->children)
            take(child);
    }

    template<typename Record>
    static void take_as(docx::Element const& child, Record const*& slot)
    {
        // The record type is deduced from the slot, so a case in take() names just the kind and
        // the field; the two have to belong to the same record.
        slot = child.as<Record>();
    }

    void take(docx::Element const& child)
    {
        using docx::Kind;
        switch (child.kind()) {
        case Kind::PStyle: return take_as(child, p_style);
        case Kind::KeepLines: return take_as(child, keep_lines);
        case Kind::KeepNext: return take_as(child, keep_next);
        case Kind::PageBreakBefore: return take_as(child, page_break_before);
        case Kind::WidowControl: return take_as(child, widow_control);
        case Kind::Shd: return take_as(child, shd);
        case Kind::Tabs: return take_as(child, tabs);
        case Kind::Bidi: return take_as(child, bidi);
        case Kind::Spacing: return take_as(child, spacing);
        case Kind::Ind: return take_as(child, ind);
        case Kind::ContextualSpacing: return take_as(child, contextual_spacing);
        case Kind::Jc: return take_as(child, jc);
        case Kind::RPr: return take_as(child, r_pr);
        case Kind::SectPr: return take_as(child, sect_pr);
        case Kind::SnapToGrid: return take_as(child, snap_to_grid);
        case Kind::PBdr: p_bdr = &child; return;
        case Kind::NumPr: return take_as(child, num_pr);
        default: return;
        }
    }
};

// Both forms of the mark are tested, since it is a pilcrow when marks are shown and empty text
// when they are not. Objects, or a break that closed the segment, count as content even without
// text. The index must be that of an existing segment.
bool holds_only_mark(FramedParagraph const& paragraph, size_t index)
{
    FramedSegment const& segment = paragraph.segments[index];
    return (segment.text.empty() || segment.text.starts_with("\u00B6")) && paragraph.objects(index).empty() && paragraph.inline_objects(index).empty() && !paragraph.closed(index);
}

// Converts twips to the framer's units by division: at 20 twips to a unit, 720 twips become 36.
// The divisor must not be zero.
class Units {
public:
    explicit Units(float twips_per_unit)
        : m_twips_per_unit(twips_per_unit)
    {
    }
    float operator()(double twips) const { return static_cast<float>(twips) / m_twips_per_unit; }

private:
    float m_twips_per_unit;
};

}

namespace {

// An empty result means that the stop takes no tab, whether the kind is absent or is a bar or a
// cleared stop; the caller has one test for all of these.
std::optional<TabAlignment> tab_alignment(std::optional<docx::ST_TabJc> kind)
{
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case docx::ST_TabJc::Start:
    case docx::ST_TabJc::Left:
    case docx::ST_TabJc::Num:
        return TabAlignment::Start;
    case docx::ST_TabJc::Center:
        return TabAlignment::Centre;
    case docx::ST_TabJc::End:
    case docx::ST_TabJc::Right:
        return TabAlignment::End;
    case docx::ST_TabJc::Decimal:
        return TabAlignment::Decimal;
    case docx::ST_TabJc::Bar:
    case docx::ST_TabJc::Clear:
        break;
    }
    return std::nullopt;
}

// A missing leader and an explicit None give the same result, so a stop can be built without
// checking for the attribute.
TabLeader tab_leader(std::optional<docx::ST_TabTlc> leader)
{
    if (!leader)
        return TabLeader::None;
    switch (*leader) {
    case docx::ST_TabTlc::Dot:
        return TabLeader::Dot;
    case docx::ST_TabTlc::Hyphen:
        return TabLeader::Hyphen;
    case docx::ST_TabTlc::Underscore:
        return TabLeader::Underscore;
    case docx::ST_TabTlc::Heavy:
        return TabLeader::Heavy;
    case docx::ST_TabTlc::MiddleDot:
        return TabLeader::MiddleDot;
    case docx::ST_TabTlc::None:
        break;
    }
    return TabLeader::None;
}

// Compares positions alone and strictly, so that stops at one position count as equal and keep
// their order in the stable sort.
bool by_position(TabStop const& a, TabStop const& b)
{
    return a.position < b.position;
}

}

// The explicit stops (a bar or a cleared stop takes no tab), then the defaults: every multiple
// of the default interval past the last explicit stop (from the edge on without one). All are
// measured from the edge the paragraph stands in, whatever its indent, and given from its
// rows' origin at the left indent. A hanging indent adds a stop at that origin.
void Framer::frame_tab_stops(ParagraphFormat& format, docx::Tabs const* tabs, float available, bool hanging)
{
    Units const units(m_twips_per_unit);
    // Stored positions are relative to the left indent, so format.indent_left must be final by
    // now. A tab at 144 units under an indent of 36 is stored as 108.
    float const origin = format.indent_left;
    // The cached list fits one pair of width and indent, compared exactly. A w:tabs element, even
    // one without children, takes the full path below.
    bool const defaults = !tabs && available == m_default_stops_width && origin == m_default_stops_origin;
    if (defaults && !hanging) {
        // Paragraphs of one width and indent without stops of their own share the default ones.
        format.tab_stops = m_default_stops;
        return;
    }
    std::vector<TabStop> stops;
    if (defaults) {
        // The shared list is copied, not extended, because other paragraphs use it; the extra
        // place is for the hanging indent's stop.
        stops.reserve(m_default_stops.size() + 1);
        stops.assign(m_default_stops.begin(), m_default_stops.end());
    } else {
        if (tabs) {
            for (auto const& child : tabs->children) {
                auto const* tab = child.as<docx::Tab>();
                auto const alignment = tab ? tab_alignment(values::attribute(tab->val)) : std::nullopt;
                auto const position = tab ? values::attribute(tab->pos) : std::nullopt;
                // A stop needs both a readable position and an alignment that takes tabs;
                // otherwise it is passed over.
                if (position && alignment)
                    stops.push_back(TabStop { units(*position) - origin, *alignment, tab_leader(values::attribute(tab->leader)) });
            }
            // Order is needed twice below: stops.back() has to be the furthest explicit stop, and
            // upper_bound searches a sorted list. The check first spares lists already in order
            // the sort.
            if (!std::is_sorted(stops.begin(), stops.end(), by_position))
                std::stable_sort(stops.begin(), stops.end(), by_position);
        }
        float const interval = units(m_default_tab_interval);
        float stop = 0;
        // An interval that is zero, negative or not finite gives no default stops; without this
        // test the division and the loop below would have no sensible end.
        if (!stops.empty() && interval > 0 && std::isfinite(interval)) {
            // The next multiple past the last explicit stop (one a rounding short of a
            // multiple stands on it).
            float const last = stops.back().position + origin;
            // With an interval of 36, a last stop at 100 gives floor(2.78) + 1 = 3, so the
            // defaults begin at 108. A last stop at 71.9999 is nudged over 2 by the 1e-4 and also
            // gives 108; without the nudge a default stop would land at 72, right beside it.
            stop = static_cast<float>((std::floor(static_cast<double>(last) / interval + 1e-4) + 1) * interval);
        }
        if (interval > 0 && std::isfinite(interval) && stop < available) {
            // For a width of 468, a start of 0 and an interval of 36 this is 13, for the stops 0
            // to 432. It sizes the reserve and nothing more: the loop tests the stop itself, since
            // repeated float addition can drift from the computed count.
            double const count = std::ceil((static_cast<double>(available) - stop) / interval);
            // One place more for a hanging indent's stop.
            stops.reserve(stops.size() + std::min<size_t>(max_default_tab_stops, static_cast<size_t>(count)) + 2);
            for (size_t added = 0; stop < available && added < max_default_tab_stops; ++added) {
                // With an indent of 36 and an interval of 36 the list runs -36, 0, 36 and on. The
                // negative stops matter to a hanging first line, which begins left of the origin.
                stops.push_back(TabStop { stop - origin });
                stop += interval;
            }
        }
        // Cached before the hanging stop goes in, so that the list also serves paragraphs that do
        // not hang. Width and indent are stored with it, as they are the key tested at the top.
        if (!tabs) {
            m_default_stops = shared_stops(stops);
            m_default_stops_width = available;
            m_default_stops_origin = origin;
        }
    }
    if (hanging) {
        // A stop at the origin after any there is, where a stable sort would put it.
        stops.insert(std::upper_bound(stops.begin(), stops.end(), TabStop {}, by_position), TabStop {});
    }
    format.tab_stops = shared_stops(stops);
}

stdx::SharedConst<std::string> Framer::shared_style(std::string_view id)
{
    // The lookup goes by view, so an id already known costs no new string.
    auto found = m_style_ids.find(id);
    if (found == m_style_ids.end()) {
        auto shared = stdx::SharedConst<std::string>::make(id);
        // The map's key is a view into the shared string that the same entry holds, so the text
        // lives as long as its key. The view is formed before emplace moves the pointer, and that
        // move leaves the string where it is.
        found = m_style_ids.emplace(std::string_view(*shared), std::move(shared)).first;
    }
    return found->second;
}

// Returns one list for equal stops, so that paragraphs with the same tabs share storage. The hash
// picks a group of lists, and a full comparison within it decides, so two different lists with one
// hash are kept apart.
TabStops Framer::shared_stops(std::span<TabStop const> stops)
{
    uint64_t key = stops.size();
    // Alignment and leader are shifted above the 32 bits of the position so that they do not
    // overlap it. The position is hashed by its bits, so 0 and -0 get different keys, which costs
    // at most a second list.
    for (auto const& stop : stops)
        key = (key ^ std::bit_cast<uint32_t>(stop.position) ^ uint64_t(stop.alignment) << 32 ^ uint64_t(stop.leader) << 40) * 0x9e3779b97f4a7c15ull;
    auto& lists = m_shared_stops[key];
    for (auto const& list : lists) {
        if (std::equal(list.begin(), list.end(), stops.begin(), stops.end()))
            return list;
    }
    return lists.emplace_back(stops);
}

// Gives equal formats one shared object. A format equal to the default one comes back as null, so
// whoever reads format_held must take null to mean the defaults.
stdx::SharedConst<ParagraphFormat> Framer::shared_format(ParagraphFormat format)
{
    // Neighbouring paragraphs often have the same format, and one comparison with the last result
    // then spares the hash and the table.
    if (m_last_format && *m_last_format == format)
        return m_last_format;
    if (format == ParagraphFormat {})
        return nullptr;
    // The hash is taken before the format is moved into its shared object further down. Formats
    // with one hash sit in one group and are told apart by comparison.
    auto& formats = m_formats[format.hash()];
    for (auto const& shared : formats) {
        if (*shared == format)
            return m_last_format = shared;
    }
    return m_last_format = formats.emplace_back(stdx::SharedConst<ParagraphFormat>::make(std::move(format)));
}

// Puts the format of an already framed block into the table, so that a later shared_format call
// with an equal one returns that object instead of making another. Blocks that are no paragraph,
// and paragraphs whose format is null, have nothing to teach.
void Framer::learn_format(FramedBlock const& block)
{
    auto const* paragraph = block.as_paragraph();
    if (!paragraph || !paragraph->format_held)
        return;
    auto const& known = paragraph->format_held;
    auto& formats = m_formats[known->hash()];
    // Compared by value, not by pointer, so that the table keeps one object for each format even
    // when the block's copy is a different one.
    if (std::none_of(formats.begin(), formats.end(), [&](auto const& format) { return *format == *known; }))
        formats.push_back(known);
}

namespace {

// Fills in the parts of the format that depend on nothing else in the paragraph. It returns early
// when there is no w:spacing or no line value, so a property unrelated to spacing has to be read
// before those returns.
void frame_paragraph_properties(FramedParagraph& paragraph, ParagraphFormat& format, ParagraphProperties const& properties, Units units, float auto_spacing)
{
    format.page_break_before = values::is_on(properties.page_break_before);
    format.keep_lines = values::is_on(properties.keep_lines);
    format.keep_next = values::is_on(properties.keep_next);
    format.contextual_spacing = values::is_on(properties.contextual_spacing);
    // Read as an optional toggle because widow control is on when the paragraph says nothing about
    // it.
    format.widow_control = values::toggle(properties.widow_control).value_or(true);
    paragraph.section_break = properties.sect_pr != nullptr;
    // Without a w:jc the format keeps its own default; a w:jc without a usable value counts as
    // left. The enum is stored as a byte, so readers have to cast it back to the same type.
    if (properties.jc)
        format.justification = static_cast<uint8_t>(properties.jc->val.value_or(docx::ST_Jc::Left));
    if (properties.shd) {
        // Clear and nil shading fill with w:fill; a solid pattern is all w:color (when it
        // names one).
        auto const pattern = values::attribute(properties.shd->val);
        std::optional<stdx::Color> shading;
        if (pattern == docx::ST_Shd::Clear || pattern == docx::ST_Shd::Nil)
            shading = values::colour(properties.shd->fill);
        else if (pattern == docx::ST_Shd::Solid)
            shading = values::colour(properties.shd->color);
        // Other patterns, and colours that cannot be read, leave the shading unset, and extras()
        // is then not touched at all.
        if (shading)
            paragraph.extras().shading = shading;
    }

    auto const* spacing = properties.spacing;
    if (!spacing)
        return;
    if (auto before = values::attribute(spacing->before))
        format.space_before = units(*before);
    if (auto after = values::attribute(spacing->after))
        format.space_after = units(*after);
    // Automatic spacing stands for the twips given.
    format.auto_before = spacing->before_autospacing.present() && docx::toggle_is_on(spacing->before_autospacing);
    format.auto_after = spacing->after_autospacing.present() && docx::toggle_is_on(spacing->after_autospacing);
    // This must follow the explicit values, because automatic spacing replaces them: a before of
    // 200 twips with automatic spacing on gives auto_spacing, which is already in the framer's
    // units.
    if (format.auto_before)
        format.space_before = auto_spacing;
    if (format.auto_after)
        format.space_after = auto_spacing;
    auto line = values::attribute(spacing->line);
    if (!line)
        return;
    // A line without a rule is measured in 240ths of a line, as under the auto rule.
    auto rule = values::has_attribute(spacing->line_rule) ? values::attribute(spacing->line_rule) : std::optional(docx::ST_LineSpacingRule::Auto);
    // Reached when the attribute is there but names no known rule, which is why has_attribute is
    // asked apart from the value. The line spacing then stays as it was.
    if (!rule) {
        format.line_rule = LineRule::None;
        return;
    }
    switch (*rule) {
    case docx::ST_LineSpacingRule::Auto:
        format.line_rule = LineRule::Auto;
        // The meaning of line_spacing depends on the rule. A line value of 360 is a factor of 1.5
        // here, but a length of 18 units under the other two rules when a unit is 20 twips.
        format.line_spacing = static_cast<float>(*line) / 240.0f;
        break;
    case docx::ST_LineSpacingRule::Exact:
        format.line_rule = LineRule::Exact;
        format.line_spacing = units(*line);
        break;
    case docx::ST_LineSpacingRule::AtLeast:
        format.line_rule = LineRule::AtLeast;
        format.line_spacing = units(*line);
        break;
    }
}

// The indents and the first line's place; whether the first line hangs.
bool frame_indentation(FramedParagraph& paragraph, ParagraphFormat& format, ParagraphProperties const& properties, Units units)
{
    auto const* indentation = properties.ind;
    if (!indentation)
        return false;
    float start = 0;
    float end = 0;
    // Both names of each side are read in turn and the later one wins: left replaces start, and
    // right replaces end, when a paragraph gives both.
    for (auto const* side : { &indentation->start, &indentation->left }) {
        if (auto value = values::attribute(*side))
            start = units(*value);
    }
    for (auto const* side : { &indentation->end, &indentation->right }) {
        if (auto value = values::attribute(*side))
            end = units(*value);
    }
    // Start and end are the right and left sides only in right-to-left paragraphs.
    bool const right_to_left = values::is_on(properties.bidi);
    // With a start of 720 twips and no end, a left-to-right paragraph is indented by 720 on the
    // left, and a right-to-left one by 720 on the right.
    format.indent_left = right_to_left ? end : start;
    format.indent_right = right_to_left ? start : end;

    FramedSegment& segment = paragraph.open_segment();
    // The first line's shift is kept in a section, so the runs and the mark have to be appended
    // before this call. Without a section there is nothing to shift, and the paragraph does not
    // count as hanging.
    if (segment.sections.empty())
        return false;
    // Hanging takes precedence over a first-line indent. It becomes a negative leading space, so
    // 360 twips give -18 at 20 twips to a unit. A hanging value of 0 still returns true, and so
    // still adds the stop at the origin.
    if (auto hanging = values::attribute(indentation->hanging)) {
        segment.sections.front().leading_space = -units(*hanging);
        return true;
    }
    if (auto first_line = values::attribute(indentation->first_line))
        segment.sections.front().leading_space = units(*first_line);
    return false;
}

}

// Reads the paragraph's border lines and works out where the left and right ones stand. The
// paragraph's x0 and x1 and the format's indents must be set beforehand.
void Framer::frame_paragraph_borders(FramedParagraph& paragraph, ParagraphFormat const& format, docx::Element const& element)
{
    auto const children = values::children(element);
    ParagraphBorders borders;
    // A side's distance is in points.
    auto side = [&](docx::Kind kind, std::optional<FramedBorder>& line, float& space) {
        auto const* child = docx::last_child(children, kind);
        auto const values = child ? values::border_values(docx::as_border_side(*child)) : std::nullopt;
        line = border_of(values);
        // The distance is capped at 31 points and turned into twips, 20 to the point: 4 points are
        // 80 twips. A side without a line has no distance, so it cannot move the edges below.
        space = values && line ? units(std::min<uint32_t>(values->space, 31) * 20.0) : 0.0f;
    };
    side(docx::Kind::TblBordersTop, borders.top, borders.space_top);
    side(docx::Kind::TblBordersBottom, borders.bottom, borders.space_bottom);
    side(docx::Kind::TblBordersLeft, borders.left, borders.space_left);
    side(docx::Kind::TblBordersRight, borders.right, borders.space_right);
    // These two are looked up by their qualified names instead of by kind. The bar takes no
    // distance, hence the null pointer.
    auto named = [&](std::string_view name, std::optional<FramedBorder>& line, float* space) {
        auto const values = values::generic_border(docx::last_named(children, name));
        line = border_of(values);
        if (space)
            *space = values && line ? units(std::min<uint32_t>(values->space, 31) * 20.0) : 0.0f;
    };
    named("w:between", borders.between, &borders.space_between);
    named("w:bar", borders.bar, nullptr);
    if (!borders.top && !borders.bottom && !borders.left && !borders.right && !borders.between && !borders.bar)
        return;
    // The edge lies outside the text by the distance plus half the line's width. With x0 at 72, an
    // indent of 36, a distance of 4 and a width of 1 it is 72 + 36 - 4 - 0.5 = 103.5.
    borders.left_edge = paragraph.x0 + format.indent_left - borders.space_left - (borders.left ? borders.left->width * 0.5f : 0.0f);
    borders.right_edge = paragraph.x1 - format.indent_right + borders.space_right + (borders.right ? borders.right->width * 0.5f : 0.0f);
    paragraph.extras().borders = std::make_shared<ParagraphBorders const>(borders);
}

FramedParagraph Framer::frame_paragraph(docx::P const& element, docx::Relationships const& relationships, float x0, float x1)
{
    FramedParagraph paragraph;
    frame_paragraph_into(paragraph, element, relationships, x0, x1);
    return paragraph;
}

// Does the whole framing of a paragraph between x0 and x1. It appends to the segments rather than
// resetting them, so the paragraph has to come in empty.
void Framer::frame_paragraph_into(FramedParagraph& paragraph, docx::P const& element, docx::Relationships const& relationships, float x0, float x1)
{
    Units const units(m_twips_per_unit);
    paragraph.block_id = element.block_id;
    // A field can begin in one paragraph and end in another, so the state on entry is recorded
    // here and the state on leaving near the end.
    paragraph.field_open_before = m_in_field;
    paragraph.x0 = x0;
    paragraph.x1 = x1;
    // Most paragraphs are one segment of a label, a run or two and the mark.
    paragraph.segments.emplace_back().sections.reserve(4);
    ParagraphProperties const properties(element.ppr());
    // Taken by the paragraph, shared, once framed.
    ParagraphFormat format;
    frame_paragraph_properties(paragraph, format, properties, units, m_auto_spacing);
    if (properties.p_style)
        format.style = shared_style(docx::style_id_of(properties.p_style->val));
    // Snapping to the grid is on unless the paragraph turns it off, but it has an effect just
    // while the framer is on the grid.
    bool const snaps = m_on_grid && values::toggle(properties.snap_to_grid).value_or(true);
    if (m_geometry.line_pitch > 0 && snaps)
        format.grid_pitch = m_geometry.line_pitch;
    // Paragraphs framed inside this one (in a text box) set their own and give this one back.
    struct Spacing {
        float& framer;
        float saved;
        ~Spacing() { framer = saved; }
    } const spacing { m_character_spacing, std::exchange(m_character_spacing, snaps ? m_geometry.character_spacing : 0.0f) };
    // The mark's run properties are swapped in and restored the same way. The pointer is null when
    // the w:pPr has no w:rPr.
    struct MarkProperties {
        docx::RPr const*& framer;
        docx::RPr const* saved;
        ~MarkProperties() { framer = saved; }
    } const mark_properties { m_mark_properties, std::exchange(m_mark_properties, properties.r_pr) };
    float const available = x1 - x0;

    // The label must be appended before the children so that it leads the first segment. The list
    // id is recorded just for a paragraph that has a label, and is 0 when its w:numPr names none.
    if (auto label = m_labels.find(element.block_id)) {
        paragraph.append_run_style(label->look, label->text, m_dark_mode);
        if (properties.num_pr)
            format.list = properties.num_pr->num_id().value_or(0);
    }

    // Blocks returned by the children are held back until the last child is framed, and are then
    // added in document order.
    std::vector<FramedBlock> objects;
    auto const& children = element.children;
    for (size_t i = 0; i < children.size(); ++i) {
        // A hint to load the next record early; it changes no result. The bound keeps it from
        // reading past the last child.
        if (i + 1 < children.size())
            __builtin_prefetch(children[i + 1].record());
        if (auto block = frame_inline(paragraph, children[i], relationships))
            objects.push_back(std::move(*block));
    }
    if (!objects.empty()) {
        for (auto& object : objects)
            paragraph.add_object(std::move(object));
    }

    // The paragraph mark, shown as a pilcrow when formatting marks are.
    RunStyle mark = plain_style(m_show_marks ? "\u00B6" : "");
    mark.glyph_kind = static_cast<uint8_t>(GlyphKind::ParagraphMark);
    mark.apply_run_properties(properties.r_pr, m_fonts);
    // A font size of 0 leaves the mark out. With marks hidden, the run is still appended with
    // empty text, so the mark's format is passed on in an empty paragraph too.
    if (mark.font_size != 0)
        paragraph.segments.back().append_run(mark.text, mark.to_format(m_dark_mode));

    // Indents come first, as the stops and borders below are measured from them, and the result
    // tells frame_tab_stops whether to add the stop at the origin.
    bool const hanging = frame_indentation(paragraph, format, properties, units);
    frame_tab_stops(format, properties.tabs, available, hanging);
    if (properties.p_bdr)
        frame_paragraph_borders(paragraph, format, *properties.p_bdr);
    // Spaces at the end of a row hang past the wrap width rather than count against it.
    format.wrap_width = available - format.indent_left - format.indent_right;
    // The format is moved away here, so each of its fields must be set above this line.
    paragraph.format_held = shared_format(std::move(format));

    // A paragraph that carries a section break does not keep a last segment with nothing but the
    // mark in it. This may remove the sole segment, so the code below checks for an empty list.
    if (paragraph.section_break && !paragraph.segments.empty() && holds_only_mark(paragraph, paragraph.segments.size() - 1))
        paragraph.drop_open_segment();

    // Inline images push the text of the last segment to their right.
    float image_width = 0;
    for (size_t s = 0; s < paragraph.segments.size(); ++s) {
        for (auto const& object : paragraph.objects(s)) {
            if (auto const* image = object.as_image())
                image_width += image->rect.x1 - image->rect.x0;
        }
    }
    // Added to the leading space, not assigned, so that an indent survives: a hanging -18 with an
    // image 50 wide gives 32. For this reason it has to follow frame_indentation.
    if (image_width != 0 && !paragraph.segments.empty() && !paragraph.segments.back().sections.empty())
        paragraph.segments.back().sections.front().leading_space += image_width;
    paragraph.field_open_after = m_in_field;
    // The stage keeps every paragraph for the document's life: no room left over, and one
    // list for the equal sections of many paragraphs.
    for (auto& segment : paragraph.segments) {
        // Sections are shared with other paragraphs from here on, so this must come after the last
        // change to a leading space.
        segment.sections.share();
        // A long text keeps the little room its reserve left: trimming it is one more copy.
        if (segment.text.capacity() > segment.text.size() && (segment.text.size() < FramedSegment::long_text || segment.text.capacity() - segment.text.size() > segment.text.size() / 64))
            segment.text.shrink_to_fit();
    }
}

}
