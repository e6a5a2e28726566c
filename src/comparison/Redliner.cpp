/*
 * Builds the redline on a copy of the modified document, one story at a time. mark_story reads
 * both sides as text and compares them; StoryRedline turns the opcodes into edits per paragraph
 * and then changes the copy, patching inserted text and putting copies of the original's content
 * in where it was deleted. Offsets and paths come from the text collected before the first change,
 * so edits run from the end back. redline_package shares one ReferenceImport among all stories, so
 * what one story took over is reused by the next.
 */
#include "comparison/Redliner.h"

#include "comparison/DeletedContent.h"
#include "comparison/RedlineMarks.h"
#include "comparison/StoryText.h"
#include "cursor/ops/Hyperlinks.h"
#include "cursor/ops/Sections.h"
#include "docx/core/PartReader.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/section/SectPr.h"
#include "docx/parts/Builders.h"
#include "docx/parts/NewDocument.h"
#include "docx/parts/Sections.h"
#include "translations/CurrentLocale.h"
#include "translations/Translate.h"

#include <algorithm>
#include <set>

namespace quarvel::comparison {

namespace {

using cursor::Cursor;
using cursor::Story;

constexpr docx::ST_HdrFtr reference_types[] = { docx::ST_HdrFtr::Default, docx::ST_HdrFtr::Even, docx::ST_HdrFtr::First };

// The section and kind under which the modified document references a header or footer.
struct Reference {
    size_t section;
    docx::ST_HdrFtr type;
};

// Looks only at references that a section has of its own. The first match wins, so a part that
// several sections share is found under the earliest one, and a part used there as both default
// and first counts as default.
std::optional<Reference> find_reference(std::span<docx::SectPr const* const> sections, docx::HeaderFooterSide side, std::string_view id)
{
    for (size_t n = 0; n < sections.size(); ++n) {
        for (auto type : reference_types) {
            auto own = side == docx::HeaderFooterSide::Header ? sections[n]->header_id(type) : sections[n]->footer_id(type);
            if (own && *own == id)
                return Reference { n, type };
        }
    }
    return std::nullopt;
}

}

std::string_view tagline_address()
{
    return QUARVEL_WEBSITE;
}

StoryCounterparts StoryCounterparts::of(docx::Docx const& original, docx::Docx const& modified)
{
    // The sections are held as pointers, so the modified document must stay alive and unchanged
    // while the result is in use.
    return StoryCounterparts { docx::document_sections(modified), docx::references_in_force(original) };
}

std::vector<Story> compared_stories(docx::Docx const& modified, StoryCounterparts const& counterparts)
{
    std::vector<Story> stories { Story::body() };
    // Sections may share a part, so a story goes in only when first met. The body needs no entry
    // here, since nothing below adds it again.
    std::set<Story> seen;
    auto add = [&](Story story) {
        if (seen.insert(story).second)
            stories.push_back(std::move(story));
    };
    for (auto const* section : counterparts.modified_sections) {
        for (auto type : reference_types) {
            if (auto id = section->header_id(type))
                add(Story::header(cursor::HeaderFooterRef::from_id(std::string(*id))));
        }
        for (auto type : reference_types) {
            if (auto id = section->footer_id(type))
                add(Story::footer(cursor::HeaderFooterRef::from_id(std::string(*id))));
        }
    }
    for (auto const& element : modified.footnotes.children) {
        if (auto const* note = element.as<docx::Footnote>()) {
            if (auto id = note->id())
                add(Story::footnote(*id));
        }
    }
    return stories;
}

std::optional<Story> original_story(Story const& modified_story, StoryCounterparts const& counterparts)
{
    // Body and notes pair with the story of the same kind and id, and a header or footer not
    // referenced by id passes through too; only relationship ids need translating.
    if (!modified_story.is_header_or_footer() || modified_story.header_footer.by != cursor::HeaderFooterRef::By::Id)
        return modified_story;
    auto side = modified_story.kind == cursor::StoryKind::Header ? docx::HeaderFooterSide::Header : docx::HeaderFooterSide::Footer;
    auto reference = find_reference(counterparts.modified_sections, side, modified_story.header_footer.id);
    if (!reference)
        return std::nullopt;
    auto const& in_force = counterparts.original_references;
    if (in_force.empty())
        return std::nullopt;
    // When the original has fewer sections, its last one is used: a header from modified section
    // index 4 is looked up at index 1 of an original with two sections. An empty id means nothing
    // is in force there.
    std::string const& id = in_force[std::min(reference->section, in_force.size() - 1)].id(side, reference->type);
    if (id.empty())
        return std::nullopt;
    Story found = modified_story;
    found.header_footer = cursor::HeaderFooterRef::from_id(id);
    return found;
}

namespace {

struct Splice {
    // Where in the modified paragraph, and the original's characters put back there.
    uint64_t offset;
    // Offsets into the original story's whole text, not into one paragraph, with `to` just past
    // the last character.
    uint64_t from;
    uint64_t to;
};

// What a redline changes in one paragraph of the modified story.
struct ParagraphEdit {
    // Index into the modified story's paragraphs as collected before any change.
    uint32_t paragraph;
    std::vector<CharacterRange> inserted;
    bool mark_inserted { false };
    std::vector<Splice> splices;
};

// Puts deleted pieces together into paragraphs and blocks: text joins the paragraph being put
// together, a mark closes it with the original's paragraph properties, and a paragraph or table
// that arrives between paragraphs stands whole.
class Assembly {
public:
    explicit Assembly(DeletedContent& deleted, ComparedText const& text)
        : m_deleted(deleted)
        , m_text(text)
    {
    }

