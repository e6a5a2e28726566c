#pragma once

#include "cursor/PageQueries.h"
#include "cursor/Selection.h"
#include "rendering/CanvasSink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <utility>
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
    // Where the line's text is underlined (NaN: at the foot of `rect`).
    float text_bottom { std::numeric_limits<float>::quiet_NaN() };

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
// knows its paragraph's cursor, every glyph its character's. After each pagination the pages
// are counted (items, glyph entries, the stories they show); a page's items are built the
// first time they are asked for (painted, or met by a query), from its blocks, which the page
// renders when first read; both are let go when the page changes, or when nothing read them
// for a while and the page lies away from the view (`release_unused`).
// Queried for carets, hits, steps, words and selected text, with the answers of a canvas whose
// every page is built. Rectangles are given and taken in view coordinates: the pages' own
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
    void let_pages_go() override;
    void set_pages(std::vector<SharedPage> pages, rendering::MonotonicTime laid_out_at) override;
    // Puts a page in the place of page `index` (below the page count), held at no other
    // index, and lets the page it replaces drop its rendered blocks: the cost of one page,
    // whatever the count. The items follow at the next `rebuild_items`.
    void replace_page(size_t index, SharedPage page, rendering::MonotonicTime laid_out_at);
    void rebuild_items() override;
    // The same for a canvas whose pages were replaced one by one (`replace_page`): when few
    // changed, those are counted again where they stand, with the pages after them whose count
    // they change, without a copy of the others.
    void rebuild_changed_items();
    // Drops pages and items, as if never built, until the next layout builds them again (a
    // model replaced under the canvas); the view's offset and scale stay.
    void forget();

    std::span<SharedPage const> pages() const { return m_pages; }
    // The view rectangle the pages were last shown in (view coordinates): the pages near it
    // keep their rendered blocks and items.
    void shown_in(Rect const& view) { m_shown = view; }
    // Lets the rendered blocks and items of pages go that lie away from the view (farther
    // than its height above or below it): past the `kept_away_from_view` read last at once
    // (pages the view moved past), those others once nothing read them for
    // `rendered_page_lifetime`; the next time at which one would go, if more than `wake_for`
    // pages away from the view still hold them (fewer go in a later frame).
    std::optional<rendering::MonotonicTime> release_unused(rendering::MonotonicTime now, size_t wake_for = 0);
    // The pages within a view's height above and below the view the pages were last shown in,
    // as an index range; nothing before they were shown.
    std::optional<std::pair<size_t, size_t>> pages_near_view() const;
    static constexpr std::chrono::seconds rendered_page_lifetime { 5 };
    static constexpr size_t kept_away_from_view = 8;
    // Pages whose blocks or items `release_unused` let go, in all.
    uint64_t released_pages() const { return m_released_pages; }
    // Fewer pages than this held away from the view are not worth a frame of their own.
    static constexpr size_t pages_worth_a_frame = 8;
    // The block at a cursor's path (`layout_block` over the pages), rendering only the pages
    // that may hold it.
    LayoutBlock const* layout_block(Cursor const&) const;
    // The page, from 1, of the paragraph at a cursor's path (`page_of_pointer` over the pages),
    // rendering only the pages that may hold it.
    std::optional<uint64_t> page_of_pointer(Cursor const&) const;
    rendering::MonotonicTime laid_out_at() const { return m_laid_out_at; }
    bool is_built() const { return m_built; }

    // Every item of every page in order, by index; reading an item builds its page.
    class ItemsView {
    public:
        class Iterator {
        public:
            using iterator_category = std::random_access_iterator_tag;
            using value_type = CanvasItem;
            using difference_type = std::ptrdiff_t;
            using pointer = CanvasItem const*;
            using reference = CanvasItem const&;

            Iterator() = default;
            reference operator*() const { return m_canvas->item(m_index); }
            pointer operator->() const { return &m_canvas->item(m_index); }
            reference operator[](difference_type n) const { return m_canvas->item(static_cast<size_t>(static_cast<difference_type>(m_index) + n)); }
            Iterator& operator++() { ++m_index; return *this; }
            Iterator operator++(int) { Iterator was = *this; ++m_index; return was; }
            Iterator& operator--() { --m_index; return *this; }
            Iterator operator--(int) { Iterator was = *this; --m_index; return was; }
            Iterator& operator+=(difference_type n) { m_index = static_cast<size_t>(static_cast<difference_type>(m_index) + n); return *this; }
            Iterator& operator-=(difference_type n) { return *this += -n; }
            friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
            friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
            friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
            friend difference_type operator-(Iterator const& a, Iterator const& b) { return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index); }
            friend bool operator==(Iterator const& a, Iterator const& b) { return a.m_index == b.m_index; }
            friend auto operator<=>(Iterator const& a, Iterator const& b) { return a.m_index <=> b.m_index; }

        private:
            friend class ItemsView;
            Iterator(Canvas const* canvas, size_t index)
                : m_canvas(canvas)
                , m_index(index)
            {
            }
            Canvas const* m_canvas { nullptr };
            size_t m_index { 0 };
        };

        size_t size() const { return m_canvas->item_count(); }
        bool empty() const { return size() == 0; }
        CanvasItem const& operator[](size_t i) const { return m_canvas->item(i); }
        CanvasItem const& front() const { return m_canvas->item(0); }
        CanvasItem const& back() const { return m_canvas->item(size() - 1); }
        Iterator begin() const { return Iterator(m_canvas, 0); }
        Iterator end() const { return Iterator(m_canvas, size()); }

    private:
        friend class Canvas;
        explicit ItemsView(Canvas const* canvas)
            : m_canvas(canvas)
        {
        }
        Canvas const* m_canvas;
    };
    ItemsView items() const { return ItemsView(this); }
    size_t item_count() const { return m_first_item.empty() ? 0 : m_first_item.back(); }
    // The page of item `i` (below `item_count()`).
    size_t page_of_item(size_t i) const;
    // Item `i` (below `item_count()`), its page built first when it is not.
    CanvasItem const& item(size_t i) const;
    // How many pages the last build took over without counting them again.
    size_t reused_pages() const { return m_reused_pages; }
    // How many pages have their items built.
    size_t built_pages() const;
    // The items of the pages that a view rectangle meets, as a range of `items()` (empty when
    // none does): per frame, what is in view costs what is in view.
    struct ItemRange {
        size_t first { 0 };
        size_t end { 0 };
    };
    ItemRange items_of_pages_in_view(Rect const& view) const;
    // What the glyphs of items built for a walk alone carry: their places, or (for walks that
    // read only the text) their characters, kinds and formats, a line whose glyphs were shed
    // not laid out again for them (`rendering::RenderedGlyphs::TextOnly`). Items of built pages
    // are given as they are.
    enum class ItemGlyphs : uint8_t {
        Placed,
        TextOnly,
    };
    // Calls `visit` with every item in order: the items of a page not built are built for the
    // walk alone and go with the page's blocks once it is past, so that a walk over a long
    // document holds one page at a time.
    void for_each_item(std::function<void(CanvasItem const&)> const& visit, ItemGlyphs = ItemGlyphs::Placed) const;
    // The glyph entries of the items before item `item` (of every item for the item count).
    size_t glyphs_before(size_t item) const;

    // Page by page, for walks that keep what they found on each page: the pages counted, and
    // for page `p` a number that names its items (the page and the state the build met it in),
    // kept while builds take the page over and new when one counts it again, so that a page
    // with the number a walk saw has the items it saw. Unique over every canvas.
    size_t counted_pages() const { return m_page_items.size(); }
    uint64_t page_items_id(size_t p) const { return m_page_items[p].id; }
    // The glyph entries of the items of the pages before page `p`, and of page `p`.
    size_t glyphs_before_page(size_t p) const { return m_first_glyph[p]; }
    size_t page_glyphs(size_t p) const { return m_page_items[p].counts.glyphs; }
    // Calls `visit` with the items of page `p` in order, built for the call alone when the
    // page holds none (as `for_each_item` does). Safe on several threads at once.
    void for_each_item_of_page(size_t p, std::function<void(CanvasItem const&)> const& visit, ItemGlyphs = ItemGlyphs::Placed) const;

    // Where a cursor stands: the first item of its story, section and path whose own cursor
    // has its character, else the first glyph with it; (0, 0) when none has. `is_after_character`
    // and `border` are not compared. Nothing on a canvas without items.
    std::optional<CanvasLocation> locate(Cursor const&) const;
    // The same, but nothing when no item of the cursor's paragraph has its character (a
    // paragraph's end position, past its last character).
    std::optional<CanvasLocation> locate_character(Cursor const&) const;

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
    // The first item of a story.
    std::optional<size_t> first_item_of_story(Story const&) const;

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

    // The pages [first, end) whose top-level body blocks take in a body cursor's index; none
    // when the pages are not counted yet or the cursor is outside the body.
    std::optional<std::pair<size_t, size_t>> body_pages_holding(Cursor const&) const;
    // Of the pages [first, end) holding a body cursor's top-level block, those that hold its
    // child at the cursor's path (every one for a top-level cursor), with the children of the
    // block's pieces on the pages before them.
    struct ChildPages {
        size_t first { 0 };
        size_t end { 0 };
        uint64_t children_before { 0 };
    };
    ChildPages pages_of_child(Cursor const&, size_t first, size_t end) const;
    // The children of top-level body block `top` that its pieces on the pages before page `p`
    // passed, from the state the page's count met; nothing when the page does not go on with
    // a container of that block.
    std::optional<uint64_t> children_met_before(size_t p, uint64_t top) const;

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
    // Where a line's entries stand among its glyphs, as the count found them: the build takes
    // them over instead of reading the glyphs again (`known` unless the line is too long, or
    // more glyphs than `first` holds stand before its entries). One word: a page keeps one for
    // each of its lines.
    struct LineEntries {
        static constexpr size_t first_limit = size_t(1) << 8;
        static constexpr size_t end_limit = size_t(1) << 22;
        uint32_t first : 8 { 0 };
        uint32_t end : 22 { 0 };
        uint32_t one_entry_each : 1 { 1 };
        uint32_t known : 1 { 0 };
    };
    static_assert(sizeof(LineEntries) == 4);
    // What counting a page finds: its items, their glyph entries and the stories they show,
    // each line's entries in the walk's order.
    struct PageCounts {
        size_t items { 0 };
        size_t glyphs { 0 };
        std::vector<LineEntries> lines;
        // The stories other than the body, each once, and the range of the body's top-level
        // entries that the page's body items stand in.
        std::vector<Story> stories;
        bool has_body { false };
        uint32_t body_first { 0 };
        uint32_t body_last { 0 };
        // The page's top-level body blocks that advance the index of the body's blocks.
        uint32_t body_advances { 0 };
    };
    // The items of one page once built, and the memory of their glyphs (freed after them).
    struct BuiltItems {
        // The page's blocks, which the items' glyphs may point into.
        std::shared_ptr<PageLayout const> layout;
        std::pmr::monotonic_buffer_resource glyph_memory;
        std::vector<CanvasItem> items;
        // Per item, the glyph entries of the page's items before it.
        std::vector<size_t> glyphs_before;
    };
    // The built items of a page, set once by the first query that needs them.
    class LazyItems {
    public:
        LazyItems() = default;
        LazyItems(LazyItems&& other) noexcept
            : m_built(other.m_built.exchange(nullptr))
            , m_used(other.m_used.load())
        {
        }
        LazyItems& operator=(LazyItems&& other) noexcept
        {
            if (this != &other) {
                reset();
                m_built.store(other.m_built.exchange(nullptr));
                m_used.store(other.m_used.load());
            }
            return *this;
        }
        LazyItems(LazyItems const&) = delete;
        LazyItems& operator=(LazyItems const&) = delete;
        ~LazyItems() { reset(); }

        BuiltItems const* get() const { return m_built.load(std::memory_order_acquire); }
        // Marks the items read; whether they were since the last call.
        void use() const { m_used.store(true, std::memory_order_relaxed); }
        bool take_used() const { return m_used.exchange(false, std::memory_order_relaxed); }
        void set(std::unique_ptr<BuiltItems> built) const { m_built.store(built.release(), std::memory_order_release); }
        void reset() { delete m_built.exchange(nullptr); }

    private:
        mutable std::atomic<BuiltItems*> m_built { nullptr };
        mutable std::atomic<bool> m_used { false };
    };
    // One page: the state the build meets it with and leaves it in (shared with the pages
    // beside it that meet or leave the same), its counts, its items once built.
    struct PageItems {
        SharedPage page;
        uint64_t number { 0 };
        std::shared_ptr<BuildState const> start;
        std::shared_ptr<BuildState const> end;
        PageCounts counts;
        // Names what the items are built from (`page_items_id`).
        uint64_t id { 0 };
        LazyItems built;
        // When its blocks or items were last read, as the releases saw it.
        rendering::MonotonicTime last_used {};
    };
    // A count of no more pages than this keeps them rendered.
    static constexpr size_t kept_rendered_up_to = 8;
    static bool same_paragraph(Cursor const&, Cursor const&);
    // Whether page `p` may hold items of a story, and of a cursor's paragraph.
    bool page_shows(size_t p, Story const&) const;
    bool page_may_hold(size_t p, Cursor const&) const;
    // The built items of page `p`, built now when they are not.
    BuiltItems const& page_items(size_t p) const;
    // Calls `visit(i)` for each item of the cursor's paragraph in order until it returns true.
    template<typename Visit>
    void for_each_paragraph_item(Cursor const&, Visit&& visit) const;
    // Visits the paragraph's items from page `first` on, until `visit` answers true; the page
    // that answered is kept as the next search's hint.
    template<typename Visit>
    void visit_paragraph_items_from(size_t first, Cursor const&, Visit&& visit) const;

    // What counting a page reads of its blocks, copied into one array ahead of the count (pages
    // apart, on several threads) so that the count, which goes from page to page, walks it in
    // order instead of following every block's children where they lie: per block what the
    // walk reads, the children of each block side by side, each line's character positions.
    struct FlatBlock {
        LayoutBlockKind kind { LayoutBlockKind::Empty };
        bool is_split { false };
        bool repeated { false };
        uint32_t block_id { 0 };
        uint32_t section_index { 0 };
        // Lines: their glyph entries and where they stand.
        uint32_t entries { 0 };
        LineEntries line;
        std::optional<int64_t> comment_id;
        std::span<FlatBlock const> children;
        // Where the children stand in the page's array while it is filled.
        uint32_t first_child { 0 };
        uint32_t child_count { 0 };

        bool has_children() const { return kind == LayoutBlockKind::Paragraph || kind == LayoutBlockKind::Comment || kind == LayoutBlockKind::Container; }
    };
    struct FlatNotes {
        std::optional<int64_t> note_id;
        std::span<FlatBlock const> blocks;
    };
    struct FlatPage {
        std::vector<FlatBlock> blocks;
        std::span<FlatBlock const> header;
        std::span<FlatBlock const> body;
        std::vector<FlatNotes> footnotes;
        std::vector<FlatNotes> endnotes;
        std::span<FlatBlock const> footer;
        uint64_t section_index { 0 };
        bool section_first { false };
        // Too deep to copy: counted from the blocks themselves.
        bool complete { false };
    };
    static FlatPage flat_page(PageLayout const&);
    // The same read from a page's paginated nodes, as rendering them for a walk over the text
    // would give its blocks, without rendering them.
    static FlatPage flat_page(rendering::PaginatedPage const&);
    // Where the items of one page go while it is built; when it is only counted, the counts.
    struct PageBuild {
        std::vector<CanvasItem>* items;
        std::pmr::memory_resource* glyph_memory;
        PageCounts* counts;
        // While built, the lines as counted, those not reached yet.
        std::span<LineEntries const>* lines { nullptr };
    };
    template<typename Page>
    void build_page(Page const&, uint64_t number, BuildState&, PageBuild) const;
    template<typename Block>
    void add_blocks(std::span<Block const>, Cursor& tmpl, BuildState&, PageBuild) const;
    template<typename Block>
    void add_element_block(Block const&, Cursor& tmpl, BuildState&, PageBuild) const;
    void add_line(LayoutBlock const& line, Cursor& running, PageBuild) const;
    void add_line(FlatBlock const& line, Cursor& running, PageBuild) const;
    static void add_counted_line(size_t entries, LineEntries const&, Cursor& running, PageCounts&);
    // Counts page `i` from the state before it, from its blocks copied ahead if they were, else
    // from its layout, else from its nodes when it is not rendered, else from its text (its
    // kept blocks, or rendered now); `state` becomes the state after it.
    PageItems count_page(size_t i, PageLayout const*, std::shared_ptr<BuildState const>& state, FlatPage const*) const;
    static bool same_state(std::shared_ptr<BuildState const> const&, std::shared_ptr<BuildState const> const&);
    static std::shared_ptr<BuildState const> const& initial_state();
    // The first item and glyph entry of every page, from the pages' counts.
    void sum_counts();
    // A build of the same number of pages where few changed (at most `few_changed_pages`, or
    // one in `changed_share` of them): those are counted again where they stand, with the
    // pages after them whose count they change.
    static constexpr size_t few_changed_pages = 64;
    static constexpr size_t changed_share = 16;
    bool recount_in_place();

    Rect glyph_view_rect(LayoutGlyph const&) const;

    std::vector<SharedPage> m_pages;
    rendering::MonotonicTime m_laid_out_at {};
    std::optional<Rect> m_shown;
    // `m_shown` and a view's height above and below it, once shown.
    std::optional<Rect> near_view() const;
    std::vector<PageItems> m_page_items;
    // The items of the pages let go (`let_pages_go`), each without its page, named by it
    // weakly, until the next `rebuild_items` takes them over or drops them.
    std::vector<std::pair<std::weak_ptr<rendering::RenderedPage const>, PageItems>> m_items_aside;
    // The items to take over: those aside, their pages where they still live, else the
    // current ones.
    std::vector<PageItems> take_previous_items();
    // Per page, the index of its first item and of its first glyph entry; one more entry for
    // the totals.
    std::vector<size_t> m_first_item;
    std::vector<size_t> m_first_glyph;
    // Per page, the top-level body blocks before it that advance the body's index.
    std::vector<uint64_t> m_body_advances_before;
    bool m_built { false };
    // The page where the paragraph last sought was found: a paragraph of a table over many
    // pages is sought from there, not from the table's first page (a copy starts without it).
    struct PageHint {
        mutable std::atomic<size_t> page { std::numeric_limits<size_t>::max() };
        PageHint() = default;
        PageHint(PageHint const&) { }
        PageHint& operator=(PageHint const&)
        {
            page.store(std::numeric_limits<size_t>::max(), std::memory_order_relaxed);
            return *this;
        }
    };
    PageHint m_paragraph_page;
    size_t m_reused_pages { 0 };
    uint64_t m_released_pages { 0 };
    float m_scale { 1 };
    Vec2 m_offset {};
};

