#pragma once

#include "cursor/PageQueries.h"
#include "cursor/Selection.h"
#include "rendering/CanvasSink.h"

#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::cursor {

// One displayed line: the cursor of its paragraph with `char_i` at the characters before the
// line, its glyphs (one per character position, in order: glyph g stands before character
// `cursor.char_i + g`) and its rectangle.
struct CanvasItem {
    Cursor cursor;
    // The line's own glyphs on its page when each takes a character position of its own (most
    // lines), else entries drawn from the memory of the page's items on the canvas. A copy
    // shares them: they live while the canvas keeps the page.
    std::span<LayoutGlyph const> glyphs;
    Rect rect;

    // The cursor before the character of glyph `g`.
    Cursor glyph_cursor(size_t g) const
    {
        Cursor at = cursor;
        at.char_i += g;
        return at;
    }

    // The word starts of the line: the first character after white space, the first character
    // where punctuation meets other text, and the position after the last glyph.
    std::vector<Cursor> word_boundaries() const;
};

// A cursor's place on the canvas: an item and a glyph of it.
struct CanvasLocation {
    size_t item { 0 };
    size_t glyph { 0 };

    bool operator==(CanvasLocation const&) const = default;
};

class Canvas;

// The glyphs between two cursors in document order, a line feed between paragraphs (and table
// cells); stops at a glyph of kind 5.
class CanvasRange {
public:
    // The next glyph, or nothing at the end.
    std::optional<LayoutGlyph> next();

private:
    friend class Canvas;
    CanvasRange() = default;

    Canvas const* m_canvas { nullptr };
    Cursor m_start;
    CanvasLocation m_from;
    CanvasLocation m_to;
    size_t m_end_glyph { 0 };
    size_t m_item { 0 };
    size_t m_glyph { 0 };
    // The paragraph of the last item that gave glyphs.
    std::optional<ElementPath> m_last_path;
    bool m_entered { false };
    bool m_pending_line_feed { false };
    bool m_done { true };
};

// The laid-out pages of a document joined to its model: every displayed line as an item that
// knows its paragraph's cursor, every glyph its character's. Built after each pagination (only
// the items of pages that changed are built again); queried for carets, hits, steps, words
// and selected text. Rectangles are given and taken in view coordinates: the pages' own
// coordinates under the view's offset and scale (`transform`). Every query of a canvas that
// was never built answers nothing and changes nothing.
class Canvas final : public rendering::CanvasSink {
public:
    Canvas() = default;
    Canvas(Canvas&&) noexcept = default;
    Canvas& operator=(Canvas&&) noexcept;
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    // The layout's side.
    bool has_pages() const override { return !m_pages.empty(); }
    void clear_pages() override;
    void set_pages(std::vector<SharedPage> pages, rendering::MonotonicTime laid_out_at) override;
    void rebuild_items() override;
    // Drops pages and items, as if never built, until the next layout builds them again (a
    // model replaced under the canvas); the view's offset and scale stay.
    void forget();

    std::span<SharedPage const> pages() const { return m_pages; }
    rendering::MonotonicTime laid_out_at() const { return m_laid_out_at; }
    bool is_built() const { return m_built; }
    std::span<CanvasItem const> items() const { return m_items; }
    // How many pages the last build took over without building their items again.
    size_t reused_pages() const { return m_reused_pages; }
    // The items of the pages that a view rectangle meets, as a range of `items()` (empty when
    // none does): per frame, what is in view costs what is in view.
    struct ItemRange {
        size_t first { 0 };
        size_t end { 0 };
    };
    ItemRange items_of_pages_in_view(Rect const& view) const;
    // The glyph entries of the items before item `item` (of every item for the item count).
    size_t glyphs_before(size_t item) const { return item < m_glyphs_before.size() ? m_glyphs_before[item] : 0; }

    // Where a cursor stands: the first item of its story, section and path whose own cursor
    // has its character, else the first glyph with it; (0, 0) when none has. `is_after_character`
    // and `border` are not compared. Nothing on a canvas without items.
    std::optional<CanvasLocation> locate(Cursor const&) const;

    // One character back or forward, across lines and paragraphs of the same story.
    void step_back(Cursor&) const;
    void step_forward(Cursor&) const;

    // The first word start of the cursor's line after it.
    std::optional<Cursor> next_word_boundary(Cursor const&) const;
    // The word at the selection's primary cursor (a double click).
    void select_word_at(Selection&) const;
    // The paragraph at the selection's primary cursor (a triple click).
    void select_paragraph_at(Selection&) const;

