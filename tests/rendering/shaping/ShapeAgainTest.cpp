// A top-level body paragraph of one bare line, let go and woken from its framed block alone with
// a shaper of its own, against the node the whole section's shaping made: with the text cache
// as the layout left it, and with the cache emptied (its texts laid out anew).
#include "docx/parts/Docx.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/Shaped.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/shaping/ShapingThreads.h"
#include "rendering/shaping/TextCache.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

using namespace quarvel;
using namespace quarvel::rendering;

namespace {

// NaN counts as equal to NaN here, though plain == says otherwise; without that, a field that is
// NaN in both nodes would be reported as a difference. There is no tolerance: coordinates one
// rounding step apart count as different.
bool same(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool same(Rect const& a, Rect const& b)
{
    return same(a.min_x, b.min_x) && same(a.min_y, b.min_y) && same(a.max_x, b.max_x) && same(a.max_y, b.max_y);
}

// The three flags are compared along with the edges, so two extents with the same edges but a
// different has_height, taken_in or known still differ.
bool same(HorizontalExtent const& a, HorizontalExtent const& b)
{
    return same(a.min_x, b.min_x) && same(a.max_x, b.max_x) && a.has_height == b.has_height && a.taken_in == b.taken_in && a.known == b.known;
}

// A paragraph that may go dormant: one bare line with its text, whole.
ShapedParagraph const* eligible(LayoutNode const& node)
{
    // The kind is checked before as_paragraph is asked for. What comes back non-null is also what
    // lets compare() read items[0] of the original without checking it first.
    auto const* paragraph = node.kind() == LayoutNodeKind::Paragraph ? node.as_paragraph() : nullptr;
    return paragraph && LayoutNode::dormant_of(*paragraph) ? paragraph : nullptr;
}

// The fields in which two nodes differ, by name.
class Differences {
public:
    // Records only failures. The names go into a set, so a glyph x that is off in forty glyphs of
    // a row is still one entry, and the tallies count shapings rather than glyphs.
    void field(char const* name, bool equal)
    {
        if (!equal)
            m_fields.insert(name);
    }
    std::set<std::string> const& fields() const { return m_fields; }

private:
    std::set<std::string> m_fields;
};

// Fetches the glyphs through TextCache::row_glyphs instead of reading the rows of the texts
// themselves, which is why it takes the shared pointers and not references.
void compare_glyphs(std::shared_ptr<LaidOutText const> const& a, std::shared_ptr<LaidOutText const> const& b, Differences& d)
{
    auto const with_a = TextCache::row_glyphs(a);
    auto const with_b = TextCache::row_glyphs(b);
    // Two nulls are agreement and one null is a difference; either way there is nothing further to
    // compare.
    d.field("glyphs reachable", (with_a != nullptr) == (with_b != nullptr));
    if (!with_a || !with_b)
        return;
    d.field("glyph rows", with_a->rows.size() == with_b->rows.size());
    // A differing row count is already recorded above, so only the rows both sides have are
    // walked, which keeps the index inside the shorter one. The glyph loop below does the same.
    for (size_t r = 0; r < std::min(with_a->rows.size(), with_b->rows.size()); ++r) {
        auto const& ga = with_a->rows[r].glyphs;
        auto const& gb = with_b->rows[r].glyphs;
        d.field("glyph count", ga.size() == gb.size());
        for (size_t g = 0; g < std::min(ga.size(), gb.size()); ++g) {
            d.field("glyph chr", ga[g].chr == gb[g].chr);
            d.field("glyph x", same(ga[g].x, gb[g].x));
            d.field("glyph y", same(ga[g].y, gb[g].y));
            d.field("glyph advance", same(ga[g].advance, gb[g].advance));
            d.field("glyph kind", ga[g].kind == gb[g].kind);
            d.field("glyph section", ga[g].section_index == gb[g].section_index);
        }
    }
}

// Compares what the text holds besides its glyphs, then leaves those to compare_glyphs. A pointer
// missing on one side is recorded under a "presence" name, and what lies behind it is read only
// when both sides have it.
void compare_texts(ShapedLine const& a, ShapedLine const& b, Differences& d)
{
    d.field("row text presence", (a.row_text != nullptr) == (b.row_text != nullptr));
    if (!a.row_text || !b.row_text)
        return;
    LaidOutText const& ta = *a.row_text;
    LaidOutText const& tb = *b.row_text;
    d.field("rows", ta.rows.size() == tb.rows.size());
    for (size_t r = 0; r < std::min(ta.rows.size(), tb.rows.size()); ++r) {
        TextRow const& ra = ta.rows[r];
        TextRow const& rb = tb.rows[r];
        d.field("row rect", same(ra.rect, rb.rect));
        d.field("row label_overhang", same(ra.label_overhang, rb.label_overhang));
        d.field("row spacing_extra", same(ra.spacing_extra, rb.spacing_extra));
        d.field("row pen_start", same(ra.pen_start, rb.pen_start));
        d.field("row section_index_at_start", ra.section_index_at_start == rb.section_index_at_start);
    }
    d.field("glyph_start", ta.glyph_start == tb.glyph_start);
    d.field("glyph_count", ta.glyph_count == tb.glyph_count);
    d.field("row_index", ta.row_index == tb.row_index);
    d.field("lowered_by", same(ta.lowered_by, tb.lowered_by));
    d.field("glyphs_shed", ta.glyphs_shed == tb.glyphs_shed);
    d.field("text pixels_per_point", same(ta.pixels_per_point, tb.pixels_per_point));
    d.field("job presence", (ta.job.get() != nullptr) == (tb.job.get() != nullptr));
    if (ta.job.get() && tb.job.get()) {
        TextLayoutJob const& ja = *ta.job;
        TextLayoutJob const& jb = *tb.job;
        d.field("job text", std::string_view(ja.text) == std::string_view(jb.text));
        d.field("job sections", ja.sections.size() == jb.sections.size());
        d.field("job wrap_width", same(ja.wrap_width, jb.wrap_width));
        d.field("job pen_start", same(ja.pen_start, jb.pen_start));
        d.field("job formatting_marks", ja.formatting_marks == jb.formatting_marks);
    }
    d.field("source presence", (ta.source() != nullptr) == (tb.source() != nullptr));
    if (ta.source() && tb.source()) {
        RowSettings const& sa = ta.source()->how();
        RowSettings const& sb = tb.source()->how();
        // All the row settings fold into the one name "settings", so a report of it says that some
        // setting differs but not which.
        d.field("settings", sa.slot_address == sb.slot_address && same(sa.pixels_per_point, sb.pixels_per_point) && same(sa.grid_pitch, sb.grid_pitch)
                && sa.spacing() == sb.spacing() && sa.justification == sb.justification && sa.rule == sb.rule && sa.tab_stops == sb.tab_stops);
    }
    compare_glyphs(a.row_text.shared(), b.row_text.shared(), d);
}

// Expects an original that eligible() accepted, with a line as its first item; only the newly
// shaped node is checked for its shape. The two early returns come after a difference is recorded,
// so a node of the wrong kind never looks equal, but its later fields go unreported.
Differences compare(ShapedParagraph const& a, LayoutNode const& again_node)
{
    Differences d;
    d.field("kind", again_node.kind() == LayoutNodeKind::Paragraph);
    auto const* b = again_node.as_paragraph();
    if (!b)
        return d;
    d.field("height", same(a.height(), b->height()));
    d.field("space_before", same(a.space_before, b->space_before));
    d.field("block_id", a.block_id == b->block_id);
    d.field("look", a.look() == b->look());
    d.field("horizontal_extent", same(a.horizontal_extent(), b->horizontal_extent()));
    d.field("bounds", same(a.bounds(), b->bounds()));
    d.field("flags", a.is_split == b->is_split && a.joined_above == b->joined_above && a.joined_below == b->joined_below);
    d.field("items", b->items.size() == 1);
    auto const* la = a.items[0].as_line();
    // Any item count other than one gives a null line, so such a node is reported under both
    // "items" and "line".
    auto const* lb = b->items.size() == 1 ? b->items[0].as_line() : nullptr;
    d.field("line", lb != nullptr);
    if (!lb)
        return d;
    d.field("bare", lb->bare());
    d.field("line x", same(la->x, lb->x));
    d.field("line y", same(la->y, lb->y));
    d.field("closes_segment", la->closes_segment == lb->closes_segment);
    d.field("breaks_column", la->breaks_column == lb->breaks_column);
    d.field("row_height", same(la->row_height(), lb->row_height()));
    d.field("spacing_extra", same(la->spacing_extra(), lb->spacing_extra()));
    compare_texts(*la, *lb, d);
    return d;
}

// Clears the cached texts and the shed pieces, each under its own mutex. The inner scope releases
// the first lock before the second is taken, so the two are never held together here. Each byte
// count is reset under the same lock as its container, so the two stay in step.
void empty_text_cache(FontSetSlot& slot)
{
    {
        std::lock_guard lock(slot.mutex);
        slot.text_cache.clear();
        slot.text_cache_bytes = 0;
    }
    std::lock_guard lock(slot.shed_pieces_mutex);
    slot.shed_pieces.clear();
    slot.shed_pieces_bytes = 0;
}

// Totals over all documents. eligible counts nodes, but mismatched counts shapings: a node that
// differs both warm and cold adds two.
struct Tally {
    size_t documents { 0 };
    size_t eligible { 0 };
    size_t mismatched { 0 };
    // Cold shapings whose row came from the original's source: the cache did not lay it out.
    size_t rows_shared_cold { 0 };
    // Keyed by pass and field, such as "cold glyph x"; the value is the number of shapings in
    // which that field differed.
    std::map<std::string, size_t> fields;
};

// Lays out a document as the corpus pagination does, then shapes each eligible body node again.
void shape_again(std::filesystem::path const& path, Tally& tally)
{
    rendering::test::LaidOutDocument laid(path);
    Shaped const* shaped = laid.shaped();
    // A document without a shaped result is skipped and left out of tally.documents, which the
    // test later holds to more than half of the list.
    if (!shaped)
        return;
    auto slot = laid.slot();
    // A failed ASSERT returns from this function only, so the test goes on with the next document.
    ASSERT_TRUE(slot) << path;
    LayoutContext const& context = laid.context;
    float pixels_per_point = 1;
    {
        // The font set is read under the slot's mutex, and the scope ends the lock before any
        // shaping or emptying of the cache, which takes the same mutex.
        std::lock_guard lock(slot->mutex);
        pixels_per_point = slot->font_set->pixels_per_point();
    }
    auto const& framed = shaped->framed.sections;
    // Framed and shaped sections, and below them their blocks and nodes, are paired by index
    // alone, so equal counts are required before anything is indexed.
    ASSERT_EQ(framed.size(), shaped->sections.size()) << path;
    ++tally.documents;
    size_t eligible_here = 0;
    size_t mismatched_here = 0;
    std::string examples;
    for (size_t s = 0; s < framed.size(); ++s) {
        auto const& body = shaped->sections[s].body;
        ASSERT_EQ(body.size(), framed[s].body.size()) << path;
        for (size_t i = 0; i < body.size(); ++i) {
            ShapedParagraph const* original = eligible(body[i]);
            if (!original)
                continue;
            ++eligible_here;
            for (bool const cold : { false, true }) {
                if (cold)
                    empty_text_cache(*slot);
                Shaper shaper(*slot, pixels_per_point, context.show_formatting_marks, shaping_threads(context.shaping_threads));
                // A clone goes dormant, so the original stays whole for the comparison below.
                LayoutNode dormant = body[i].clone();
                // Ties eligible() to go_dormant(): a node accepted by the first must be able to do
                // the second.
                ASSERT_TRUE(dormant.go_dormant()) << path;
                EXPECT_EQ(dormant.height(), original->height()) << path;
                // Waking takes three things that must belong together: the dormant remains, the
                // framed block at the same indices, and the section's index.
                LayoutNode again = shaper.wake(*dormant.as_dormant(), framed[s].body[i], s);
                // It takes the record it shared again.
                if (auto const* woken = again.as_paragraph()) {
                    EXPECT_TRUE(woken->shared_look() == original->shared_look()) << path;
                }
                if (cold && again.as_paragraph() && again.as_paragraph()->items.size() == 1) {
                    auto const* line = again.as_paragraph()->items[0].as_line();
                    auto const* before = original->items[0].as_line();
                    // An equal source() on both lines means the row was not laid out anew. Such a
                    // case would make the cold comparison one of a text with itself.
                    if (line && line->row_text && before->row_text && line->row_text->source() == before->row_text->source())
                        ++tally.rows_shared_cold;
                }
                auto const differences = compare(*original, again);
                if (differences.fields().empty())
                    continue;
                ++mismatched_here;
                for (auto const& field : differences.fields())
                    ++tally.fields[std::string(cold ? "cold " : "warm ") + field];
                // The length is tested before an entry is added, so the message can pass 600
                // characters by one entry. An entry reads like " [s0 #4 cold: glyph x]".
                if (examples.size() < 600) {
                    examples += " [s" + std::to_string(s) + " #" + std::to_string(i) + (cold ? " cold:" : " warm:");
                    for (auto const& field : differences.fields())
                        examples += " " + field;
                    examples += "]";
                }
            }
        }
    }
    tally.eligible += eligible_here;
    tally.mismatched += mismatched_here;
    EXPECT_EQ(mismatched_here, 0u) << path << examples;
}

}

// Gathers the differences of all documents into one tally, then reports one failure for each field
// name, so a single cause shows as a few lines with counts.
TEST(ShapeAgain, ADormantBodyParagraphWokenFromItsFramedBlockEqualsTheSectionsNode)
{
    auto const documents = rendering::test::reference_and_legal_documents();
    ASSERT_FALSE(documents.empty());
    Tally tally;
    for (auto const& path : documents)
        shape_again(path, tally);
    for (auto const& [field, count] : tally.fields)
        ADD_FAILURE() << "differs: " << field << " in " << count << " nodes";
    // The lower bounds keep the test from passing on nothing: with 9 documents at least 5 must
    // have been shaped, and more than 3000 paragraphs must have been eligible.
    EXPECT_GT(tally.documents, documents.size() / 2);
    EXPECT_GT(tally.eligible, 3000u);
    EXPECT_EQ(tally.mismatched, 0u);
    // Emptied, the cache gave every text laid out anew.
    EXPECT_EQ(tally.rows_shared_cold, 0u);
}
