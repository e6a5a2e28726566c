#include "rendering/FirstPages.h"

#include "docx/parts/Sections.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "rendering/CanvasSink.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "rendering/PageCollector.h"
#include "stdx/StartupMarks.h"

#include <utility>
#include <vector>

namespace quarvel::rendering {

namespace {

// The paragraphs in a block, tables and content controls included; stops counting past
// `limit`. Framing bounds how deep blocks nest; the walk keeps its own stack.
size_t paragraphs_in(docx::Element const& block, size_t limit)
{
    size_t count = 0;
    std::vector<docx::Element const*> pending { &block };
    while (!pending.empty() && count <= limit) {
        auto const* element = pending.back();
        pending.pop_back();
        if (element->is(docx::Kind::P)) {
            ++count;
            continue;
        }
        if (auto children = element->children()) {
            for (auto const& child : *children)
                pending.push_back(&child);
        }
    }
    return count;
}

}

size_t FirstPages::leading_blocks(docx::Docx const& document)
{
    auto const& body = document.document.body.children;
    if (body.size() < min_blocks)
        return 0;
    size_t paragraphs = 0;
    size_t blocks = 0;
    while (blocks < body.size() && paragraphs < paragraph_budget) {
        paragraphs += paragraphs_in(body[blocks], paragraph_budget * 4);
        // The first section ends here: the blocks after it are laid out with properties the
        // first blocks alone do not hold.
        if (docx::ends_section(body[blocks++]))
            break;
    }
    // A first block larger than several pages' worth gains nothing.
    return paragraphs > paragraph_budget * 4 ? 0 : blocks;
}

FirstPages::Outcome FirstPages::update(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, CanvasSink& canvas, float zoom, float pixels_per_point)
{
    size_t const blocks = leading_blocks(document);
    if (blocks == 0)
        return Outcome::NotUsed;
    // The rest of the body steps aside; the properties of the section the first blocks are
    // in stand for the body's own meanwhile. Both come back however the layout ends: the
    // document is the user's.
    struct SteppedAside {
        docx::Body& body;
        docx::ElementList rest;
        std::optional<docx::SectPr> own;

        ~SteppedAside()
        {
            if (own)
                body.sect_pr = std::move(*own);
            body.children.insert(body.children.end(), std::move(rest));
        }
    } aside { document.document.body, {}, {} };
    auto& body = aside.body.children;
    aside.rest.reserve(body.size() - blocks);
    for (size_t i = blocks; i < body.size(); ++i)
        aside.rest.push_back(std::move(body[i]));
    body.erase(body.begin() + static_cast<std::ptrdiff_t>(blocks), body.end());
    if (!docx::ends_section(body[blocks - 1])) {
        for (auto const& element : aside.rest) {
            if (docx::ends_section(element)) {
                aside.own = std::exchange(aside.body.sect_pr, docx::SectPr(*docx::section_ended_by(element)));
                break;
            }
        }
    }
    PageCollector pages;
    LayoutPackage::update(context, layout, document, pages, zoom, pixels_per_point);

    auto* paginated = layout.package.paginated();
    if (!paginated || !pages.has_pages())
        return context.fonts_changed ? Outcome::Pending : Outcome::NotUsed;
    if (pages.pages.size() < 2 || paginated->pages.size() != pages.pages.size())
        return Outcome::NotUsed;
    pages.pages.pop_back();
    paginated->pages.pop_back();
    if (paginated->starts.size() > paginated->pages.size())
        paginated->starts.resize(paginated->pages.size());
    canvas.set_pages(std::move(pages.pages), monotonic_now());
    canvas.rebuild_items();
    stdx::startup_mark("first pages laid out");
    return Outcome::Shown;
}

}
