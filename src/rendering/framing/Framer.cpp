/*
 * Turns document records into framed blocks, section by section: page geometry first, then
 * headers, footers and note separators, then the body, in order or in stretches across threads.
 * Nested content goes down through one function that bounds the depth and chooses paragraph,
 * table, drawing, group or Empty. Note counters, the open-field state and the current geometry
 * live in the Framer and pass from block to block, so blocks must be framed in body order or be
 * given the state they begin with. The later functions frame single blocks anew, and restore that
 * state first.
 */
#include "rendering/framing/Framer.h"

#include "docx/core/BlockId.h"
#include "docx/core/ChildOrder.h"
#include "docx/core/Element.h"
#include "docx/core/GenericElement.h"
#include "docx/core/ElementList.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/a/Pictures.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/numbering/NumPr.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/sdt/SdtPr.h"
#include "docx/elements/settings/Settings.h"
#include "docx/elements/section/SectPr.h"
#include "docx/elements/styles/TblStylePr.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/TcPr.h"
#include "docx/elements/table/TrPr.h"
#include "docx/elements/wp/Drawings.h"
#include "docx/parts/ContentTypes.h"
#include "docx/parts/Document.h"
#include "docx/parts/Docx.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/PictureLookup.h"
#include "docx/parts/Relationships.h"
#include "docx/parts/Sections.h"
#include "rendering/BodyPosition.h"
#include "rendering/LayoutContext.h"
#include "rendering/RecordValues.h"
#include "rendering/framing/Framed.h"
#include "rendering/Styled.h"
#include "rendering/framing/Sections.h"
#include "rendering/shaping/ShapingThreads.h"

#include <array>
#include <cassert>
#include <limits>
#include <stdexcept>
#include <utility>