    // Content without characters does not count as text, so a whole block may still go in after
    // it; the content itself waits for the next paragraph that closes.
    void add_content(docx::ElementList content)
    {
        m_has_text = m_has_text || m_text.length(content) > 0;
        for (auto& element : content)
            m_current.push_back(std::move(element));
    }

    void add(DeletedPiece const& piece)
    {
        bool const stands_whole = piece.kind == DeletedPiece::Kind::Paragraph || piece.kind == DeletedPiece::Kind::Table;
        // A whole block goes in only while no text is waiting, as it would otherwise land ahead of
        // text that comes before it. With text waiting it is broken into parts below, so that the
        // text joins up.
        if (stands_whole && !m_has_text) {
            m_blocks.push_back(piece.kind == DeletedPiece::Kind::Table ? m_deleted.block(piece.index) : m_deleted.paragraph(piece.index));
            return;
        }
        // Rows always come this way, as a row cannot stand outside a table. Each part goes through
        // add again and may then stand whole.
        if (piece.kind != DeletedPiece::Kind::Text) {
            for (auto const& part : m_deleted.paragraphs_of(piece))
                add(part);
            return;
        }
        add_content(m_deleted.text(piece));
        if (piece.with_mark) {
            // The closed paragraph takes the original's properties even if its text began in the
            // modified paragraph. With modified text AB and x, a mark and y put back after A, Ax
            // closes here and yB is left for the host.
            docx::P paragraph = m_deleted.mark_of(piece.index);
            paragraph.children = std::move(m_current);
            // A moved-from list has no promised content, so a new one is set before the next
            // paragraph starts.
            m_current = docx::ElementList();
            m_has_text = false;
            m_blocks.push_back(docx::Element::make<docx::P>(std::move(paragraph)));
        }
    }

