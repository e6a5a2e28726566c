#include "rendering/StylePass.h"

#include "docx/elements/paragraph/P.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/Tr.h"
#include "docx/parts/PartRoot.h"
#include "docx/style/StylePass.h"

namespace quarvel::rendering {

namespace {

void keep_block_id(docx::Element const& source, docx::Element& copy)
{
    if (source.kind() != copy.kind())
        return;
    if (auto const* paragraph = source.as<docx::P>())
        copy.as<docx::P>()->block_id.keep_id_of(paragraph->block_id);
    else if (auto const* control = source.as<docx::Sdt>())
        copy.as<docx::Sdt>()->block_id.keep_id_of(control->block_id);
    else if (auto const* table = source.as<docx::Tbl>())
        copy.as<docx::Tbl>()->block_id.keep_id_of(table->block_id);
    else if (auto const* row = source.as<docx::Tr>())
        copy.as<docx::Tr>()->block_id.keep_id_of(row->block_id);
    else if (auto const* cell = source.as<docx::Tc>())
        copy.as<docx::Tc>()->block_id.keep_id_of(cell->block_id);
}

}

void keep_block_ids(std::span<docx::Element const> source, docx::ElementList& copy)
{
    struct Level {
        std::span<docx::Element const> source;
        docx::ElementList* copy;
        size_t next;
    };
    std::vector<Level> stack { { source, &copy, 0 } };
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.source.size() || level.next >= level.copy->size()) {
            stack.pop_back();
            continue;
        }
        docx::Element const& from = level.source[level.next];
        docx::Element& to = (*level.copy)[level.next];
        ++level.next;
        keep_block_id(from, to);
        auto children = from.children();
        auto* copied_children = to.children_mut();
        if (children && copied_children && !children->empty())
            stack.push_back({ *children, copied_children, 0 });
    }
}

void keep_block_ids(docx::Element const& source, docx::Element& copy)
{
    keep_block_id(source, copy);
    auto children = source.children();
    auto* copied_children = copy.children_mut();
    if (children && copied_children && !children->empty())
        keep_block_ids(*children, *copied_children);
}

void keep_story_block_ids(docx::Docx const& source, docx::Docx& copy)
{
    keep_block_ids(source.footnotes.children, copy.footnotes.children);
    keep_block_ids(source.endnotes.children, copy.endnotes.children);
    keep_block_ids(source.comments.children, copy.comments.children);
    auto& copied_parts = copy.document.relationships.parts;
    for (auto const& [id, part] : source.document.relationships.parts) {
        auto found = copied_parts.find(id);
        if (found == copied_parts.end() || !part || !found->second)
            continue;
        auto const* from = docx::as_part_root(*part);
        auto* to = docx::as_part_root(*found->second);
        if (from && to)
            keep_block_ids(from->children, to->children);
    }
}

Styled StylePass::apply(docx::Docx const& document, PlainParagraphs plain)
{
    bool const let_go = plain == PlainParagraphs::LetGo;
    // Runs and paragraphs share their properties, one copy of each distinct value, as copied
    // and as styled.
    auto pool = std::make_shared<docx::PropertiesPool>();
    docx::Docx copy = [&] {
        docx::SharingCopies sharing(pool.get());
        return let_go ? document.clone_without_body() : document.clone();
    }();
    if (!let_go)
        keep_block_ids(document.document.body.children, copy.document.body.children);
    keep_story_block_ids(document, copy);
    auto& copied_parts = copy.document.relationships.parts;

    docx::StylePass pass(copy);
    pass.share_through(pool.get());
    for (docx::Kind kind : { docx::Kind::Ftr, docx::Kind::Hdr }) {
        for (auto& [id, part] : copied_parts) {
            auto* root = part ? docx::as_part_root(*part) : nullptr;
            if (root && part->is(kind))
                pass.apply(root->children);
        }
    }
    if (let_go) {
        // Block by block, so that the records kept lie together.
        auto const& source = document.document.body.children;
        auto& body = copy.document.body.children;
        body.reserve(source.size());
        for (auto const& block : source) {
            if (Styled::is_plain_paragraph(block)) {
                auto const& paragraph = *block.as<docx::P>();
                docx::Element kept = [&] {
                    docx::SharingCopies sharing(pool.get());
                    return docx::Element::make<docx::P>(paragraph.copy_without_content());
                }();
                kept.as<docx::P>()->block_id.keep_id_of(paragraph.block_id);
                pass.apply(kept);
                kept.as<docx::P>()->let_content_go();
                body.push_back(std::move(kept));
            } else {
                body.push_back(Styled::styled_element(pass, block));
            }
        }
    } else {
        pass.apply(copy.document.body.children);
    }
    pass.apply(copy.comments.children);
    pass.apply(copy.footnotes.children);
    pass.apply(copy.endnotes.children);
    Styled styled { std::move(copy) };
    styled.pool = std::move(pool);
    return styled;
}

}
