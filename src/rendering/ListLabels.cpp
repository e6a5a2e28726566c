/*
 * Keeps list labels as entries sorted by block id, each with its text and an index into a table of
 * distinct looks. A batch given to apply is sorted by id, and each label in it becomes an entry
 * through look_of, which reuses an equal look or appends a new one. Lookups join the text of an
 * entry with the look its index names. Looks are only ever appended, so an index stored in an
 * entry stays good across batches.
 */
#include "rendering/ListLabels.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <utility>

namespace quarvel::rendering {

namespace {

// A look index that marks an entry for erasing; apply sets it and erases the entries holding it
// before it returns.
constexpr uint32_t taken_off = std::numeric_limits<uint32_t>::max();

void mix(size_t& hash, size_t value)
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
}

size_t color_bits(std::optional<stdx::Color> const& color)
{
    if (!color)
        return 0;
    // Bit 32 is set for any colour present, so one whose channels are all 0 still differs from no
    // colour, which gives 0.
    return (size_t { 1 } << 32) | (size_t { color->r } << 24) | (size_t { color->g } << 16) | (size_t { color->b } << 8) | color->a;
}

size_t look_hash(RunStyle const& look)
{
    size_t hash = look.font_family.hash();
    mix(hash, std::bit_cast<uint32_t>(look.font_size));
    mix(hash, color_bits(look.color));
    mix(hash, color_bits(look.background));
    mix(hash, (size_t { look.italic } << 0) | (size_t { look.bold } << 1) | (size_t { look.small_caps } << 2) | (size_t { look.strikethrough } << 3) | (size_t { look.double_strikethrough } << 4) | (size_t { look.page_field } << 5));
    mix(hash, (size_t { look.vertical_align } << 24) | (size_t { look.glyph_kind } << 16) | (size_t { look.underline } << 8) | look.label_alignment);
    // Adding 1 keeps a value of 0.0, whose bits are all 0, apart from no value.
    mix(hash, look.kerning_from ? std::bit_cast<uint32_t>(*look.kerning_from) + 1u : 0u);
    return hash;
}

}

RunStyle ListLabels::Label::style() const
{
    RunStyle style = look;
    style.text = std::string(text);
    return style;
}

bool ListLabels::Label::is(RunStyle& style) const
{
    if (style.text != text)
        return false;
    // A look is kept without text, so the style's text must be out of the way while the two are
    // compared. Moving it out and back saves copying the style.
    std::string aside = std::exchange(style.text, std::string());
    bool const same = look == style;
    style.text = std::move(aside);
    return same;
}

std::vector<ListLabels::Entry>::const_iterator ListLabels::entry_of(docx::BlockId id) const
{
    auto const at = std::lower_bound(m_entries.begin(), m_entries.end(), id, [](Entry const& entry, docx::BlockId wanted) { return entry.id < wanted; });
    return at != m_entries.end() && at->id == id ? at : m_entries.end();
}

std::optional<ListLabels::Label> ListLabels::find(docx::BlockId id) const
{
    auto const at = entry_of(id);
    if (at == m_entries.end())
        return std::nullopt;
    return Label { m_looks[at->look], at->text.view() };
}

uint32_t ListLabels::look_of(RunStyle&& style)
{
    style.text.clear();
    size_t const hash = look_hash(style);
    auto [first, last] = m_look_index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (m_looks[it->second] == style)
            return it->second;
    }
    auto const index = static_cast<uint32_t>(m_looks.size());
    m_looks.push_back(std::move(style));
    m_look_index.emplace(hash, index);
    return index;
}

void ListLabels::apply(std::vector<Change> changes)
{
    // A stable sort leaves changes of one id in the order given, which the loop relies on to keep
    // the last.
    std::stable_sort(changes.begin(), changes.end(), [](Change const& a, Change const& b) { return a.id < b.id; });
    std::vector<Entry> added;
    bool any_taken_off = false;
    auto from = m_entries.begin();
    for (size_t k = 0; k < changes.size(); ++k) {
        // The last change of an id holds.
        if (k + 1 < changes.size() && changes[k + 1].id == changes[k].id)
            continue;
        Change& change = changes[k];
        from = std::lower_bound(from, m_entries.end(), change.id, [](Entry const& entry, docx::BlockId wanted) { return entry.id < wanted; });
        bool const found = from != m_entries.end() && from->id == change.id;
        if (!change.label) {
            if (found) {
                // Marked and not erased here, so that from stays valid and the entries close up
                // once.
                from->look = taken_off;
                any_taken_off = true;
            }
            continue;
        }
        // The text is copied first, as look_of clears it.
        stdx::SmallString text(change.label->text);
        uint32_t const look = look_of(std::move(*change.label));
        if (found) {
            from->look = look;
            from->text = std::move(text);
        } else {
            added.push_back(Entry { change.id, look, std::move(text) });
        }
    }
    // Only the entries from the first taken off move.
    if (any_taken_off) {
        auto const gone = [](Entry const& entry) { return entry.look == taken_off; };
        auto const first = std::find_if(m_entries.begin(), m_entries.end(), gone);
        m_entries.erase(std::remove_if(first, m_entries.end(), gone), m_entries.end());
    }
    if (added.empty())
        return;
    if (m_entries.empty()) {
        m_entries = std::move(added);
        return;
    }
    // New paragraphs draw new ids: most labels added go after all the others. The others are
    // merged in from the back, in place.
    size_t const kept = m_entries.size();
    m_entries.resize(kept + added.size());
    size_t to = m_entries.size();
    size_t left = kept;
    // The position to equals left + right at each turn, so no entry still to be moved is
    // overwritten. With ids 1, 4, 9 kept and 5 added, 9 moves to the last slot, 5 takes the slot
    // before it, and the loop ends with 1 and 4 untouched.
    for (size_t right = added.size(); right > 0;) {
        if (left > 0 && m_entries[left - 1].id > added[right - 1].id)
            m_entries[--to] = std::move(m_entries[--left]);
        else
            m_entries[--to] = std::move(added[--right]);
    }
}

bool ListLabels::operator==(ListLabels const& other) const
{
    // Indices depend on the order in which looks arrived, so the looks themselves are compared.
    return std::equal(m_entries.begin(), m_entries.end(), other.m_entries.begin(), other.m_entries.end(), [&](Entry const& a, Entry const& b) {
        return a.id == b.id && a.text == b.text && m_looks[a.look] == other.m_looks[b.look];
    });
}

}