    // The blocks put together, and what is left for the paragraph that follows them.
    std::vector<docx::Element>& blocks() { return m_blocks; }
    docx::ElementList take_rest() { return std::move(m_current); }

private:
    DeletedContent& m_deleted;
    ComparedText const& m_text;
    std::vector<docx::Element> m_blocks;
    docx::ElementList m_current;
    bool m_has_text { false };
};

// The rows at the start of a list of pieces when they all come from one table.
size_t leading_rows(std::span<DeletedPiece const> pieces, DeletedContent const& deleted)
{
    // Two rows of one table followed by a row of another give 2. A row's table is known by the
    // row's path without its last step.
    size_t count = 0;
    while (count < pieces.size() && pieces[count].kind == DeletedPiece::Kind::Row) {
        auto table = deleted.block_info(pieces[count].index).path;
        table.pop();
        auto first = deleted.block_info(pieces[0].index).path;
        first.pop();
        if (table != first)
            break;
        ++count;
    }
    return count;
}

// Puts the blocks in at one place in their own order: two blocks at 3 end up at 3 and 4. Later
// elements shift, so pointers into the list do not hold afterwards.
void insert_blocks(docx::ElementList& list, size_t at, std::vector<docx::Element>& blocks)
{
    for (auto& block : blocks)
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at++), std::move(block));
    blocks.clear();
}

// Serves one call of mark: edits are gathered without touching the story and then applied, after
// which the collected paths no longer fit it.
class StoryRedline {
public:
    StoryRedline(docx::ElementList& story, StoryText const& original, StoryText const& modified, DeletedContent& deleted, BlacklineMode blackline)
        : m_story(story)
        , m_original(original)
        , m_modified(modified)
        , m_deleted(deleted)
        , m_blackline(blackline)
    {
    }

    void mark(std::span<Opcode const> opcodes)
    {
        std::optional<Splice> at_end;
        for (Opcode const& opcode : opcodes) {
            if (opcode.tag == OpcodeTag::Equal)
                continue;
            uint64_t const start = m_modified.token_start(opcode.j1);
            uint64_t const end = m_modified.token_start(opcode.j2);
            if (opcode.i1 < opcode.i2) {
                Splice splice { 0, m_original.token_start(opcode.i1), m_original.token_start(opcode.i2) };
                // A deletion after the last character has no paragraph to stand before, so it is
                // kept apart. This also covers a modified story without paragraphs.
                if (start >= m_modified.size) {
                    at_end = splice;
                } else {
                    uint32_t p = m_modified.paragraph_of(start);
                    splice.offset = start - m_modified.paragraphs[p].first_char;
                    edit_of(p).splices.push_back(splice);
                }
            }
            // Splits an inserted range at paragraph marks, each one character long. With a
            // paragraph from 10 to its mark at 15, the range 12 to 18 gives characters 2 to 5 and
            // an inserted mark, then goes on at 16, where the next paragraph gets 0 to 2.
            for (uint64_t at = start; at < end;) {
                uint32_t p = m_modified.paragraph_of(at);
                auto const& paragraph = m_modified.paragraphs[p];
                CharacterRange range { at - paragraph.first_char, std::min(end, paragraph.mark()) - paragraph.first_char };
                if (range.from < range.to)
                    edit_of(p).inserted.push_back(range);
                if (end > paragraph.mark())
                    edit_of(p).mark_inserted = true;
                at = paragraph.mark() + 1;
            }
        }
        // From the end back, so that what is put in leaves the paths before it as they were.
        if (at_end)
            put_back_at_end(*at_end);
        for (auto it = m_edits.rbegin(); it != m_edits.rend(); ++it)
            apply(*it);
    }

private:
    // Compares with the last edit only, so calls must come in rising paragraph order, as the
    // opcodes give them.
    ParagraphEdit& edit_of(uint32_t paragraph)
    {
        if (m_edits.empty() || m_edits.back().paragraph != paragraph)
            m_edits.push_back(ParagraphEdit { paragraph, {}, false, {} });
        return m_edits.back();
    }

