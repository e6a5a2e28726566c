/*
 * Indexes a document's styles once and then answers lookups by id, merging a style with its
 * parents on first request. The constructor fills the hash table and notes the defaults; chain
 * follows parents through find, and resolve merges what chain lists and caches it. The sheet keeps
 * pointers and views into the styles it was given, so these must outlive it and stay unchanged.
 */
#include "docx/style/StyleSheet.h"

#include "docx/elements/styles/DocDefaults.h"
#include "docx/elements/styles/Style.h"
#include "docx/style/PropertyInheritance.h"

#include <algorithm>
#include <bit>

namespace quarvel::docx {

StyleSheet::StyleSheet(Styles const& styles)
{
    size_t count = 0;
    styles.for_each_style([&](Style const&) { ++count; });
    // At most half full, so that probes stay short.
    m_styles.resize(std::bit_ceil(std::max<size_t>(count * 2, 8)));
    // The size is a power of two, so the mask replaces a modulo: 5 styles ask for 10 slots and get
    // 16, with mask 15. Even with no styles there are 8.
    size_t const mask = m_styles.size() - 1;
    styles.for_each_style([&](Style const& style) {
        // A style without an id is found by its name, as Word and LibreOffice find it.
        std::string_view const id = style.id().empty() ? style.name().value_or(std::string_view()) : style.id();
        // Ends at a free slot or at the same id; the half-empty table guarantees that a free slot
        // exists.
        for (size_t at = Hash {}(id) & mask;; at = (at + 1) & mask) {
            Slot& slot = m_styles[at];
            if (!slot.style) {
                slot = Slot { id, &style };
                break;
            }
            // The first style of an id wins.
            if (slot.id == id)
                break;
        }
        // Reached for a repeated id as well, so a style that find never returns can still become
        // the default of its type.
        if (!style.is_default())
            return;
        // A style without a type is treated as Link here and so becomes no default.
        switch (style.type().value_or(ST_StyleType::Link)) {
        case ST_StyleType::Paragraph:
            m_default_paragraph = &style;
            break;
        case ST_StyleType::Character:
            m_default_character = &style;
            break;
        case ST_StyleType::Table:
            m_default_table = &style;
            break;
        case ST_StyleType::Numbering:
            m_default_numbering = &style;
            break;
        case ST_StyleType::Link:
            break;
        }
    });
    if (auto const* defaults = styles.doc_defaults()) {
        m_default_paragraph_properties = defaults->paragraph_properties();
        m_default_run_properties = defaults->run_properties();
        m_has_run_defaults = defaults->r_pr_default() != nullptr;
    }
}

Style const* StyleSheet::find(std::string_view id) const
{
    size_t const mask = m_styles.size() - 1;
    // Must start and step exactly as the constructor does. An empty slot proves the id is absent,
    // because slots are never cleared.
    for (size_t at = Hash {}(id) & mask;; at = (at + 1) & mask) {
        Slot const& slot = m_styles[at];
        if (!slot.style)
            return nullptr;
        if (slot.id == id)
            return slot.style;
    }
}

std::vector<std::string_view> StyleSheet::chain(std::string_view id) const
{
    std::vector<std::string_view> ids { id };
    // Collected child first, then reversed. If C is based on B and B on A, the list grows as C, B,
    // A and is returned as A, B, C. If A were based on C, the search would find C already listed
    // and stop.
    for (Style const* style = find(id); style && ids.size() < max_chain; style = find(ids.back())) {
        auto parent = style->based_on();
        if (!parent || std::find(ids.begin(), ids.end(), *parent) != ids.end())
            break;
        ids.push_back(*parent);
    }
    std::reverse(ids.begin(), ids.end());
    return ids;
}

Style const* StyleSheet::default_style(ST_StyleType type) const
{
    switch (type) {
    case ST_StyleType::Paragraph:
        return m_default_paragraph;
    case ST_StyleType::Character:
        return m_default_character;
    case ST_StyleType::Table:
        return m_default_table;
    case ST_StyleType::Numbering:
        return m_default_numbering;
    case ST_StyleType::Link:
        break;
    }
    return nullptr;
}

ResolvedStyle const& StyleSheet::resolve(std::string_view id) const
{
    // The map's hash accepts a string_view, so a hit builds no string.
    if (auto it = m_resolved.find(id); it != m_resolved.end())
        return *it->second;
    auto resolved = std::make_unique<ResolvedStyle>();
    auto ids = chain(id);
    // The requested style first, then its parents: each fills only what is still unset.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        Style const* style = find(*it);
        if (!style)
            continue;
        if (auto const* properties = style->p_pr()) {
            // Created only when some style in the chain has such properties, so that absent stays
            // distinct from empty. For values, a child with size 28 over a parent with size 22 and
            // bold gives 28 and bold.
            if (!resolved->p_pr)
                resolved->p_pr.emplace();
            inherit_paragraph_properties(*resolved->p_pr, *properties);
        }
        inherit_run_properties(resolved->r_pr, style->r_pr());
        if (auto const* properties = style->tbl_pr()) {
            if (!resolved->tbl_pr)
                resolved->tbl_pr.emplace();
            inherit_table_properties(*resolved->tbl_pr, *properties);
        }
    }
    // An unknown id is cached too, as an empty style. Each result has its own allocation, so
    // references handed out earlier stay valid as the map grows.
    return *m_resolved.emplace(std::string(id), std::move(resolved)).first->second;
}

}