namespace quarvel::rendering {

namespace {

docx::ST_HdrFtr reference_type(HeaderFooterKind kind)
{
    switch (kind) {
    case HeaderFooterKind::First:
        return docx::ST_HdrFtr::First;
    case HeaderFooterKind::Even:
        return docx::ST_HdrFtr::Even;
    case HeaderFooterKind::Default:
        break;
    }
    return docx::ST_HdrFtr::Default;
}

// Property records hold settings, not content: they frame as `Empty` however many children
// they keep.
bool holds_settings(docx::Kind kind)
{
    using docx::Kind;
    switch (kind) {
    case Kind::PPr:
    case Kind::RPr:
    case Kind::SectPr:
    case Kind::NumPr:
    case Kind::Tabs:
    case Kind::FramePr:
    case Kind::CnfStyle:
    case Kind::SdtPr:
    case Kind::TblPr:
    case Kind::TblGrid:
    case Kind::TblPrEx:
    case Kind::TblStylePr:
    case Kind::TrPr:
    case Kind::TcPr:
    case Kind::TcBorders:
    case Kind::WpExtent:
    case Kind::WpDocPr:
    case Kind::WpCNvGraphicFramePr:
    case Kind::WpsSpPr:
    case Kind::WpsBodyPr:
    case Kind::WpsCNvSpPr:
    case Kind::WpsCNvPr:
    case Kind::WpsCNvCnPr:
    case Kind::PicNvPicPr:
        return true;
    default:
        return false;
    }
}

// The paragraph holds what numbers or frames content elsewhere in the story.
bool holds_notes_or_comments(FramedBlock const& block)
{
    bool found = false;
    auto note = [&](FramedNote const&) { found = true; };
    block.for_each_footnote(note);
    block.for_each_endnote(note);
    block.for_each_comment([&](FramedComment const&) { found = true; });
    return found;
}

}

namespace {

// Whether automatic paragraph spacing is HTML's (w:compat without w:doNotUseHTMLParagraphAutoSpacing).
bool uses_html_auto_spacing(docx::Settings const& settings)
{
    // The first w:compat that holds the option decides, and later ones are not read.
    for (auto const& child : settings.children) {
        if (!child.is(docx::Kind::Compat))
            continue;
        auto const* option = docx::last_named(values::children(child), "w:doNotUseHTMLParagraphAutoSpacing");
        auto const* generic = option ? option->generic() : nullptr;
        if (!generic)
            continue;
        auto const value = generic->attribute("w:val");
        // The option turns HTML spacing off, so the answer is its reverse: a w:val of "0" returns
        // true, while an option without w:val counts as on and returns false.
        return value && (*value == "0" || *value == "false" || *value == "off");
    }
    return true;
}

}

// Automatic spacing starts from 280 under HTML's rule and from 100 otherwise, before units()
// converts it. A default tab stop that is missing, zero or negative gives 720, so the interval is
// above zero.
Framer::Framer(ListLabels const& labels, docx::Docx const& document, LayoutContext& context, bool show_marks, float twips_per_unit, EmbeddedFonts const* embedded_fonts)
    : m_date_format(DateFormat::parse(comment_date_description))
    , m_labels(labels)
    , m_document(document)
    , m_context(context)
    , m_dark_mode(context.dark_mode)
    , m_fonts(context, document.theme, embedded_fonts)
    , m_twips_per_unit(twips_per_unit)
    , m_auto_spacing(units(uses_html_auto_spacing(document.settings) ? 280.0 : 100.0))
    , m_default_tab_interval(document.settings.default_tab_stop().value_or(0) > 0 ? *document.settings.default_tab_stop() : 720.0)
    , m_show_marks(show_marks)
{
}

FramedDocument Framer::frame(Numbered const& numbered, LayoutContext& context, bool show_marks, float twips_per_unit, StyledBody* body, size_t threads)
{
    // The lambda captures by reference and makes a new Framer with the same settings at each call,
    // so it must not outlive this function.
    auto make_framer = [&] { return Framer(numbered.labels, numbered.styled.document, context, show_marks, twips_per_unit, &numbered.styled.embedded_fonts); };
    Framer framer = make_framer();
    // Both conditions must hold for the threaded path; a body with fewer than body_apart_from
    // blocks is framed in order, on this thread.
    bool const apart = threads > 1 && numbered.styled.document.document.body.children.size() >= body_apart_from;
    return framer.frame_document(body, apart ? threads : 1, make_framer);
}

RunStyle Framer::plain_style(std::string text) const
{
    return RunStyle::plain(std::move(text), m_context.points_per_unit);
}

// Headers, footers and separators of all sections are framed before any body block, so the note
// counters and the field state they leave are what the body begins with. At least one section is
// needed: the body steps take the first without asking.
FramedDocument Framer::frame_document(StyledBody* body, size_t threads, std::function<Framer()> const& make_framer)
{
    FramedDocument framed;
    framed.even_and_odd_headers = m_document.settings.even_and_odd_headers();
    bool const gutter_at_top = m_document.settings.gutter_at_top();
    auto const section_properties = docx::document_sections(m_document);
    auto const references = docx::references_in_force(m_document);
    framed.sections.reserve(section_properties.size());

    for (size_t i = 0; i < section_properties.size(); ++i) {
        docx::SectPr const& properties = *section_properties[i];
        FramedSection& section = framed.sections.emplace_back();
        // The content rectangle must be set first: the line pitch, character spacing and columns
        // below are worked out from it.
        section.geometry = section_geometry(properties, gutter_at_top, m_twips_per_unit);
        section.geometry.line_pitch = section_line_pitch(properties, section.geometry.content, m_twips_per_unit);
        section.geometry.character_spacing = section_character_spacing(properties, section.geometry.content, m_twips_per_unit);
        // Taken after emplace_back, so it points into the vector's present storage; the first
        // section has no predecessor and passes null.
        SectionGeometry const* previous = framed.sections.size() > 1 ? &framed.sections[framed.sections.size() - 2].geometry : nullptr;
        section.new_page = starts_new_page(properties, section.geometry, previous);
        section.title_page = docx::has_title_page(properties);
        section.start_parity = start_parity(properties);
        section.columns = section_columns(properties, section.geometry.content, m_twips_per_unit, section.column_separator);
        // Set before any part is framed: frame_part and frame_separator take their edges from
        // m_geometry, and frame_part also uses it to find a list it can share.
        m_geometry = section.geometry;
        frame_headers_and_footers(section, references[i]);
        section.footnote_separator = frame_separator(NoteKind::Footnote);
        section.endnote_separator = frame_separator(NoteKind::Endnote);
    }

    // Each section's body takes the blocks up to its end: room for those, none left over.
    {
        // With three sections, twelve blocks and section ends at blocks 3 and 8, this reserves 4,
        // 5 and 3. An end met while the last section is being counted changes nothing, since there
        // is no section to move on to.
        size_t counted = 0;
        size_t count = 0;
        for (auto const& element : m_document.document.body.children) {
            ++count;
            if (docx::ends_section(element) && counted + 1 < framed.sections.size()) {
                framed.sections[counted++].body.reserve(count);
                count = 0;
            }
        }
        framed.sections[counted].body.reserve(count);
    }
    if (threads > 1 && make_framer) {
        frame_body_apart(framed, body, threads, make_framer);
        return framed;
    }
    size_t section_index = 0;
    auto const& relationships = m_document.document.relationships;
    // The loop over sections left the last section's geometry here, so it goes back to the first
    // before the body starts.
    m_geometry = framed.sections.front().geometry;
    auto const& blocks = m_document.document.body.children;
    for (uint64_t index = 0; index < blocks.size(); ++index) {
        docx::Element const& element = blocks[index];
        FramedSection& section = framed.sections[section_index];
        // Without styled copies the paragraph is read from the document itself, so its content
        // must still be held there.
        assert(body || !element.as<docx::P>() || !element.as<docx::P>()->content_let_go());
        frame_element_into(section.body.emplace_back(), section.body_area(), body ? body->block(index, element) : element, relationships);
        // The block that ends a section belongs to it, so the step to the next section and its
        // geometry comes only after that block is framed.
        if (docx::ends_section(element) && section_index + 1 < framed.sections.size())
            m_geometry = framed.sections[++section_index].geometry;
    }
    return framed;
}

// Works through the body in stretches, each in three passes: collect the styled copies and add
// empty slots in order, frame runs of blocks in parallel from an assumed starting state, then go
// over the stretch in order and frame again each block whose assumption did not hold. The result
// must match what the in-order path gives.
void Framer::frame_body_apart(FramedDocument& framed, StyledBody* body, size_t threads, std::function<Framer()> const& make_framer)
{
    // Blocks at most in a stretch: a stretch ends before a block whose styled copy `body`
    // would make anew, letting those before it go.
    constexpr size_t blocks_per_stretch = 16384;
    // A block of the stretch: its styled copy, and where it goes in the sections' bodies.
    struct Held {
        docx::Element const* element;
        size_t section;
        size_t position;
    };
    auto const& relationships = m_document.document.relationships;
    auto const& blocks = m_document.document.body.children;
    ThreadFramers framers(*this, make_framer, threads);
    std::vector<Held> stretch;
    std::vector<std::pair<size_t, size_t>> runs;
    std::vector<ApartState> states;
    size_t section_index = 0;
    for (uint64_t index = 0; index < blocks.size();) {
        stretch.clear();
        while (index < blocks.size() && stretch.size() < blocks_per_stretch) {
            docx::Element const& element = blocks[index];
            // An empty stretch takes the block even if it is styled anew, so each stretch holds at
            // least one block and the outer loop moves on.
            if (body && !stretch.empty() && body->styles_anew(index, element))
                break;
            assert(body || !element.as<docx::P>() || !element.as<docx::P>()->content_let_go());
            auto& section_body = framed.sections[section_index].body;
            stretch.push_back(Held { body ? &body->block(index, element) : &element, section_index, section_body.size() });
            // Framed in place below: the sections' bodies hold room for every block already.
            section_body.emplace_back();
            if (docx::ends_section(element) && section_index + 1 < framed.sections.size())
                ++section_index;
            ++index;
        }
        runs.clear();
        for (size_t k = 0; k < stretch.size(); ++k) {
            // A run stays inside one section and holds at most blocks_per_run blocks. If that
            // limit were 4, ten blocks of one section would give the runs 0 to 3, 4 to 7 and 8 to
            // 9; the second number of a pair is one past the end.
            if (k > 0 && k - runs.back().first < blocks_per_run && stretch[k].section == stretch[k - 1].section)
                runs.back().second = k + 1;
            else
                runs.emplace_back(k, k + 1);
        }
        // The only state known before the parallel pass. The first run begins with exactly this;
        // the others assume that no field is open and that no notes came before them in the
        // stretch.
        BodyEntry const first { m_in_field, m_footnote_count, m_endnote_count };
        states.assign(stretch.size(), ApartState {});
        for_each_index_in_parallel(runs.size(), threads, [&](size_t r, size_t thread) {
            // Framing changes the framer's counters, field state and geometry, so each thread
            // works on its own.
            Framer& own = framers.on(thread);
            BodyEntry entry = first;
            if (r > 0)
                entry.in_field = false;
            for (size_t k = runs[r].first; k < runs[r].second; ++k) {
                auto const& held = stretch[k];
                FramedBlock& block = framed.sections[held.section].body[held.position];
                states[k] = own.frame_apart_into(block, framed.sections[held.section], *held.element, entry);
                auto const notes = block.note_counts();
                // Within a run the state does pass on, so that only what came before the run is
                // assumed.
                entry.in_field = states[k].in_field_after;
                entry.footnotes += notes.footnotes;
                entry.endnotes += notes.endnotes;
            }
        });
        for (size_t k = 0; k < stretch.size(); ++k) {
            auto const& held = stretch[k];
            FramedSection& section = framed.sections[held.section];
            // A block stands if it numbers no notes and began with the field state that really
            // holds here. If run 0 ends inside an open field, the first block of run 1 was framed
            // as outside it and is framed again, and so on until the assumed and real states
            // agree. Blocks that number notes are framed again here regardless, which is how this
            // framer's counters advance in order.
            if (!states[k].numbers_notes && states[k].entry.in_field == m_in_field) {
                m_in_field = states[k].in_field_after;
                continue;
            }
            // Blocks that stand don't set the geometry, so it may still be an earlier section's.
            m_geometry = section.geometry;
            FramedBlock& block = section.body[held.position];
            // Clears what the parallel pass put in the slot, so the second framing starts from a
            // fresh block.
            block = FramedBlock();
            frame_element_into(block, section.body_area(), *held.element, relationships);
        }
    }
    // Leaves the geometry of the section reached last, as the in-order path does.
    m_geometry = framed.sections[section_index].geometry;
}

// All headers go before all footers, because the field state and note counters run on from one
// part to the next. The id is kept even when the part gives no list.
void Framer::frame_headers_and_footers(FramedSection& section, docx::ReferencesInForce const& references)
{
    for (auto kind : header_footer_kinds) {
        auto const slot = static_cast<size_t>(kind);
        section.header_ids[slot] = references.id(docx::HeaderFooterSide::Header, reference_type(kind));
        section.header(kind) = frame_part(section.header_ids[slot], docx::Kind::Hdr);
    }
    for (auto kind : header_footer_kinds) {
        auto const slot = static_cast<size_t>(kind);
        section.footer_ids[slot] = references.id(docx::HeaderFooterSide::Footer, reference_type(kind));
        section.footer(kind) = frame_part(section.footer_ids[slot], docx::Kind::Ftr);
    }
}

namespace {

// Counts the blocks at every level, not just the top one: a table with one row of two cells, each
// holding one paragraph, counts 1 + 1 + 2 + 2 = 6.
uint64_t count_blocks(std::vector<FramedBlock> const& blocks)
{
    uint64_t count = blocks.size();
    for (auto const& block : blocks) {
        if (auto const* children = block.child_blocks())
            count += count_blocks(*children);
    }
    return count;
}

}

// Frames a part once for each page geometry and field state it is met with, and hands out the
// shared list after that. An empty id, a missing part or one whose root is of another kind gives
// no list.
FramedPartBlocks Framer::frame_part(std::string const& relationship_id, docx::Kind root_kind)
{
    if (relationship_id.empty())
        return {};
    docx::Element const* part = m_document.header_footer(relationship_id);
    docx::PartRoot const* root = part && part->is(root_kind) ? docx::as_part_root(*part) : nullptr;
    if (!root)
        return {};
    for (auto const& framed : m_framed_parts) {
        // The field state belongs to the match because a part framed inside an open field can come
        // out differently. A reused list must also leave the state its framing left, or the next
        // part would begin wrongly.
        if (framed.relationship_id == relationship_id && framed.kind == root_kind && framed.geometry == m_geometry && framed.in_field_before == m_in_field) {
            m_in_field = framed.in_field_after;
            return framed.blocks;
        }
    }
    bool const in_field = m_in_field;
    // Taken before framing, to be compared afterwards: if any of the five moved, the part numbers
    // notes and must not be shared.
    auto const notes_before = std::array { m_footnote_count, m_footnote_number, m_endnote_count, m_endnote_number, m_note_marks };
    OffTheGrid const off(*this);
    FramedPartBlocks blocks = frame_elements(m_geometry.content, root->children, root->relationships);
    // A page geometry per section could frame a large part again for each: what the parts
    // take is bounded, as the package's records are.
    m_part_blocks += count_blocks(*blocks);
    if (m_part_blocks > max_part_blocks) {
        throw std::length_error("its headers and footers would take more than " + std::to_string(max_part_blocks)
            + " laid-out blocks (each part once for every page size and margins that show it)");
    }
    // The notes of a part are numbered where it shows: such a part is framed for each section.
    if (notes_before == std::array { m_footnote_count, m_footnote_number, m_endnote_count, m_endnote_number, m_note_marks })
        m_framed_parts.push_back(FramedPart { relationship_id, root_kind, m_geometry, in_field, m_in_field, blocks });
    return blocks;
}

docx::PartRoot const& Framer::notes_part(NoteKind kind) const
{
    if (kind == NoteKind::Footnote)
        return m_document.footnotes;
    return m_document.endnotes;
}

// Both the kind asked for and the element's type must match; otherwise there is no id, just as for
// an element that is no note at all.
std::optional<int64_t> Framer::note_id(NoteKind kind, docx::Element const& element)
{
    if (auto const* note = element.as<docx::Footnote>(); note && kind == NoteKind::Footnote)
        return note->id();
    if (auto const* note = element.as<docx::Endnote>(); note && kind == NoteKind::Endnote)
        return note->id();
    return std::nullopt;
}

bool Framer::is_separator(NoteKind kind, docx::Element const& element)
{
    if (auto const* note = element.as<docx::Footnote>(); note && kind == NoteKind::Footnote)
        return values::is_separator_note(*note);
    if (auto const* note = element.as<docx::Endnote>(); note && kind == NoteKind::Endnote)
        return values::is_separator_note(*note);
    return false;
}

// The first separator of the kind is used and later ones are ignored. Its width is that of the
// current geometry, so m_geometry has to be the section's before this is called.
std::optional<FramedNote> Framer::frame_separator(NoteKind kind)
{
    docx::PartRoot const& part = notes_part(kind);
    for (auto const& child : part.children) {
        if (!is_separator(kind, child))
            continue;
        FramedNote separator;
        // A separator shows as its line alone: its paragraph's mark is not shown with the
        // formatting marks.
        bool const show_marks = std::exchange(m_show_marks, false);
        OffTheGrid const off(*this);
        separator.blocks = frame_elements(m_geometry.content, values::children(child), part.relationships);
        m_show_marks = show_marks;
        separator.id = -1;
        separator.separator = true;
        return separator;
    }
    return std::nullopt;
}

FramedBlock Framer::frame_element(FramedRect rect, docx::Element const& element, docx::Relationships const& relationships)
{
    FramedBlock block;
    frame_element_into(block, rect, element, relationships);
    return block;
}

void Framer::frame_element_into(FramedBlock& block, FramedRect rect, docx::Element const& element, docx::Relationships const& relationships)
{
    // Content nested deeper than any real document is left out, so that no walk over the
    // blocks, here or in later stages, can exhaust the stack.
    if (m_block_depth >= max_block_depth) {
        block = FramedBlock::empty();
        return;
    }
    // The depth covers just this call, so it measures nesting: siblings are all framed at the same
    // depth.
    ++m_block_depth;
    frame_element_at_depth(block, rect, element, relationships);
    --m_block_depth;
}

// The order of the tests matters. Paragraphs are taken before the children are asked for, settings
// are turned away before the general case, and the group at the end takes whatever keeps children
// and has no form of its own.
void Framer::frame_element_at_depth(FramedBlock& block, FramedRect rect, docx::Element const& element, docx::Relationships const& relationships)
{
    if (auto const* paragraph = element.as<docx::P>()) {
        // Framed in place: a paragraph record is large.
        block.kind = FramedBlockKind::Paragraph;
        frame_paragraph_into(block.hold(FramedParagraph {}), *paragraph, relationships, rect.x0, rect.x1);
        return;
    }
    auto children = element.children();
    // An element without a child list becomes Empty, and so do settings records and graphic data
    // with nothing in it. They still take a block, which keeps block places in step with record
    // places.
    if (!children || holds_settings(element.kind()) || (element.is(docx::Kind::AGraphicData) && children->empty())) {
        block = FramedBlock::empty();
        return;
    }
    if (auto const* table = element.as<docx::Tbl>()) {
        block = frame_table(rect, *table, relationships);
        return;
    }
    if (auto const* anchor = element.as<docx::WpAnchor>()) {
        block = frame_anchor(rect, *anchor, *children, relationships);
        return;
    }
    if (element.is(docx::Kind::AGraphicData)) {
        block = frame_graphic_data(rect, *children, relationships);
        return;
    }
    block = frame_group(*children, rect, relationships);
}

// Gives exactly one block per element, so block i comes from element i. Code that reaches a block
// through its record's index depends on this, so nothing may be skipped here.
std::vector<FramedBlock> Framer::frame_elements(FramedRect rect, std::span<docx::Element const> elements, docx::Relationships const& relationships)
{
    std::vector<FramedBlock> blocks;
    blocks.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        // Records lie apart in memory: the next one is fetched while this one is framed.
        if (i + 1 < elements.size())
            __builtin_prefetch(elements[i + 1].record());
        frame_element_into(blocks.emplace_back(), rect, elements[i], relationships);
    }
    return blocks;
}