    // Deleted content after the story's last paragraph: whole paragraphs and tables at the end
    // of the story's list, rows at the end of a table that ends it.
    void put_back_at_end(Splice const& splice)
    {
        // A story without paragraphs against empty paragraphs: nothing to show.
        if (m_modified.paragraphs.empty() && m_original.text.find_first_not_of('\n') == std::string::npos)
            return;
        auto pieces = m_deleted.pieces(splice.from, splice.to);
        size_t rows = m_story.empty() || !m_story.back().is(docx::Kind::Tbl) ? 0 : leading_rows(pieces, m_deleted);
        for (size_t k = 0; k < rows; ++k)
            m_story.back().children_mut()->push_back(m_deleted.block(pieces[k].index));
        Assembly assembly(m_deleted, m_modified.compared);
        for (size_t k = rows; k < pieces.size(); ++k)
            assembly.add(pieces[k]);
        // Deleted text left without its own paragraph mark has no following paragraph to join
        // here, so it gets a new one without properties.
        auto rest = assembly.take_rest();
        if (!rest.empty()) {
            docx::P last;
            last.children = std::move(rest);
            assembly.blocks().push_back(docx::Element::make<docx::P>(std::move(last)));
        }
        insert_blocks(m_story, m_story.size(), assembly.blocks());
    }

    // Marks come first, while offsets still count only modified text and no deleted content is
    // there to catch the inserted marks. Then the paragraph is cut, put together anew with the
    // deleted pieces, and the blocks that arise go in before it.
    void apply(ParagraphEdit const& edit)
    {
        auto const& path = m_modified.paragraphs[edit.paragraph].path;
        auto* element = cursor::element_at_path(m_story, path);
        auto* host = element ? element->as<docx::P>() : nullptr;
        if (!host)
            return;
        ComparedText const& text = m_modified.compared;
        if (!edit.inserted.empty())
            patch_ranges(host->children, edit.inserted, inserted_marks(m_blackline), text);
        if (edit.mark_inserted)
            inserted_marks(m_blackline).apply_to(mark_properties(*host));
        if (edit.splices.empty())
            return;

        // The list holding the paragraph and its place there.
        cursor::ElementPath parent = path;
        size_t const index = path.last();
        docx::ElementList* list = &m_story;
        if (parent.pop()) {
            auto* holder = cursor::element_at_path(m_story, parent);
            list = holder ? holder->children_mut() : nullptr;
        }
        if (!list)
            return;

        std::vector<uint64_t> offsets;
        for (auto const& splice : edit.splices)
            offsets.push_back(splice.offset);
        // Slice 0 lies before the first splice and slice k + 1 follows splice k. The children are
        // moved out, so the host stays empty until it takes the rest below.
        auto slices = cut_list(std::move(host->children), offsets, text);
        Assembly assembly(m_deleted, text);
        assembly.add_content(std::move(slices[0]));
        std::vector<docx::Element> rows;
        std::optional<cursor::ElementPath> rows_before;
        for (size_t k = 0; k < edit.splices.size(); ++k) {
            auto pieces = m_deleted.pieces(edit.splices[k].from, edit.splices[k].to);
            size_t placed = 0;
            // Only at the very start of the paragraph can deleted rows go into a table; further
            // in, modified text stands before them.
            if (k == 0 && edit.splices[k].offset == 0)
                placed = place_rows(pieces, edit.paragraph, *list, index, rows, rows_before);
            for (size_t n = placed; n < pieces.size(); ++n)
                assembly.add(pieces[n]);
            assembly.add_content(std::move(slices[k + 1]));
        }
        // The host keeps its own properties and mark and gets what follows the last closed
        // paragraph. This must come before blocks go into the list, which would shift the host
        // away from this pointer.
        host->children = assembly.take_rest();
        // Rows go to the end of the table before the paragraph (which the blocks put before
        // the paragraph would move), or before the row the paragraph starts.
        if (!rows.empty() && !rows_before)
            insert_blocks(*(*list)[index - 1].children_mut(), (*list)[index - 1].children_mut()->size(), rows);
        // For a paragraph that starts a row, these blocks stay inside its cell, so the row's path
        // used next still holds.
        insert_blocks(*list, index, assembly.blocks());
        if (rows_before) {
            size_t const at = rows_before->last();
            rows_before->pop();
            if (auto* table = cursor::element_at_path(m_story, *rows_before))
                insert_blocks(*table->children_mut(), at, rows);
        }
    }

