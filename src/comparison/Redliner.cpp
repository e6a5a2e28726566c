#include "comparison/Redliner.h"

#include "comparison/SequenceMatcher.h"
#include "comparison/TokenPackage.h"
#include "cursor/Formatting.h"
#include "cursor/ModelValues.h"
#include "cursor/ops/FormatOps.h"
#include "cursor/ops/Hyperlinks.h"
#include "cursor/ops/Text.h"
#include "docx/core/PartReader.h"
#include "docx/core/ShapeRecords.h"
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

std::atomic<bool> BLACKLINE_MODE { false };

namespace {

using cursor::Cursor;
using cursor::Story;

constexpr docx::ST_HdrFtr reference_types[] = { docx::ST_HdrFtr::Default, docx::ST_HdrFtr::Even, docx::ST_HdrFtr::First };

std::string_view mark_colour(std::string_view colour)
{
    return BLACKLINE_MODE.load(std::memory_order_relaxed) ? "000000" : colour;
}

docx::RPr inserted_marks()
{
    docx::RPr marks;
    docx::set_color(marks, mark_colour("0000FF"));
    docx::set_bold(marks);
    docx::set_underline(marks, "double");
    return marks;
}

void add_deleted_marks(docx::RPr& properties)
{
    docx::set_color(properties, mark_colour("FF0000"));
    docx::set_bold(properties);
    docx::set_strike(properties);
}


// The run properties in the original where the deleted text was: the paragraph at the
// insertion point's path in the original's story, and the run holding the character before
// the end of the deleted tokens there. Empty properties when any step fails.
docx::RPr source_properties(Cursor const& insertion_point, std::optional<Story> const& story, TokenPackage const& original, uint64_t i2, docx::Docx const& document)
{
    if (!story || original.token_count() == 0)
        return {};
    Cursor reference = original.token_start(static_cast<size_t>(std::min<uint64_t>(i2, original.token_count() - 1)));
    Cursor lookup = insertion_point;
    lookup.container = *story;
    lookup.char_i = reference.text_offset();
    lookup.is_after_character = false;
    auto const* run = cursor::run_at_pointer(lookup, document);
    if (!run || !run->rpr())
        return {};
    return cursor::values::clone(*run->rpr());
}

std::string joined(std::span<std::string const> tokens, uint64_t from, uint64_t to)
{
    std::string text;
    for (uint64_t k = from; k < to; ++k)
        text += tokens[k];
    return text;
}

// The section and kind under which the modified document references a header or footer.
struct Reference {
    size_t section;
    docx::ST_HdrFtr type;
};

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
    return StoryCounterparts { docx::document_sections(modified), docx::references_in_force(original) };
}

std::vector<Story> compared_stories(docx::Docx const& modified, StoryCounterparts const& counterparts)
{
    std::vector<Story> stories { Story::body() };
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
    if (!modified_story.is_header_or_footer() || modified_story.header_footer.by != cursor::HeaderFooterRef::By::Id)
        return modified_story;
    auto side = modified_story.kind == cursor::StoryKind::Header ? docx::HeaderFooterSide::Header : docx::HeaderFooterSide::Footer;
    auto reference = find_reference(counterparts.modified_sections, side, modified_story.header_footer.id);
    if (!reference)
        return std::nullopt;
    auto const& in_force = counterparts.original_references;
    if (in_force.empty())
        return std::nullopt;
    std::string const& id = in_force[std::min(reference->section, in_force.size() - 1)].id(side, reference->type);
    if (id.empty())
        return std::nullopt;
    Story found = modified_story;
    found.header_footer = cursor::HeaderFooterRef::from_id(id);
    return found;
}

namespace {

void mark_story(Story const& modified_story, std::optional<Story> const& counterpart, docx::Docx const& original, docx::Docx const& modified, docx::Docx& redline)
{
    TokenPackage before = counterpart ? TokenPackage::from_story(*counterpart, original) : TokenPackage {};
    TokenPackage after = TokenPackage::from_story(modified_story, modified);
    auto opcodes = SequenceMatcher::opcodes(std::span<std::string const>(before.tokens), std::span<std::string const>(after.tokens));

    // Formatting moves no character, so every position of the modified package holds for the
    // copy while the inserted text is marked.
    auto const inserted = cursor::RunFormatPatch::from_rpr(inserted_marks());
    for (Opcode const& opcode : opcodes) {
        if (opcode.tag != OpcodeTag::Insert && opcode.tag != OpcodeTag::Replace)
            continue;
        auto from = after.position_of_token(opcode.j1);
        auto to = after.position_of_token(opcode.j2);
        if (from && to)
            cursor::apply_run_format(redline, inserted, *from, *to);
    }

    // From the last change to the first, so that each insertion leaves the places of the
    // earlier ones where they were.
    for (auto it = opcodes.rbegin(); it != opcodes.rend(); ++it) {
        Opcode const& opcode = *it;
        if (opcode.tag != OpcodeTag::Delete && opcode.tag != OpcodeTag::Replace)
            continue;
        auto at = after.position_of_token(opcode.j1);
        if (!at)
            continue;
        docx::RPr properties = source_properties(*at, counterpart, before, opcode.i2, original);
        add_deleted_marks(properties);
        cursor::insert_text(redline, joined(before.tokens, opcode.i1, opcode.i2), std::move(properties), *at);
    }
}

}

void mark_differences(Story const& modified_story, docx::Docx const& original, docx::Docx const& modified, docx::Docx& redline)
{
    mark_story(modified_story, original_story(modified_story, StoryCounterparts::of(original, modified)), original, modified, redline);
}

void append_tagline(docx::Docx& document)
{
    auto& relationships = document.document.relationships;
    auto link = docx::Relationship::external_hyperlink(tagline_relationship_id, tagline_address());
    auto const* existing = relationships.find(tagline_relationship_id);
    bool const reused = existing && existing->type == link.type && existing->target == link.target && existing->is_external();
    if (!reused) {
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

docx::Docx redline_package(docx::Docx const& original, docx::Docx const& modified)
{
    docx::Docx redline = modified.clone();
    auto const counterparts = StoryCounterparts::of(original, modified);
    for (Story const& story : compared_stories(modified, counterparts))
        mark_story(story, original_story(story, counterparts), original, modified, redline);
    append_tagline(redline);
    return redline;
}

}