FramedBlock Framer::frame_group(std::span<docx::Element const> elements, FramedRect rect, docx::Relationships const& relationships)
{
    FramedBox box;
    box.children = frame_elements(rect, elements, relationships);
    box.x0 = rect.x0;
    box.x1 = rect.x1;
    return FramedBlock::box(FramedBlockKind::Group, std::move(box));
}

// The index is built at the first lookup and holds pointers into the part's children, so it is
// good only while those stay where they are. An unknown id gives null.
docx::Element const* Framer::find_note(NoteKind kind, int64_t id)
{
    auto& index = kind == NoteKind::Footnote ? m_footnotes : m_endnotes;
    if (!index) {
        index.emplace();
        for (auto const& child : notes_part(kind).children) {
            // The inner id is the note's own and hides the parameter. With two notes of the same
            // id, try_emplace keeps the first.
            if (auto id = note_id(kind, child))
                index->try_emplace(*id, &child);
        }
    }
    auto found = index->find(id);
    return found == index->end() ? nullptr : found->second;
}

docx::Element const* Framer::find_comment(int64_t id)
{
    // Built once, like the note indexes: comments without an id are left out, and the first of a
    // repeated id wins.
    if (!m_comments) {
        m_comments.emplace();
        for (auto const& child : m_document.comments.children) {
            if (auto const* comment = child.as<docx::Comment>(); comment && comment->id())
                m_comments->try_emplace(*comment->id(), &child);
        }
    }
    auto found = m_comments->find(id);
    return found == m_comments->end() ? nullptr : found->second;
}