    // Rows put back where the paragraph starts a row of a table (before that row), or follows
    // a table (at its end); the count of leading pieces so placed.
    size_t place_rows(std::span<DeletedPiece const> pieces, uint32_t paragraph, docx::ElementList const& list, size_t index, std::vector<docx::Element>& rows, std::optional<cursor::ElementPath>& before)
    {
        size_t const count = leading_rows(pieces, m_deleted);
        if (count == 0)
            return 0;
        // With a table directly before, leading rows go to its end and the pieces after them are
        // left to the assembly.
        bool const after_table = index > 0 && list[index - 1].is(docx::Kind::Tbl);
        // Otherwise rows fit only if nothing but rows was deleted, and only before a row that
        // begins with this paragraph. Returning 0 hands all the pieces to the assembly.
        if (!after_table) {
            if (count != pieces.size())
                return 0;
            auto const& blocks = m_modified.blocks;
            auto found = std::find_if(blocks.begin(), blocks.end(), [&](StoryBlock const& block) { return block.is_row && block.first_paragraph == paragraph; });
            if (found == blocks.end())
                return 0;
            before = found->path;
        }
        for (size_t k = 0; k < count; ++k)
            rows.push_back(m_deleted.block(pieces[k].index));
        return count;
    }

    docx::ElementList& m_story;
    StoryText const& m_original;
    StoryText const& m_modified;
    DeletedContent& m_deleted;
    BlacklineMode m_blackline;
    // In rising paragraph order, one entry for each changed paragraph.
    std::vector<ParagraphEdit> m_edits;
};

void mark_story(Story const& modified_story, std::optional<Story> const& counterpart, docx::Docx const& original, docx::Docx& redline, ReferenceImport& import)
{
    auto* story = cursor::story_root(Cursor::start_of(modified_story), redline);
    if (!story)
        return;
    // Without a counterpart the story is compared with an empty text, so all its text shows as
    // inserted.
    docx::ElementList const* original_story = counterpart ? cursor::story_elements(Cursor::start_of(*counterpart), original) : nullptr;
    StoryText const before = original_story ? StoryText::collect(*original_story) : StoryText {};
    StoryText const after = StoryText::collect(*story);
    auto const opcodes = redline_opcodes(before, after);
    if (std::all_of(opcodes.begin(), opcodes.end(), [](Opcode const& opcode) { return opcode.tag == OpcodeTag::Equal; }))
        return;
    SourcePart from = counterpart ? SourcePart::of(original, *counterpart) : SourcePart {};
    DeletedContent deleted(before, original_story, import, std::move(from), TargetPart::of(redline, modified_story));
    StoryRedline(*story, before, after, deleted, import.blackline()).mark(opcodes);
}

