/*
 * Finds the page-number fields of a document, works out their texts from the laid-out pages and
 * puts those texts back into the model. `collect` walks the stories and records a path of child
 * indices for each field it recognises; `results` turns the field list and the pages into texts at
 * the same indices; `write` follows the paths again and stores them. Paths are positions, not
 * pointers: they hold for another copy of the same structure, but go stale once elements are
 * inserted or removed ahead of a field. Marking, reading and writing share one lookup, so they
 * agree on which w:t holds a result.
 */
#include "rendering/PageFields.h"

#include "docx/core/ElementList.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/fields/FldChar.h"
#include "docx/elements/fields/FldSimple.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/run/T.h"
#include "docx/parts/Docx.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/Sections.h"
#include "rendering/text/BreakClass.h"
#include "stdx/Utf8.h"
#include "xml/Escape.h"

#include <algorithm>

namespace quarvel::rendering {

namespace {

using docx::Element;

// The text without leading and trailing Unicode white space.
std::string_view trimmed(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        auto decoded = stdx::decode_utf8(text, start);
        if (!decoded || !is_unicode_whitespace(decoded->code_point))
            break;
        start += decoded->length;
    }
    // `end` is kept just past the last character that is not white space, so one forward pass is
    // enough. For " PAGE  " start is 1 and end becomes 5, which leaves "PAGE"; for white space
    // alone end stays at start and the result is empty.
    size_t end = start;
    for (size_t offset = start; offset < text.size();) {
        auto decoded = stdx::decode_utf8(text, offset);
        // A byte that does not decode counts as one byte of text: it stays in the result and the
        // loop still moves on.
        size_t const length = decoded ? decoded->length : 1;
        if (!decoded || !is_unicode_whitespace(decoded->code_point))
            end = offset + length;
        offset += length;
    }
    return text.substr(start, end - start);
}

// Property records hold no fields; the walk does not go into them.
bool holds_properties(Element const& element)
{
    switch (element.kind()) {
    case docx::Kind::PPr:
    case docx::Kind::RPr:
    case docx::Kind::SectPr:
    case docx::Kind::TblPr:
    case docx::Kind::TblGrid:
    case docx::Kind::TrPr:
    case docx::Kind::TcPr:
        return true;
    default:
        return false;
    }
}

// One walk over a story: complex fields are followed from their begin to their first result
// text, simple fields by their instruction.
struct FieldScan {
    // Set by a begin mark and cleared by the first result text, an end mark or a simple field.
    bool in_field { false };
    // The instruction waiting for its result text. It is taken only once, so further w:t elements
    // of the same field record nothing.
    std::optional<std::string> instruction;
    // The position of the element being visited; a recorded field keeps a copy.
    FieldPath path;
    std::vector<PageField> fields;

    // Instructions of other kinds are dropped here, so callers need not test them first.
    void record(std::string_view instruction_text)
    {
        if (auto kind = PageFields::kind_of(instruction_text))
            fields.push_back(PageField { *kind, path });
    }

    void walk(std::span<Element const> elements)
    {
        for (size_t i = 0; i < elements.size(); ++i) {
            Element const& element = elements[i];
            // Pushed before the visit, so a recorded path ends at the visited element itself:
            // child 0 of child 1 of block 4 gets the indices 4, 1, 0.
            path.indices.push_back(static_cast<uint32_t>(i));
            visit(element);
            if (auto children = element.children(); children && !children->empty() && !holds_properties(element))
                walk(*children);
            // Popped before the section test, as the indices are then empty only for top-level
            // elements. Counting after the walk keeps the fields of a section's last block in that
            // section: if block 4 ends the first section, its fields have section_i 0 and those of
            // block 5 have 1.
            path.indices.pop_back();
            // Sections end at blocks of the story's top level, as the one section walk has them.
            if (path.indices.empty() && docx::ends_section(element))
                ++path.section_i;
        }
    }

