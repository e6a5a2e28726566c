/*
 * Walks elements and writes into them what styles, numbering and document defaults give, going
 * from the strongest source to the weakest, since a fill leaves alone what is already set. The
 * private apply picks a routine by element kind and carries the resolved style of the innermost
 * table down with it; a paragraph also hands its style's run properties to its runs. With a pool
 * set, results are kept by own value and place, so equal paragraphs or runs take one shared value.
 */
#include "docx/style/StylePass.h"

#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/styles/Style.h"
#include "docx/elements/table/Tbl.h"
#include "docx/parts/Docx.h"
#include "docx/style/DefaultRunProperties.h"
#include "docx/style/PropertyInheritance.h"
#include "docx/style/StyleReference.h"

#include <utility>

namespace quarvel::docx {

namespace {

// Fills the run properties of a paragraph mark, made empty first when there are none.
void inherit_mark(PPr& properties, RPr const* source)
{
    // Returning here also keeps a paragraph from gaining an empty mark when a source has no run
    // properties.
    if (!source)
        return;
    if (auto* mark = properties.r_pr()) {
        inherit_run_properties(*mark, *source);
        return;
    }
    RPr filled;
    inherit_run_properties(filled, *source);
    properties.set(std::move(filled));
}

RPr const* run_properties_of(Style const* style)
{
    return style ? style->r_pr() : nullptr;
}

// Null stands both for no style and for a style whose chain has no run properties. Otherwise the
// pointer leads into the resolved style itself.
RPr const* run_properties_of(ResolvedStyle const* style)
{
    return style && style->r_pr ? &*style->r_pr : nullptr;
}

}

// m_numbering is given m_styles, so m_styles must stay declared before it in the class: members
// are built in declaration order, not in the order of this list.
StylePass::StylePass(Docx const& docx)
    : m_styles(docx.styles)
    , m_numbering(docx.numbering, m_styles)
    , m_builtin_run_properties(default_run_properties())
{
}

void StylePass::apply(ElementList& elements)
{
    for (auto& element : elements)
        apply(element, nullptr);
}

void StylePass::apply(Element& element)
{
    apply(element, nullptr);
}

void StylePass::apply_in_table(Element& element, Tbl const& table)
{
    apply(element, table_style(table));
}

// The pointer also serves as part of the cache keys, which works because resolve returns the same
// object for the same id throughout the pass.
ResolvedStyle const* StylePass::table_style(Tbl const& table) const
{
    if (TblPr const* properties = table.tbl_pr(); properties && properties->tbl_style())
        return &m_styles.resolve(properties->tbl_style()->val.text());
    // A table that names no style is in the document's default table style (its cell margins
    // above all), as word processors show it.
    if (Style const* fallback = m_styles.default_style(ST_StyleType::Table))
        return &m_styles.resolve(fallback->id());
    return nullptr;
}

void StylePass::apply(Element& element, ResolvedStyle const* table)
{
    if (auto* paragraph = element.as<P>())
        return apply_paragraph(*paragraph, table);
    // Runs that arrive here were not styled by a paragraph as its own, for example those in a
    // container other than a hyperlink, so there is no paragraph style to pass.
    if (auto* run = element.as<R>())
        return apply_run(*run, nullptr, table);
    // The outer table's style is dropped here: the content of a nested table takes the nested
    // table's style alone.
    if (auto* nested = element.as<Tbl>())
        return apply_table(*nested);
    // Other elements get nothing themselves and are only walked through, with the table style
    // unchanged.
    if (auto* children = element.children_mut()) {
        for (auto& child : *children)
            apply(child, table);
    }
}

void StylePass::apply_level(PPr& properties)
{
    auto level = m_numbering.paragraph_level(properties);
    if (!level)
        return;
    if (auto const* level_properties = level->lvl->p_pr())
        inherit_paragraph_properties(properties, *level_properties);
}

void StylePass::apply_run_defaults(RPr& properties)
{
    if (auto const* defaults = m_styles.default_run_properties())
        inherit_run_properties(properties, *defaults);
    // Last, so that the built-in values fill only what the document's own run defaults leave open.
    if (m_styles.has_run_defaults())
        inherit_run_properties(properties, m_builtin_run_properties);
}

void StylePass::apply_paragraph_properties(PPr& properties, ResolvedStyle const* table)
{
    apply_level(properties);
    if (PStyle const* reference = properties.p_style()) {
        ResolvedStyle const& style = m_styles.resolve(style_id_of(reference->val));
        if (style.p_pr)
            inherit_paragraph_properties(properties, *style.p_pr);
        inherit_mark(properties, run_properties_of(&style));
    } else {
        // The default style is used as stored, without its parents, whereas a named style comes
        // from resolve with its chain merged.
        Style const* paragraph_style = m_styles.default_style(ST_StyleType::Paragraph);
        if (auto const* style_properties = paragraph_style ? paragraph_style->p_pr() : nullptr)
            inherit_paragraph_properties(properties, *style_properties);
        inherit_mark(properties, run_properties_of(paragraph_style));
        inherit_mark(properties, run_properties_of(m_styles.default_style(ST_StyleType::Character)));
    }
    // The style may just have supplied the numbering, so the level is looked up again, now weaker
    // than the style. With a style indent of 720 and a level indent of 360, a paragraph with its
    // own w:numPr gets 360 from the first call; one numbered through the style keeps 720.
    apply_level(properties);
    if (table && table->p_pr)
        inherit_paragraph_properties(properties, *table->p_pr);
    inherit_mark(properties, run_properties_of(table));
    if (auto const* defaults = m_styles.default_paragraph_properties())
        inherit_paragraph_properties(properties, *defaults);
    inherit_mark(properties, m_styles.default_run_properties());
    if (m_styles.has_run_defaults())
        inherit_mark(properties, &m_builtin_run_properties);
}

void StylePass::apply_paragraph(P& paragraph, ResolvedStyle const* table)
{
    // Only properties that are shared already, or absent, can be looked up by address. A paragraph
    // that holds properties of its own is filled in place below.
    if (m_pool && (paragraph.shared_ppr() || !std::as_const(paragraph).ppr())) {
        SharedElement const& own = paragraph.shared_ppr();
        // The key is the address of the own properties, null when there are none, plus the table
        // style. The entry keeps a reference to the own value, so its address cannot be reused by
        // another value while the key exists.
        auto [found, inserted] = m_styled_paragraphs.try_emplace({ own.get(), table });
        if (inserted) {
            // A copy is filled because other paragraphs may share the original.
            Element styled = own ? own->clone() : Element::make<PPr>();
            apply_paragraph_properties(*styled.as<PPr>(), table);
            found->second = { own, m_pool->intern(std::move(styled)) };
        }
        // When the entry has no pooled value, the paragraph works out its own.
        if (found->second.styled)
            paragraph.share_ppr(found->second.styled);
        else
            apply_paragraph_properties(paragraph.ensure_ppr(), table);
    } else {
        apply_paragraph_properties(paragraph.ensure_ppr(), table);
    }

    RPr const* style_runs = nullptr;
    // Read after the fill, since w:pStyle can itself be inherited. Both branches above have given
    // the paragraph properties by now, so ppr() is not checked.
    if (PStyle const* reference = std::as_const(paragraph).ppr()->p_style()) {
        style_runs = run_properties_of(&m_styles.resolve(style_id_of(reference->val)));
    } else {
        style_runs = run_properties_of(m_styles.default_style(ST_StyleType::Paragraph));
    }
    for (auto& child : paragraph.children) {
        // A hyperlink's direct children count as runs of the paragraph; anything nested deeper
        // goes through the general walk without the paragraph style.
        if (child.is(Kind::Hyperlink)) {
            if (auto* children = child.children_mut()) {
                for (auto& inner : *children)
                    apply_run_in_paragraph(inner, style_runs, table);
            }
            continue;
        }
        apply_run_in_paragraph(child, style_runs, table);
    }
}

void StylePass::apply_run_in_paragraph(Element& element, RPr const* paragraph_style, ResolvedStyle const* table)
{
    auto* run = element.as<R>();
    // Without a paragraph style the general walk gives a run the same result, so one path serves
    // both cases.
    if (!run || !paragraph_style)
        return apply(element, table);
    apply_run(*run, paragraph_style, table);
}

void StylePass::apply_run(R& run, RPr const* paragraph_style, ResolvedStyle const* table)
{
    if (m_pool && (run.shared_rpr() || !std::as_const(run).rpr())) {
        SharedElement const& own = run.shared_rpr();
        // The paragraph style is part of the key because the same run properties come out
        // differently under a heading style and a body style.
        auto [found, inserted] = m_styled_runs.try_emplace({ own.get(), paragraph_style, table });
        if (inserted) {
            Element styled = own ? own->clone() : Element::make<RPr>();
            apply_run_properties(*styled.as<RPr>(), paragraph_style, table);
            found->second = { own, m_pool->intern(std::move(styled)) };
        }
        if (found->second.styled)
            run.share_rpr(found->second.styled);
        else
            apply_run_properties(run.ensure_rpr(), paragraph_style, table);
    } else {
        apply_run_properties(run.ensure_rpr(), paragraph_style, table);
    }
    // A run can hold further content, which is styled for its own kind and does not take this
    // run's paragraph style.
    for (auto& child : run.children)
        apply(child, table);
}

void StylePass::apply_run_properties(RPr& properties, RPr const* paragraph_style, ResolvedStyle const* table)
{
    if (paragraph_style)
        inherit_run_properties(properties, *paragraph_style);
    // Looked up after the fill above, so a w:rStyle that came from the paragraph style counts too.
    if (RStyle const* reference = properties.r_style()) {
        ResolvedStyle const& style = m_styles.resolve(style_id_of(reference->val));
        if (style.r_pr)
            inherit_run_properties(properties, *style.r_pr);
    } else if (auto const* defaults = run_properties_of(m_styles.default_style(ST_StyleType::Character))) {
        inherit_run_properties(properties, *defaults);
    }
    if (auto const* table_properties = run_properties_of(table))
        inherit_run_properties(properties, *table_properties);
    apply_run_defaults(properties);
}

void StylePass::apply_table(Tbl& table)
{
    ResolvedStyle const* context = table_style(table);
    // A table without properties gets none: the elements of the styled copy stand where the
    // model's do.
    if (TblPr* properties = table.tbl_pr(); properties && context && context->tbl_pr)
        inherit_table_properties(*properties, *context->tbl_pr);
    // The children get this table's context even when it is null, so no outer table style reaches
    // them.
    for (auto& child : table.children)
        apply(child, context);
}

void apply_styles_to_elements(Docx const& docx, ElementList& elements)
{
    StylePass(docx).apply(elements);
}

}
