/*
 * Gives inserted and deleted content its look in a redline, as plain run formatting. For inserted
 * text it builds a patch that others apply; deleted content is changed in place, through nested
 * lists down to the runs and paragraph marks. Before that walk, the whole list is checked once for
 * unmatched fields, and the result decides for every level whether field codes are kept.
 */
#include "comparison/RedlineMarks.h"

#include "comparison/Redliner.h"
#include "cursor/StoryWalk.h"
#include "docx/core/GenericElement.h"
#include "docx/elements/fields/FldChar.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/parts/Builders.h"

#include <vector>

namespace quarvel::comparison {

namespace {

// With blackline on, all marks are black, and only the double underline or the strike tells
// inserted from deleted.
std::string_view mark_colour(std::string_view colour, BlacklineMode mode)
{
    return mode == BlacklineMode::On ? "000000" : colour;
}

// Whether the begin and end characters of the fields in a list pair up.
bool fields_pair_up(std::span<docx::Element const> list)
{
    // Begins and ends are counted in document order, so an end before its begin fails at once even
    // if the totals agree. What remains open at the end of the list fails too.
    int64_t open = 0;
    bool paired = true;
    std::vector<std::span<docx::Element const>> stack { list };
    // Document order matters: walk depth first with an explicit stack of remaining lists.
    while (!stack.empty() && paired) {
        auto& rest = stack.back();
        if (rest.empty()) {
            stack.pop_back();
            continue;
        }
        docx::Element const& element = rest.front();
        // The list is moved on before anything is pushed, because push_back may reallocate the
        // stack and leave `rest` dangling.
        rest = rest.subspan(1);
        if (auto const* character = element.as<docx::FldChar>()) {
            auto type = character->char_type();
            if (type == docx::ST_FldCharType::Begin)
                ++open;
            else if (type == docx::ST_FldCharType::End)
                paired = --open >= 0;
            continue;
        }
        if (auto children = element.children(); children && cursor::holds_content(element.kind()))
            stack.push_back(*children);
    }
    return paired && open == 0;
}

bool is_dropped(docx::Element const& element, bool drop_fields)
{
    switch (element.kind()) {
    case docx::Kind::BookmarkStart:
    case docx::Kind::BookmarkEnd:
    case docx::Kind::CommentRangeStart:
    case docx::Kind::CommentRangeEnd:
    case docx::Kind::ProofErr:
        return true;
    case docx::Kind::FldChar:
    case docx::Kind::InstrText:
        return drop_fields;
    // These elements have no kind of their own here and can be told only by their qualified name.
    case docx::Kind::GenericElement: {
        std::string_view name = element.generic()->name;
        return name == "w:permStart" || name == "w:permEnd" || (drop_fields && name == "w:delInstrText");
    }
    default:
        return false;
    }
}

void mark_list(docx::ElementList& list, bool drop_fields, BlacklineMode mode)
{
    docx::ElementList kept;
    kept.reserve(list.size());
    for (auto& element : list) {
        if (is_dropped(element, drop_fields))
            continue;
        if (auto* paragraph = element.as<docx::P>()) {
            paragraph->clear_ids();
            // A section's properties in a paragraph end a section, so keeping them would bring a
            // section break of the original into the redline.
            if (auto* properties = paragraph->ppr())
                properties->remove_children(docx::Kind::SectPr);
            add_deleted_marks(mark_properties(*paragraph), mode);
        } else if (auto* run = element.as<docx::R>()) {
            // A run that held only dropped elements goes with them, while one that was empty from
            // the start is kept.
            bool const had_content = !run->children.empty();
            mark_list(run->children, drop_fields, mode);
            if (had_content && run->children.empty())
                continue;
            add_deleted_marks(run->ensure_rpr(), mode);
            kept.push_back(std::move(element));
            continue;
        }
        // Paragraphs come through here as well, after their mark is done; runs do not, as their
        // children were handled above.
        if (auto* children = element.children_mut(); children && cursor::holds_content(element.kind()))
            mark_list(*children, drop_fields, mode);
        kept.push_back(std::move(element));
    }
    list = std::move(kept);
}

}

cursor::RunFormatPatch inserted_marks(BlacklineMode mode)
{
    docx::RPr marks;
    docx::set_color(marks, mark_colour("0000FF", mode));
    docx::set_bold(marks);
    docx::set_underline(marks, "double");
    return cursor::RunFormatPatch::from_rpr(marks);
}

void add_deleted_marks(docx::RPr& properties, BlacklineMode mode)
{
    docx::set_color(properties, mark_colour("FF0000", mode));
    docx::set_bold(properties);
    docx::set_strike(properties);
}

// Makes the paragraph's properties and the mark's run properties where they are missing. The
// reference points into the paragraph and lasts no longer than those properties do.
docx::RPr& mark_properties(docx::P& paragraph)
{
    auto& properties = paragraph.ensure_ppr();
    if (!properties.r_pr())
        properties.set(docx::RPr {});
    return *properties.r_pr();
}

void mark_deleted(docx::ElementList& list, BlacklineMode mode)
{
    // Decided for the whole list, as a field usually spans several runs. A stretch cut after a
    // field's begin leaves one open, so field characters and codes are dropped throughout the list
    // and the result text stays as ordinary text.
    mark_list(list, !fields_pair_up(list), mode);
}

}