    void visit(Element const& element)
    {
        switch (element.kind()) {
        case docx::Kind::FldChar: {
            auto type = element.as<docx::FldChar>()->char_type();
            if (type == docx::ST_FldCharType::Begin) {
                in_field = true;
            } else if (type == docx::ST_FldCharType::End) {
                in_field = false;
                instruction.reset();
            }
            return;
        }
        case docx::Kind::InstrText:
            if (in_field)
                instruction = element.as<docx::InstrText>()->text.str();
            return;
        case docx::Kind::T:
            if (in_field) {
                // The first text after an instruction is the result. It closes the field for this
                // scan whether or not the instruction is a page-number one.
                if (auto taken = std::exchange(instruction, std::nullopt)) {
                    in_field = false;
                    record(*taken);
                }
            }
            return;
        case docx::Kind::FldSimple: {
            // The walk enters the children of the simple field next. With the state cleared, its
            // w:t is not taken for the result of a complex field and recorded a second time.
            in_field = false;
            instruction.reset();
            // The path recorded here is that of the w:fldSimple, not of a text; `result_text`
            // finds the w:t below it when needed.
            if (auto instr = element.as<docx::FldSimple>()->instr.value())
                record(xml::unescape(*instr));
            return;
        }
        default:
            return;
        }
    }
};

docx::ElementList* mutable_children(Element& element)
{
    return element.children_mut();
}

// The top-level elements of a field's story; nothing for a story the document lacks.
docx::ElementList* story_root(FieldPath const& path, docx::Docx& document)
{
    switch (path.story) {
    case FieldStory::Body:
        return &document.document.body.children;
    case FieldStory::Footnote:
    case FieldStory::Endnote: {
        // Both arms are cast to the common base, since a conditional expression needs one type for
        // its two references.
        auto& part = path.story == FieldStory::Footnote ? static_cast<docx::PartRoot&>(document.footnotes) : static_cast<docx::PartRoot&>(document.endnotes);
        for (auto& child : part.children) {
            std::optional<int64_t> id;
            if (auto const* note = child.as<docx::Footnote>(); note && path.story == FieldStory::Footnote)
                id = note->id();
            else if (auto const* note = child.as<docx::Endnote>(); note && path.story == FieldStory::Endnote)
                id = note->id();
            // An empty id never equals a number, so children that are not notes of the wanted kind
            // are passed over.
            if (id == path.note_id)
                return mutable_children(child);
        }
        return nullptr;
    }
    case FieldStory::Header:
    case FieldStory::Footer: {
        Element* part = document.header_footer(path.part_id);
        auto* root = part ? docx::as_part_root(*part) : nullptr;
        return root ? &root->children : nullptr;
    }
    }
    return nullptr;
}

// Follows the indices one level at a time. An empty path, an index past the end, or indices left
// over below an element without children all give null.
Element* element_at(FieldPath const& path, docx::Docx& document)
{
    docx::ElementList* children = story_root(path, document);
    Element* element = nullptr;
    for (uint32_t index : path.indices) {
        if (!children || index >= children->size())
            return nullptr;
        element = &(*children)[index];
        children = mutable_children(*element);
    }
    return element;
}

// The first w:t of the runs of a simple field.
docx::T* first_text_of_runs(Element& field)
{
    // Looks only at direct child runs and their direct children; a w:t nested deeper is not found.
    auto* runs = field.children_mut();
    if (!runs)
        return nullptr;
    for (auto& run : *runs) {
        if (!run.is(docx::Kind::R))
            continue;
        auto* children = run.children_mut();
        if (!children)
            continue;
        for (auto& child : *children) {
            if (auto* text = child.as<docx::T>())
                return text;
        }
    }
    return nullptr;
}

// The text element that holds a field's result.
docx::T* result_text(FieldPath const& path, docx::Docx& document)
{
    Element* element = element_at(path, document);
    if (!element)
        return nullptr;
    if (auto* text = element->as<docx::T>())
        return text;
    if (element->is(docx::Kind::FldSimple))
        return first_text_of_runs(*element);
    return nullptr;
}

void scan_story(FieldScan& scan, FieldPath base, std::span<Element const> elements)
{
    // One scan serves all stories in turn, so a field left open at the end of one must not take
    // its result from the next. The fields found so far are kept.
    scan.in_field = false;
    scan.instruction.reset();
    scan.path = std::move(base);
    scan.walk(elements);
}

std::optional<uint64_t> page_of_body_block(uint64_t block, PageList const& pages)
{
    // Counts the blocks whose last piece has been passed. A split piece does not count, so a
    // block's pieces on several pages count once. If block 0 is split on page 1 and ends on page
    // 2, block 1 is found on page 2, while block 0 itself gives page 1, where it starts.
    uint64_t complete = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        for (auto const& node : pages[p].body) {
            // Comment boxes stand in the flow but are no blocks of the body.
            if (node.as_comment())
                continue;
            if (complete >= block)
                return p + 1;
            bool split = false;
            if (auto const* paragraph = node.as_paragraph())
                split = paragraph->is_split;
            else if (auto const* container = node.as_container())
                split = container->is_split;
            if (!split)
                ++complete;
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> page_of_note(int64_t id, bool footnote, PageList const& pages)
{
    // The first page with the note wins, so a note that runs over several pages gives the one it
    // starts on. Separators are passed over whatever id they carry.
    for (size_t p = 0; p < pages.size(); ++p) {
        auto const& notes = footnote ? pages[p].footnotes : pages[p].endnotes;
        for (auto const& note : notes) {
            if (!note.separator && note.note_id == id)
                return p + 1;
        }
    }
    return std::nullopt;
}

}

std::optional<PageFieldKind> PageFields::kind_of(std::string_view instruction)
{
    std::string_view text = trimmed(instruction);
    // Switches after the first word are ignored, and the word must match as a whole: "page \*
    // MERGEFORMAT" is PAGE, but "PAGEREF x" is neither kind. Without a delimiter `end` is npos and
    // the whole text is the word.
    size_t const end = text.find_first_of("\t\n\f\r ");
    std::string word(text.substr(0, end));
    for (auto& c : word) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (word == "NUMPAGES")
        return PageFieldKind::PageCount;
    if (word == "PAGE")
        return PageFieldKind::Page;
    return std::nullopt;
}

std::vector<PageField> PageFields::collect(docx::Docx& document)
{
    FieldScan scan;
    scan_story(scan, FieldPath {}, document.document.body.children);
    auto notes = [&](docx::PartRoot const& part, FieldStory story) {
        for (auto const& child : part.children) {
            std::optional<int64_t> id;
            if (auto const* note = child.as<docx::Footnote>(); note && story == FieldStory::Footnote)
                id = note->id();
            else if (auto const* note = child.as<docx::Endnote>(); note && story == FieldStory::Endnote)
                id = note->id();
            auto children = child.children();
            // Notes without an id cannot be found again by path, so their fields are left out.
            if (!id || !children)
                continue;
            scan_story(scan, FieldPath { story, *id, {}, 0, {} }, *children);
        }
    };
    notes(document.footnotes, FieldStory::Footnote);
    notes(document.endnotes, FieldStory::Endnote);
    for (auto const& [id, part] : document.document.relationships.parts) {
        auto const* root = docx::as_part_root(*part);
        if (!root)
            continue;
        FieldStory const story = part->is(docx::Kind::Ftr) ? FieldStory::Footer : FieldStory::Header;
        scan_story(scan, FieldPath { story, 0, id, 0, {} }, root->children);
    }
    mark(scan.fields, document);
    // A member of a local is not moved implicitly on return; without the move the list would be
    // copied.
    return std::move(scan.fields);
}

bool PageFields::mark(std::vector<PageField> const& fields, docx::Docx& document)
{
    bool changed = false;
    for (auto const& field : fields) {
        if (field.kind != PageFieldKind::Page)
            continue;
        // Marks already set do not count as a change, so marking the same copy again returns
        // false.
        if (auto* text = result_text(field.path, document); text && !text->marked()) {
            text->set_marked(true);
            changed = true;
        }
    }
    return changed;
}

std::vector<std::optional<std::string>> PageFields::results(std::vector<PageField> const& fields, PageList const& pages)
{
    std::vector<std::optional<std::string>> texts;
    texts.reserve(fields.size());
    for (auto const& field : fields) {
        // Tested before the story, so NUMPAGES gets its text in headers and footers too.
        if (field.kind == PageFieldKind::PageCount) {
            texts.push_back(std::to_string(page_count(pages)));
            continue;
        }
        std::optional<uint64_t> page;
        switch (field.path.story) {
        case FieldStory::Header:
        case FieldStory::Footer:
            // The empty entry keeps the results aligned with the fields; `write` skips it.
            texts.emplace_back();
            continue;
        case FieldStory::Body:
            // Only the top-level block is looked up, so a field in a block split over pages gets
            // the page where that block starts.
            if (!field.path.indices.empty())
                page = page_of_body_block(field.path.indices.front(), pages);
            break;
        case FieldStory::Footnote:
        case FieldStory::Endnote:
            page = page_of_note(field.path.note_id, field.path.story == FieldStory::Footnote, pages);
            break;
        }
        texts.push_back(std::to_string(page.value_or(0)));
    }
    return texts;
}

bool PageFields::write(std::vector<PageField> const& fields, std::vector<std::optional<std::string>> const& results, docx::Docx& document)
{
    bool changed = false;
    // Runs backwards: when two paths lead to the same w:t, as with a complex field inside a simple
    // one, the earlier field is written last and its text stays. Entries without a partner in the
    // other list are ignored.
    for (size_t i = std::min(fields.size(), results.size()); i-- > 0;) {
        // `|=` still makes the call once `changed` is true; a short-circuiting `||` would skip the
        // remaining writes.
        if (results[i])
            changed |= set_text_at(fields[i].path, document, *results[i]);
    }
    return changed;
}

docx::Element const* PageFields::holding_block(FieldPath const& path, docx::Docx const& document)
{
    // The lookup only reads; it is shared with the writer.
    auto const* children = story_root(path, const_cast<docx::Docx&>(document));
    if (!children || path.indices.empty() || path.indices.front() >= children->size())
        return nullptr;
    return &(*children)[path.indices.front()];
}

std::optional<std::string> PageFields::text_at(FieldPath const& path, docx::Docx const& document)
{
    // The walk only reads; the mutable lookups are shared with the writer.
    auto* text = result_text(path, const_cast<docx::Docx&>(document));
    if (!text)
        return std::nullopt;
    return text->text.str();
}

bool PageFields::set_text_at(FieldPath const& path, docx::Docx& document, std::string const& text)
{
    auto* target = result_text(path, document);
    // Equal text is not written again, so the return value tells whether the model really differs
    // from before.
    if (!target || target->text == text)
        return false;
    target->text = text;
    return true;
}

}
