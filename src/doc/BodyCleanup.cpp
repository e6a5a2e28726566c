/*
 * Edits a list of converted blocks in place, in two independent passes. One replaces the
 * page-break-before property of paragraphs directly in the list with page-break runs; the other
 * joins neighbouring text runs of equal formatting and also descends into tables.
 */
#include "doc/BodyCleanup.h"

#include "doc/PackageRecords.h"
#include "docx/core/TextSink.h"
#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/core/StartTag.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"
#include "docx/elements/settings/Settings.h"

#include <algorithm>

namespace quarvel::doc {

namespace {

bool page_break_before(docx::P const& paragraph)
{
    docx::PPr const* properties = paragraph.ppr();
    docx::PageBreakBefore const* value = properties ? properties->page_break_before() : nullptr;
    // The property can be present but switched off; such a paragraph is left as it is.
    return value && docx::toggle_is_on(value->val);
}

bool centred(docx::P const& paragraph)
{
    docx::PPr const* properties = paragraph.ppr();
    docx::Jc const* jc = properties ? properties->jc() : nullptr;
    return jc && jc->val.value() == docx::ST_Jc::Center;
}

bool is_text_only(docx::R const& run)
{
    // `all_of` is true for an empty range, so a run without children has to be ruled out first.
    return !run.children.empty() && std::all_of(run.children.begin(), run.children.end(), [](docx::Element const& child) { return child.is(docx::Kind::T); });
}

bool is_tab_only(docx::R const& run)
{
    return run.children.size() == 1 && run.children.front().is(docx::Kind::Tab);
}

bool is_empty(docx::RPr const* properties)
{
    return !properties || (properties->children.empty() && properties->attributes.empty());
}

// Full equality of two runs' properties, an absent w:rPr counting as an empty one.
bool same_properties(docx::RPr const* a, docx::RPr const* b)
{
    // Past this check both pointers are non-null and can be dereferenced below.
    if (is_empty(a) || is_empty(b))
        return is_empty(a) && is_empty(b);
    if (a->children.size() != b->children.size())
        return false;
    // Kinds are compared in order, before the costlier writing: the same properties in another
    // order count as different.
    for (size_t i = 0; i < a->children.size(); ++i) {
        if (a->children[i].kind() != b->children[i].kind())
            return false;
    }
    // The written form also covers values and attributes, which the kinds alone don't show.
    auto written = [](docx::RPr const& properties) {
        docx::TextSink sink;
        (void)properties.write(sink);
        return sink.take_buffer();
    };
    return written(*a) == written(*b);
}

}

void insert_page_breaks(docx::ElementList& body)
{
    for (size_t i = 0; i < body.size(); ++i) {
        auto* paragraph = body[i].as<docx::P>();
        if (!paragraph || !page_break_before(*paragraph))
            continue;
        // Null for the first block and after a block that is no paragraph, such as a table; the
        // break then goes into the paragraph itself.
        auto* previous = i > 0 ? body[i - 1].as<docx::P>() : nullptr;
        if (previous && centred(*paragraph) && previous->children.empty() && centred(*previous))
            previous->children.push_back(page_break_run());
        else
            paragraph->children.insert(paragraph->children.begin(), page_break_run());
        // `ppr()` can't be null here, since `page_break_before` found the property in it.
        paragraph->ppr()->remove_children(docx::Kind::PageBreakBefore);
    }
}

void merge_text_runs(docx::ElementList& body)
{
    for (docx::Element& element : body) {
        // The paragraphs of table cells too.
        if (element.is(docx::Kind::Tbl) || element.is(docx::Kind::Tr) || element.is(docx::Kind::Tc)) {
            // Goes down from table to row to cell, until the paragraphs are reached.
            merge_text_runs(*element.children_mut());
            continue;
        }
        auto* paragraph = element.as<docx::P>();
        if (!paragraph)
            continue;
        // Compacted in place: `kept` children stay, the others joined the one before them.
        auto& children = paragraph->children;
        size_t kept = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            auto* run = children[i].as<docx::R>();
            auto* last = kept > 0 ? children[kept - 1].as<docx::R>() : nullptr;
            // `last` is the last kept child, so a child that is no run keeps its neighbours apart.
            // A tab that has taken a text is neither tab-only nor text-only any more: tab, "a",
            // "b", "c" with equal properties become two runs, tab + "a" and "b" + "c".
            if (run && last && is_text_only(*run) && (is_tab_only(*last) || is_text_only(*last)) && same_properties(last->rpr(), run->rpr())) {
                for (docx::Element& text : run->children)
                    last->children.push_back(std::move(text));
                continue;
            }
            // Until a run has been joined, `kept` equals `i`, and the child would be moved onto
            // itself.
            if (kept != i)
                children[kept] = std::move(children[i]);
            ++kept;
        }
        // What lies past `kept` is only joined or moved-from children.
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(kept), children.end());
    }
}

}