    // The nearest item of a story before item `before`, or after item `after`.
    std::optional<size_t> previous_item_of_story(size_t before, Story const&) const;
    std::optional<size_t> next_item_of_story(size_t after, Story const&) const;

    // The position after the last character of the cursor's story.
    std::optional<Cursor> story_end(Cursor const&) const;
    // The caret: a vertical segment at the glyph's left edge (its right edge after it).
    std::optional<Rect> caret_rect(Cursor const&) const;

    CanvasRange range(Cursor const& a, Cursor const& b) const;
    // The text of the selection: paragraphs (and cells) separated by line feeds.
    std::string selected_text(Selection const&) const;

    // The cursor nearest a point within a clip rectangle; nothing when no line lies in it.
    std::optional<Cursor> position_at_point(Rect const& clip, float x, float y) const;
    // The cursor a click at a point names: in the innermost block (a table cell) under the
    // point, the nearest place of its lines; within 3 units of a table cell's edge it carries
    // that border. Nothing on an unbuilt canvas, or where that block holds no line.
    std::optional<Cursor> pointer_at_point(float x, float y) const;

    // Follows a move or zoom of the view: rectangles given and taken from now on are moved
    // and scaled by this too. Costs nothing per item.
    void transform(Vec2 offset, float scale);
    float view_scale() const { return m_scale; }
    Vec2 view_offset() const { return m_offset; }
    // A rectangle of the pages in view coordinates, and a view point in page coordinates.
    Rect to_view(Rect const&) const;
    Vec2 to_page(float x, float y) const;

    // The canvas as text, one line per item (tests compare it with golden files).
    std::string dump() const;

private:
    friend class CanvasRange;

    // Where continued blocks resume: the block kind and its key.
    struct ContinuationKey {
        LayoutBlockKind kind;
        uint32_t block_id;
        auto operator<=>(ContinuationKey const&) const = default;
    };
    // What the build carries from one page to the next.
    struct BuildState {
        Cursor body;
        int64_t comment_ordinal { 0 };
        std::map<ContinuationKey, Cursor> continued;
        bool operator==(BuildState const&) const = default;
    };
    // The items built from one page, and the state the build met it with.
    struct PageItems {
        // The memory of the items' glyphs, freed with the page's items at once.
        std::unique_ptr<std::pmr::monotonic_buffer_resource> glyph_memory;
        SharedPage page;
        uint64_t number { 0 };
        BuildState start;
        BuildState end;
        size_t first_item { 0 };
        size_t item_count { 0 };
    };
    // The index of items by paragraph (story, section and path): open addressing over the
    // paragraphs' first items, each item linked to the next of its paragraph.
    static size_t paragraph_hash(Cursor const&);
    static bool same_paragraph(Cursor const&, Cursor const&);
    // The first item of a cursor's paragraph, or none.
    std::optional<uint32_t> first_item_of(Cursor const&) const;

    // Where the items of one page go while it is built.
    struct PageBuild {
        std::vector<CanvasItem>& items;
        std::pmr::memory_resource* glyph_memory;
    };
    void build_page(PageLayout const&, uint64_t number, BuildState&, PageBuild) const;
    void add_blocks(std::vector<LayoutBlock> const&, Cursor& tmpl, BuildState&, PageBuild) const;
    void add_element_block(LayoutBlock const&, Cursor& tmpl, BuildState&, PageBuild) const;
    void add_line(LayoutBlock const& line, Cursor& running, PageBuild) const;
    // Builds the items of page `i` at the end of the items.
    PageItems build_fresh(size_t i, BuildState&, std::vector<CanvasItem>& items) const;
    void index_items();
    // The glyph counts of the items from `first` on, the paragraphs of every item as indexed.
    void count_glyphs_from(size_t first);

    Rect glyph_view_rect(LayoutGlyph const&) const;

    std::vector<SharedPage> m_pages;
    rendering::MonotonicTime m_laid_out_at {};
    // Before the items: their glyphs' memory outlives them.
    std::vector<PageItems> m_page_items;
    std::vector<CanvasItem> m_items;
    static constexpr uint32_t no_item = UINT32_MAX;
    std::vector<uint32_t> m_slots;
    std::vector<uint32_t> m_next_line;
    // Per item, the glyph entries of the items before it; one more entry for the total.
    std::vector<size_t> m_glyphs_before;
    bool m_built { false };
    size_t m_reused_pages { 0 };
    float m_scale { 1 };
    Vec2 m_offset {};
};

}