// A header or footer that a section of the original has of its own and the same section of
// the modified document has none of (of its own or in force): put back as a new part of the
// redline's section, its whole content deleted.
void put_back_removed_headers(docx::Docx const& original, docx::Docx& redline, ReferenceImport& import)
{
    auto const original_sections = docx::document_sections(original);
    // Taken once, before any header is added. If both sections of the original have their own
    // default header and the modified document has none, both are put back; a fresh look would
    // find section 0's new header in force in section 1 and skip the second.
    auto const in_force = docx::references_in_force(redline);
    size_t const sections = std::min(original_sections.size(), in_force.size());
    for (size_t n = 0; n < sections; ++n) {
        for (auto side : { docx::HeaderFooterSide::Header, docx::HeaderFooterSide::Footer }) {
            bool const header = side == docx::HeaderFooterSide::Header;
            for (auto type : reference_types) {
                auto own = header ? original_sections[n]->header_id(type) : original_sections[n]->footer_id(type);
                auto const* removed = own && in_force[n].id(side, type).empty() ? original.header_footer(*own) : nullptr;
                if (!removed || docx::as_part_root(*removed)->children.empty())
                    continue;
                cursor::create_header_footer_part(redline, header ? cursor::HeaderFooterKind::Header : cursor::HeaderFooterKind::Footer, type, n);
                // Creating the part gave the section a new reference, so the section is looked up
                // again to learn its id.
                auto const& section = docx::section_properties_at(redline, n);
                auto added = header ? section.header_id(type) : section.footer_id(type);
                auto* part = added ? redline.header_footer(*added) : nullptr;
                if (!part)
                    continue;
                auto const story = header ? Story::header(cursor::HeaderFooterRef::from_id(std::string(*added))) : Story::footer(cursor::HeaderFooterRef::from_id(std::string(*added)));
                auto const source = header ? Story::header(cursor::HeaderFooterRef::from_id(std::string(*own))) : Story::footer(cursor::HeaderFooterRef::from_id(std::string(*own)));
                docx::ElementList content = docx::as_part_root(*removed)->children.clone();
                // The content is marked and its references are taken over while it is still a
                // separate copy; the original part stays as it is.
                mark_deleted(content, import.blackline());
                import.take_over(content, SourcePart::of(original, source), TargetPart::of(redline, story));
                docx::as_part_root(*part)->children = std::move(content);
            }
        }
    }
}

}

void mark_differences(Story const& modified_story, docx::Docx const& original, docx::Docx const& modified, docx::Docx& redline, BlacklineMode blackline)
{
    // This import lasts for one call, so unlike in redline_package, what it took over is not
    // remembered for the next story.
    ReferenceImport import(original, redline, blackline);
    mark_story(modified_story, original_story(modified_story, StoryCounterparts::of(original, modified)), original, redline, import);
}

void append_tagline(docx::Docx& document)
{
    auto& relationships = document.document.relationships;
    auto link = docx::Relationship::external_hyperlink(tagline_relationship_id, tagline_address());
    auto const* existing = relationships.find(tagline_relationship_id);
    // A matching id is not enough: type, target and external mode must agree too, or the id
    // belongs to some other link.
    bool const reused = existing && existing->type == link.type && existing->target == link.target && existing->is_external();
    if (!reused) {
        // The id must be settled here, before it is written into the hyperlink element below.
        if (existing)
            link.id = relationships.next_id();
        relationships.relationships.push_back(link);
    }

    auto const text = translations::translate(*translations::current_locale(), "tools.redliner.tagline").value_or("powered with Quarvel");
    docx::R run;
    run.add_text(std::string(text) + " ");
    docx::set_run_color(run, "c8c8c8");
    docx::set_underline(run.ensure_rpr(), "single");

    docx::Element hyperlink = docx::parse_fixed_element("<w:hyperlink r:id=\"" + link.id + "\"/>");
    docx::add_hyperlink_run(hyperlink, std::move(run));
    cursor::ensure_hyperlink_style(document);

    docx::P paragraph;
    docx::set_justification(paragraph.ensure_ppr(), "right");
    paragraph.children.push_back(std::move(hyperlink));
    docx::add_paragraph(document, std::move(paragraph));
}

docx::Docx redline_package(docx::Docx const& original, docx::Docx const& modified, BlacklineMode blackline)
{
    docx::Docx redline = modified.clone();
    auto const counterparts = StoryCounterparts::of(original, modified);
    ReferenceImport import(original, redline, blackline);
    // The list comes from the modified document, not the copy, so footnotes that the import adds
    // to the redline are not compared in their turn.
    for (Story const& story : compared_stories(modified, counterparts))
        mark_story(story, original_story(story, counterparts), original, redline, import);
    put_back_removed_headers(original, redline, import);
    // Comes last because mark_story would read a tagline already in the copy as inserted text.
    append_tagline(redline);
    return redline;
}

}