// Takes out one block and frames nothing; an index past the end removes nothing.
void Framer::remove_block(BlockReference const& reference, Framed& framed)
{
    if (auto* blocks = framed.story_blocks(reference.story, reference.section_i)) {
        if (reference.index < blocks->size())
            blocks->erase(blocks->begin() + static_cast<std::ptrdiff_t>(reference.index));
        return;
    }
    if (reference.story.kind != StoryKind::Body)
        return;
    // A body index runs across all sections: with bodies of 5 and 3 blocks, index 6 passes the
    // first, becomes 1 and removes the second block of the second section.
    uint64_t index = reference.index;
    for (auto& section : framed.sections) {
        if (index < section.body.size()) {
            section.body.erase(section.body.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
        index -= section.body.size();
    }
}

// Sets the note counters to what they would be when framing reaches body_index, counting only the
// blocks since the last count where it can. Calls with rising indexes are therefore cheap, and a
// step back starts over.
void Framer::count_notes_before(Framed& framed, uint64_t body_index, bool body)
{
    // The body's blocks come in body order, each after those before it took their final form:
    // the count goes on from the last one, or from the stage's own count of an earlier framing.
    // Anything else counts afresh.
    if (body && (!m_notes_before || m_notes_before->framed != &framed) && framed.notes_before && framed.notes_before->body_index <= body_index)
        m_notes_before = NotesBefore { &framed, framed.notes_before->body_index, framed.notes_before->footnotes, framed.notes_before->endnotes };
    if (!m_notes_before || m_notes_before->framed != &framed || body_index < m_notes_before->body_index) {
        NotesBefore count { &framed, 0, 0, 0 };
        // A fresh count begins with the notes of headers and footers, which are numbered before
        // the body's. A list shown by several sections is counted for each of them.
        for (auto const& section : framed.sections) {
            for (auto kind : header_footer_kinds) {
                for (auto const* list : { &section.header(kind), &section.footer(kind) }) {
                    if (!*list)
                        continue;
                    for (auto const& block : **list) {
                        block.for_each_footnote([&](FramedNote const&) { ++count.footnotes; });
                        block.for_each_endnote([&](FramedNote const&) { ++count.endnotes; });
                    }
                    m_blocks_counted += (*list)->size();
                }
            }
        }
        m_notes_before = count;
    }
    NotesBefore& count = *m_notes_before;
    uint64_t start = 0;
    for (auto const& section : framed.sections) {
        uint64_t const end = start + section.body.size();
        // Only the part not yet counted is visited. With a count up to 10, a target of 25 and
        // bodies of 20 and 30 blocks, this adds blocks 10 to 19 of the first section, then 20 to
        // 24, which are 0 to 4 of the second.
        for (uint64_t i = std::max(start, count.body_index); i < std::min(end, body_index); ++i) {
            auto const notes = section.body[i - start].note_counts();
            count.footnotes += notes.footnotes;
            count.endnotes += notes.endnotes;
            ++m_blocks_counted;
        }
        start = end;
        if (start >= body_index)
            break;
    }
    // An index past the body's end is cut back to the blocks really counted, so that blocks
    // appended later are still taken in by the next call.
    count.body_index = std::min(body_index, start);
    m_footnote_count = m_footnote_number = count.footnotes;
    m_endnote_count = m_endnote_number = count.endnotes;
    // Stored with the framed document as well, so that a framer without a count of its own can go
    // on from here.
    if (body)
        framed.notes_before = Framed::NotesBefore { count.body_index, count.footnotes, count.endnotes };
}

// Frames one element and inserts it; nothing is removed. An old block at the same place has to be
// taken out with remove_block first, or it stays there one place later.
void Framer::reframe_block(BlockReference const& reference, Framed& framed, docx::Element const& element)
{
    Story const& story = reference.story;
    docx::Relationships const* relationships = &m_document.document.relationships;
    if (story.kind == StoryKind::Header || story.kind == StoryKind::Footer) {
        if (reference.section_i >= framed.sections.size())
            return;
        auto const& section = framed.sections[reference.section_i];
        bool const header = story.kind == StoryKind::Header;
        std::string id = story.part_id;
        // With a page given, the part is the one that page shows, found through the section's ids,
        // and not necessarily the story's own part_id.
        if (story.page > 0) {
            auto const side = header ? docx::HeaderFooterSide::Header : docx::HeaderFooterSide::Footer;
            auto kind = header_footer_kind_for_page(section, side, story.page, story.section_page, framed.even_and_odd_headers);
            id = (header ? section.header_ids : section.footer_ids)[static_cast<size_t>(kind)];
        }
        docx::Element const* part = id.empty() ? nullptr : m_document.header_footer(id);
        // A part that is missing or of the other kind ends the call with the framed document
        // unchanged. The relationships must be the part's own, since ids are looked up per part.
        if (!part || !part->is(header ? docx::Kind::Hdr : docx::Kind::Ftr))
            return;
        relationships = &docx::as_part_root(*part)->relationships;
    }

    // Another story's blocks may hold notes that the body's count took in.
    if (story.kind != StoryKind::Body)
        m_notes_before.reset();
    // Other stories count up to body index 0, which takes in just the headers and footers. Their
    // count is dropped again afterwards, because the new block may change it.
    count_notes_before(framed, story.kind == StoryKind::Body ? reference.index : 0, story.kind == StoryKind::Body);
    if (story.kind != StoryKind::Body)
        m_notes_before.reset();
    if (story.kind == StoryKind::Footnote || story.kind == StoryKind::Endnote) {
        // The note's number is that of its reference: its place among the notes met.
        uint64_t place = 0;
        uint64_t seen = 0;
        for_each_framed_block(framed, [&](FramedBlock const& block) {
            auto visit = [&](FramedNote const& note) {
                ++seen;
                if (place == 0 && note.id == story.id)
                    place = seen;
            };
            if (story.kind == StoryKind::Footnote)
                block.for_each_footnote(visit);
            else
                block.for_each_endnote(visit);
        });
        (story.kind == StoryKind::Footnote ? m_footnote_number : m_endnote_number) = place;
    }
    if (reference.section_i < framed.sections.size())
        m_geometry = framed.sections[reference.section_i].geometry;

    if (story.kind != StoryKind::Body) {
        auto* blocks = framed.story_blocks(story, reference.section_i);
        if (!blocks)
            return;
        OffTheGrid const off(*this);
        FramedRect rect = m_geometry.content;
        if (story.kind == StoryKind::Comment) {
            // Comment content stands inside the edges of the paragraph that refers to it.
            for_each_framed_block(framed, [&](FramedBlock const& block) {
                block.for_each_comment([&](FramedComment const& comment) {
                    // The comment is recognised by the address of its block list, not by its id.
                    // Its content is set in by 4 on each side, so edges of 300 and 500 give 304
                    // and 496.
                    if (&comment.blocks == blocks) {
                        rect.x0 = comment.x0 + 4;
                        rect.x1 = comment.x1 - 4;
                    }
                });
            });
        }
        auto block = frame_element(rect, element, *relationships);
        // An index past the end is cut back, which appends the block.
        auto at = std::min<uint64_t>(reference.index, blocks->size());
        blocks->insert(blocks->begin() + static_cast<std::ptrdiff_t>(at), std::move(block));
        return;
    }

    uint64_t index = reference.index;
    // Sections after section_i are not searched, which settles an index that falls on a boundary.
    // With bodies of 5 and 3 blocks, index 5 becomes the first block of the second section if
    // section_i is 1, but is appended to the first if section_i is 0.
    for (uint64_t i = 0; i < framed.sections.size() && i <= reference.section_i; ++i) {
        auto& section = framed.sections[i];
        if (index < section.body.size()) {
            m_geometry = section.geometry;
            // The neighbours are read before the insertion moves them: the block now at this place
            // and the one before it.
            learn_format(section.body[index]);
            if (index > 0)
                learn_format(section.body[index - 1]);
            auto block = frame_element(section.body_area(), element, *relationships);
            section.body.insert(section.body.begin() + static_cast<std::ptrdiff_t>(index), std::move(block));
            return;
        }
        index -= section.body.size();
    }
    if (reference.section_i >= framed.sections.size())
        return;
    auto& section = framed.sections[reference.section_i];
    if (!section.body.empty())
        learn_format(section.body.back());
    // Reached when the index is past the last block searched. The geometry for this case was set
    // from section_i further up.
    section.body.push_back(frame_element(section.body_area(), element, *relationships));
}

// The counters come from the blocks before the index, but the field state is simply the framer's
// present one, so it is right only if the block before was the last one framed or placed.
Framer::BodyEntry Framer::entry_at(Framed& framed, uint64_t index)
{
    count_notes_before(framed, index, true);
    return BodyEntry { m_in_field, m_footnote_count, m_endnote_count };
}

// Reads the framed document without changing it and returns the block with the state it was framed
// from, for place_apart to check later. If the section does not exist nothing is framed, and
// place_apart refuses the result as long as the sections stay as they are.
Framer::FramedApart Framer::frame_apart(Framed const& framed, uint64_t section_i, docx::Element const& element, BodyEntry entry)
{
    FramedApart apart;
    apart.entry = entry;
    apart.section_i = section_i;
    if (section_i >= framed.sections.size())
        return apart;
    ApartState const state = frame_apart_into(apart.block, framed.sections[section_i], element, entry);
    apart.numbers_notes = state.numbers_notes;
    apart.in_field_after = state.in_field_after;
    return apart;
}

// Overwrites this framer's field state, counters and geometry with the given entry, so the result
// depends on the entry and not on what the framer did before.
Framer::ApartState Framer::frame_apart_into(FramedBlock& block, FramedSection const& section, docx::Element const& element, BodyEntry entry)
{
    ApartState state;
    state.entry = entry;
    m_in_field = entry.in_field;
    m_footnote_count = m_footnote_number = entry.footnotes;
    m_endnote_count = m_endnote_number = entry.endnotes;
    m_geometry = section.geometry;
    auto const counters = std::array { m_footnote_count, m_footnote_number, m_endnote_count, m_endnote_number, m_note_marks };
    frame_element_into(block, section.body_area(), element, m_document.document.relationships);
    auto const notes = block.note_counts();
    // Counters are compared as well as notes, because a block can move a counter, such as the note
    // marks, without holding a note itself.
    state.numbers_notes = notes.footnotes > 0 || notes.endnotes > 0 || counters != std::array { m_footnote_count, m_footnote_number, m_endnote_count, m_endnote_number, m_note_marks };
    state.in_field_after = m_in_field;
    return state;
}

// Puts a block framed in advance into the body if its assumed state proves right. On false,
// neither the body's blocks nor the block in apart has moved, so the caller can still frame the
// element in the ordinary way.
bool Framer::place_apart(BlockReference const& reference, Framed& framed, FramedApart& apart)
{
    if (reference.story.kind != StoryKind::Body)
        return false;
    BodyEntry const entry = entry_at(framed, reference.index);
    // The field state must match for every block; note counts matter only to a block that numbers
    // notes, so others are accepted after notes were added or removed before them.
    if (entry.in_field != apart.entry.in_field || (apart.numbers_notes && entry != apart.entry))
        return false;
    // The section the block goes into, as `reframe_block` finds it.
    uint64_t index = reference.index;
    for (uint64_t i = 0; i < framed.sections.size() && i <= reference.section_i; ++i) {
        auto& section = framed.sections[i];
        if (index < section.body.size()) {
            // The block was framed to the edges of another section's text area, so it can't be
            // used here.
            if (i != apart.section_i)
                return false;
            section.body.insert(section.body.begin() + static_cast<std::ptrdiff_t>(index), std::move(apart.block));
            // Only the field state is carried on. The note counters are not advanced: the next
            // count reads the placed block's notes from the body.
            m_in_field = apart.in_field_after;
            return true;
        }
        index -= section.body.size();
    }
    if (reference.section_i >= framed.sections.size() || reference.section_i != apart.section_i)
        return false;
    framed.sections[reference.section_i].body.push_back(std::move(apart.block));
    m_in_field = apart.in_field_after;
    return true;
}

// Replaces one paragraph inside a table without framing the rest of the table. The path gives a
// child index per level, so { 2, 0, 1 } is child 2 of the table, child 0 of that row and child 1
// of that cell. Every refusal comes before the first change to the framed document, so on false
// the old blocks are still whole.
bool Framer::reframe_within(BlockReference const& reference, Framed& framed, docx::Element const& block, std::span<uint64_t const> within)
{
    if (reference.story.kind != StoryKind::Body || within.empty())
        return false;
    auto const position = body_position(framed.sections, reference.index);
    if (!position)
        return false;
    FramedBlock* target = &framed.sections[position->section].body[position->offset];
    SectionGeometry const* geometry = &framed.sections[position->section].geometry;

    // Down through table, row and cell records and their framed boxes, which frame one block
    // per child; the cell gives the paragraph's edges.
    docx::Element const* element = &block;
    FramedBox const* cell = nullptr;
    FramedBlock* cell_block = nullptr;
    uint32_t tables = 0;
    for (auto child : within) {
        FramedBlockKind expected = FramedBlockKind::Empty;
        if (element->is(docx::Kind::Tbl)) {
            expected = FramedBlockKind::Table;
            ++tables;
        } else if (element->is(docx::Kind::Tr)) {
            expected = FramedBlockKind::Row;
        } else if (element->is(docx::Kind::Tc)) {
            expected = FramedBlockKind::Cell;
        }
        auto children = element->children();
        auto* blocks = target->child_blocks();
        // Records and blocks are walked side by side by index, which holds only while both have
        // the same kind and number of children. Anything else on the path, such as a group, gives
        // up here.
        if (expected == FramedBlockKind::Empty || target->kind != expected || !children || !blocks || children->size() != blocks->size() || child >= children->size())
            return false;
        if (expected == FramedBlockKind::Cell) {
            // Overwritten at each cell passed, so with nested tables the innermost one gives the
            // edges.
            cell = target->as_box();
            cell_block = target;
        }
        else if (!(*children)[child].is(expected == FramedBlockKind::Table ? docx::Kind::Tr : docx::Kind::Tc))
            return false;
        element = &(*children)[child];
        target = &(*blocks)[child];
    }
    // A paragraph with notes or comments is refused both before and after framing, since changing
    // it could shift the numbers of notes after it or leave anchors out of step.
    auto const* old = target->as_paragraph();
    if (!cell || !element->is(docx::Kind::P) || !old || holds_notes_or_comments(*target))
        return false;

    // As the whole framing pass meets it: three levels of nesting per table, the field state
    // the paragraph began with before.
    m_geometry = *geometry;
    // A paragraph in a table within a table starts at depth 6, so content nested in it is cut off
    // at the same level as in a whole framing.
    m_block_depth = 3 * tables;
    m_in_field = old->field_open_before;
    learn_format(*target);
    uint64_t const marks = m_note_marks;
    // Only the left and right edges are real; a cell from 100 to 300 with margins of 5 gives 105
    // to 295. The infinite top and bottom stand for a height that isn't known here.
    FramedRect const content { cell->x0 + cell->margin_left, std::numeric_limits<float>::infinity(), cell->x1 - cell->margin_right, -std::numeric_limits<float>::infinity() };
    FramedBlock paragraph;
    frame_element_into(paragraph, content, *element, m_document.document.relationships);
    m_block_depth = 0;
    auto const* framed_paragraph = paragraph.as_paragraph();
    // The new paragraph is accepted only if it leaves the field state as the old one did and adds
    // no note marks; otherwise the content after it would have to be framed again too.
    if (!framed_paragraph || framed_paragraph->field_open_after != old->field_open_after || m_note_marks != marks || holds_notes_or_comments(paragraph))
        return false;
    *target = std::move(paragraph);
    // Runs after the swap, because it works on the cell's finished list. The paragraph was
    // replaced in place, so cell_block still points at the same cell.
    if (auto* blocks = cell_block->child_blocks())
        settle_cell_end(*blocks);
    return true;
}

}
