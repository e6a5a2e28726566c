#pragma once

#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/styles/Styles.h"
#include "docx/elements/table/TblPr.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarvel::docx {

// A style with its w:basedOn chain merged in: the paragraph, run and table properties that
// the chain gives (each absent when no style of the chain has it).
struct ResolvedStyle {
    std::optional<PPr> p_pr;
    std::optional<RPr> r_pr;
    std::optional<TblPr> tbl_pr;
};

// The styles of a document as one style pass reads them: the style of each id (the first
// w:style with it), the default styles, the document defaults, and each resolved style,
// merged once and kept for the rest of the pass.
class StyleSheet {
public:
    explicit StyleSheet(Styles const&);

    // Chains longer than this end there; a w:basedOn cycle ends where an id comes again.
    static constexpr size_t max_chain = 64;

    // The first w:style whose w:styleId is `id` (byte for byte), or null.
    Style const* find(std::string_view id) const;
    // The ids of the w:basedOn chain, root first and `id` last; a w:basedOn naming a missing
    // style ends the chain with that id.
    std::vector<std::string_view> chain(std::string_view id) const;
    // The last style of a type whose w:default counts, as stored (its w:basedOn not merged).
    Style const* default_style(ST_StyleType) const;
    // The style of `id` with its chain merged, from the pass's cache; an id no style has
    // gives a style with nothing.
    ResolvedStyle const& resolve(std::string_view id) const;

    PPr const* default_paragraph_properties() const { return m_default_paragraph_properties; }
    RPr const* default_run_properties() const { return m_default_run_properties; }
    // Whether the document has a w:rPrDefault, under which the built-in fonts apply.
    bool has_run_defaults() const { return m_has_run_defaults; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    // The styles by id: open addressing with linear probing over a power-of-two table, built
    // in one allocation (a pass is made per edit, over documents with thousands of styles).
    struct Slot {
        std::string_view id;
        Style const* style { nullptr };
    };
    std::vector<Slot> m_styles;
    Style const* m_default_paragraph { nullptr };
    Style const* m_default_character { nullptr };
    Style const* m_default_table { nullptr };
    Style const* m_default_numbering { nullptr };
    PPr const* m_default_paragraph_properties { nullptr };
    RPr const* m_default_run_properties { nullptr };
    bool m_has_run_defaults { false };
    mutable std::unordered_map<std::string, std::unique_ptr<ResolvedStyle>, Hash, std::equal_to<>> m_resolved;
};

}