template<typename Visit>
void Canvas::for_each_paragraph_item(Cursor const& cursor, Visit&& visit) const
{
    size_t const count = m_page_items.size();
    auto holds = [&](size_t p) {
        if (!page_may_hold(p, cursor))
            return false;
        auto const& items = page_items(p).items;
        return std::any_of(items.begin(), items.end(), [&](CanvasItem const& item) { return same_paragraph(item.cursor, cursor); });
    };
    // A paragraph's lines stand on pages in a row: from the page it was last found on, back to
    // the first of them.
    size_t first = 0;
    size_t const hint = m_paragraph_page.page.load(std::memory_order_relaxed);
    if (hint < count && holds(hint)) {
        first = hint;
        while (first > 0 && holds(first - 1))
            --first;
    }
    visit_paragraph_items_from(first, cursor, visit);
}

template<typename Visit>
void Canvas::visit_paragraph_items_from(size_t first, Cursor const& cursor, Visit&& visit) const
{
    for (size_t p = first; p < m_page_items.size(); ++p) {
        if (!page_may_hold(p, cursor))
            continue;
        auto const& items = page_items(p).items;
        for (size_t k = 0; k < items.size(); ++k) {
            if (same_paragraph(items[k].cursor, cursor) && visit(m_first_item[p] + k)) {
                m_paragraph_page.page.store(p, std::memory_order_relaxed);
                return;
            }
        }
    }
}

}
