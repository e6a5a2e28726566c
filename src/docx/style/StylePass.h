#pragma once

#include "docx/core/ElementList.h"
#include "docx/core/SharedProperties.h"
#include "docx/style/NumberingIndex.h"
#include "docx/style/StyleSheet.h"

#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace quarvel::docx {

class Docx;

// The style pass: writes into paragraphs, runs and tables what their styles, numbering
// levels, table styles and the document defaults give them, so that layout reads the
// effective properties from each element. Each source fills only what is still unset, in
// this order:
// - paragraph properties: their own; the level of their own w:numPr; the paragraph style's
//   chain (without w:pStyle, the default paragraph style); the level of the w:numPr now
//   present; the table style; the document defaults;
// - a paragraph mark: its own; the w:rPr of each of those sources in the same order (without
//   w:pStyle, the default character style right after the default paragraph style);
// - run properties: their own; the paragraph style's (for runs directly in the paragraph or
//   in a hyperlink in it); the character style's chain (without w:rStyle, the default
//   character style); the table style; the document defaults;
// - table properties: their own; the table style's chain.
// The document is only read; styles and levels are resolved once per pass.
class StylePass {
public:
    explicit StylePass(Docx const&);

    void apply(ElementList&);
    void apply(Element&);
    // Styles an element that stands inside `table` (its innermost table) as a pass over the
    // whole table would.
    void apply_in_table(Element&, Tbl const& table);

    // From now on the properties the pass gives runs and paragraphs are values of `pool`, each
    // worked out once for each distinct value of their own and place (paragraph style,
    // table style); their own are read alike when they come from the pool. Null: each its own.
    void share_through(PropertiesPool* pool) { m_pool = pool; }
    PropertiesPool* pool() const { return m_pool; }

    StyleSheet const& styles() const { return m_styles; }
    NumberingIndex const& numbering() const { return m_numbering; }

private:
    void apply(Element&, ResolvedStyle const* table);
    void apply_paragraph(P&, ResolvedStyle const* table);
    void apply_paragraph_properties(PPr&, ResolvedStyle const* table);
    void apply_run(R&, RPr const* paragraph_style, ResolvedStyle const* table);
    void apply_run_properties(RPr&, RPr const* paragraph_style, ResolvedStyle const* table);
    void apply_run_in_paragraph(Element&, RPr const* paragraph_style, ResolvedStyle const* table);
    void apply_table(Tbl&);
    // The style a table's content takes: the one it names, else the default table style.
    ResolvedStyle const* table_style(Tbl const&) const;
    void apply_level(PPr&);
    void apply_run_defaults(RPr&);

    StyleSheet m_styles;
    NumberingIndex m_numbering;
    RPr m_builtin_run_properties;
    PropertiesPool* m_pool { nullptr };
    // The pool's value that own properties (a pool value, or none) take in a place.
    struct Styled {
        SharedElement own;
        SharedElement styled;
    };
    std::map<std::pair<Element const*, ResolvedStyle const*>, Styled> m_styled_paragraphs;
    std::map<std::tuple<Element const*, RPr const*, ResolvedStyle const*>, Styled> m_styled_runs;
};

// Styles a list of elements with a pass over `docx`.
void apply_styles_to_elements(Docx const&, ElementList&);

}
