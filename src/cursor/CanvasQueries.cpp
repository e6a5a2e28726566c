/*
 * Turns points into cursors, cursors into caret rectangles, and pairs of cursors into glyph ranges
 * or text, over pages of items, each a line of glyphs. Stepping, word and caret queries first call
 * locate() for an item index and a glyph index, then look at nearby glyphs or at items whose
 * container is the same story. The page walks add m_first_item[p] to a position within a page to
 * get a document-wide item index. Stepping and point lookup share the cluster helpers, so a
 * character and its marks are treated as one unit.
 */
#include "cursor/Canvas.h"

#include "rendering/text/BreakClass.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarvel::cursor {

namespace {

bool is_white_space(uint32_t c)
{
    switch (c) {
    case '\t':
    case '\n':
    case 0x0B:
    case 0x0C:
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        // The range stops at 0x200A, so the zero-width space 0x200B does not separate words, while
        // the no-break space 0xA0 above does.
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_ascii_punctuation(uint32_t c)
{
    // The four ranges are the printable ASCII characters that are neither letters, digits nor
    // space. Underscore (95) is among them, so "a_b" breaks into three words; punctuation outside
    // ASCII returns false and groups with letters.
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

Rect shrunk(Rect rect, float by)
{
    return Rect { rect.min_x + by, rect.min_y + by, rect.max_x - by, rect.max_y - by };
}

Rect grown(Rect rect, float by)
{
    return shrunk(rect, -by);
}

// A block's clip leaves out its edges, which its neighbours' lines may touch.
constexpr float clip_margin = 0.5f;

bool overlaps(Rect const& a, Rect const& b)
{
    // Comparisons are inclusive: rectangles that merely touch overlap, and so does a rectangle of
    // zero width, which is what lets an empty line be found at all.
    return a.min_x <= b.max_x && a.max_x >= b.min_x && a.min_y <= b.max_y && a.max_y >= b.min_y;
}

bool same_paragraph_path(Cursor const& a, Cursor const& b)
{
    // Compares the path alone, not the container or the character. Callers pass cursors already
    // known to belong to the same story.
    return a.path == b.path;
}

// Whether the point (page coordinates) lies on the text of one of the block's lines, from its
// first glyph to its last.
bool over_text(LayoutBlock const& block, float x, float y)
{
    if (block.kind == LayoutBlockKind::Line) {
        // The united rectangle also covers gaps between glyphs, but not an indent before the first
        // glyph or the blank space after the last one.
        Rect text = Rect::empty();
        for (auto const& glyph : block.glyphs) {
            if (glyph.has_rect())
                text.unite(glyph.rect);
        }
        return !text.is_empty() && contains(text, x, y);
    }
    return std::any_of(block.children.begin(), block.children.end(), [&](LayoutBlock const& child) { return over_text(child, x, y); });
}

}

// Gathers, in glyph order, a cursor before each run of word characters and each run of
// punctuation, plus one after the line's last glyph. For "ab, cd" these stand before 'a', before
// ',', before 'c' and after 'd'. White space starts no run, so the span from one boundary to the
// next includes the spaces that follow a word.
std::vector<Cursor> CanvasItem::word_boundaries() const
{
    std::vector<Cursor> boundaries;
    // Starting as if after a space makes the first visible character of the line a boundary.
    uint32_t previous = ' ';
    for (size_t g = 0; g < glyphs.size(); ++g) {
        LayoutGlyph const& glyph = glyphs[g];
        // Skipping leaves `previous` untouched, so a glyph of these kinds in the middle of a word
        // does not split it.
        if (glyph.kind >= 3)
            continue;
        uint32_t const c = glyph.code_point;
        if (is_white_space(c)) {
            previous = c;
            continue;
        }
        if (is_white_space(previous) || is_ascii_punctuation(previous) != is_ascii_punctuation(c))
            boundaries.push_back(glyph_cursor(g));
        previous = c;
    }
    if (!glyphs.empty()) {
        // Added whatever the last glyph is, even a space, so a line with glyphs has at least one
        // boundary and its last word has an end.
        Cursor end = glyph_cursor(glyphs.size() - 1);
        end.is_after_character = true;
        boundaries.push_back(end);
    }
    return boundaries;
}

// Searches backwards from `before`, which is itself excluded. With pages whose first items are 0
// and 10 and `before` 12, it tries 11 and 10, then 9 down to 0.
std::optional<size_t> Canvas::previous_item_of_story(size_t before, Story const& story) const
{
    before = std::min(before, item_count());
    if (before == 0)
        return std::nullopt;
    // Only the pages that show the story are built and read.
    for (size_t p = page_of_item(before - 1) + 1; p-- > 0;) {
        if (!page_shows(p, story))
            continue;
        auto const& items = page_items(p).items;
        size_t const first = m_first_item[p];
        // The bound is `before` on the starting page and the page's end on earlier ones. The
        // decrement happens inside the condition, so the unsigned index never drops below `first`.
        for (size_t j = std::min(before, first + items.size()); j-- > first;) {
            if (items[j - first].cursor.container == story)
                return j;
        }
    }
    return std::nullopt;
}

std::optional<size_t> Canvas::next_item_of_story(size_t after, Story const& story) const
{
    // The first test also keeps `after + 1` from wrapping to 0 when `after` is the largest size_t.
    if (after >= item_count() || after + 1 >= item_count())
        return std::nullopt;
    for (size_t p = page_of_item(after + 1); p < m_page_items.size(); ++p) {
        if (!page_shows(p, story))
            continue;
        auto const& items = page_items(p).items;
        size_t const first = m_first_item[p];
        for (size_t j = std::max(after + 1, first); j < first + items.size(); ++j) {
            if (items[j - first].cursor.container == story)
                return j;
        }
    }
    return std::nullopt;
}

std::optional<size_t> Canvas::first_item_of_story(Story const& story) const
{
    if (item_count() == 0)
        return std::nullopt;
    // next_item_of_story() excludes the index it is given, so item 0 has to be tested here.
    if (item(0).cursor.container == story)
        return 0;
    return next_item_of_story(0, story);
}

Rect Canvas::glyph_view_rect(LayoutGlyph const& glyph) const
{
    return to_view(glyph.rect);
}

namespace {

// Whether glyph `g` of a line continues the character of the glyph before it.
bool continues_previous(CanvasItem const& item, size_t g)
{
    // An index one past the last glyph is allowed and gives false, which lets callers ask about `g
    // + 1` without checking the line's length.
    if (g == 0 || g >= item.glyphs.size())
        return false;
    auto const& before = item.glyphs[g - 1];
    auto const& glyph = item.glyphs[g];
    return before.has_code_point() && glyph.has_code_point() && rendering::continues_cluster(before.code_point, glyph.code_point);
}

// The glyph that starts the character whose glyph is `g`.
size_t cluster_start(CanvasItem const& item, size_t g)
{
    // Ends at glyph 0 at the latest, since continues_previous() is false there. For a letter at 3
    // with marks at 4 and 5, starting from 5 gives 3.
    while (continues_previous(item, g))
        --g;
    return g;
}

}

// Moves from after a character to before it, or else to the start of the character before. At the
// first glyph of a line it goes on to the story's previous item; with none, the cursor stays put.
void Canvas::step_back(Cursor& cursor) const
{
    if (!m_built)
        return;
    if (cursor.is_after_character) {
        cursor.is_after_character = false;
        // Only where the canvas shows that character (it may not yet show text just typed).
        if (auto location = locate(cursor)) {
            CanvasItem const& line = item(location->item);
            Cursor const at = line.glyph_cursor(location->glyph);
            // Checks that locate() found this very character. If it found another, only the flag
            // changes and the cursor keeps its index.
            if (at.container == cursor.container && at.path == cursor.path && at.char_i == cursor.char_i)
                cursor = line.glyph_cursor(cluster_start(line, location->glyph));
        }
        return;
    }
    auto location = locate(cursor);
    if (!location)
        return;
    CanvasItem const& item = this->item(location->item);
    if (location->glyph > 0) {
        // Going through cluster_start() skips marks: from 'x' at glyph 2, after a letter at 0 and
        // its mark at 1, the cursor lands on 0.
        cursor = item.glyph_cursor(cluster_start(item, location->glyph - 1));
        return;
    }
    auto previous = previous_item_of_story(location->item, cursor.container);
    if (!previous)
        return;
    CanvasItem const& earlier = this->item(*previous);
    if (earlier.glyphs.empty()) {
        cursor = earlier.cursor;
        return;
    }
    // Across paragraphs, the place after the last character is a stop of its own. Within a wrapped
    // paragraph it is the same text position as the start of the next line, so the step goes
    // before the last character; otherwise the key press would seem to do nothing.
    bool const after = !same_paragraph_path(earlier.cursor, cursor);
    size_t const final = earlier.glyphs.size() - 1;
    Cursor last = earlier.glyph_cursor(after ? final : cluster_start(earlier, final));
    last.is_after_character = after;
    cursor = last;
}

// Counterpart of step_back(). In a paragraph "ab" the stops are before 'a', before 'b' and after
// 'b', then the start of the next item in the story.
void Canvas::step_forward(Cursor& cursor) const
{
    if (!m_built)
        return;
    auto location = locate(cursor);
    if (!location)
        return;
    CanvasItem const& item = this->item(location->item);
    size_t g = location->glyph;
    // A character's marks and joined parts are stepped over with it.
    while (!cursor.is_after_character && continues_previous(item, g + 1))
        ++g;
    if (g + 1 < item.glyphs.size()) {
        cursor = item.glyph_cursor(g + 1);
        return;
    }
    // Fails for an item without glyphs, where g + 1 is 1 and the size is 0, so an empty paragraph
    // is left in a single step.
    if (!cursor.is_after_character && g + 1 == item.glyphs.size()) {
        auto next = next_item_of_story(location->item, cursor.container);
        // The stop after the last character exists only at a paragraph's end. If the next item
        // continues the same paragraph, the code below goes straight to that line's first glyph.
        if (!next || !same_paragraph_path(this->item(*next).cursor, cursor)) {
            cursor = item.glyph_cursor(g);
            cursor.is_after_character = true;
            return;
        }
    }
    auto next = next_item_of_story(location->item, cursor.container);
    if (!next)
        return;
    CanvasItem const& later = this->item(*next);
    cursor = later.glyphs.empty() ? later.cursor : later.glyph_cursor(0);
}

std::optional<Cursor> Canvas::next_word_boundary(Cursor const& cursor) const
{
    auto location = locate(cursor);
    if (!location)
        return std::nullopt;
    // Boundaries come in glyph order, so the first one past the cursor is the nearest. Only the
    // cursor's own line is searched; past its last boundary the result is empty.
    for (auto const& boundary : item(location->item).word_boundaries()) {
        if (boundary > cursor)
            return boundary;
    }
    return std::nullopt;
}

void Canvas::select_word_at(Selection& selection) const
{
    auto location = locate(selection.primary);
    if (!location)
        return;
    std::optional<Cursor> start;
    for (auto const& boundary : item(location->item).word_boundaries()) {
        // Keeps overwriting `start`, which ends as the last boundary at or before the cursor. A
        // cursor at the line's final boundary finds no later one, and the selection is left
        // unchanged.
        if (boundary <= selection.primary)
            start = boundary;
    }
    if (!start)
        return;
    auto end = next_word_boundary(*start);
    if (!end)
        return;
    selection.primary = *start;
    selection.secondary = *end;
    selection.active = true;
}

void Canvas::select_paragraph_at(Selection& selection) const
{
    if (!m_built)
        return;
    selection.primary.char_i = 0;
    selection.primary.is_after_character = false;
    // Copied only after the index and flag are reset, so both ends share one container and path.
    selection.secondary = selection.primary;
    selection.secondary.is_after_character = true;
    selection.active = true;
    // The paragraph's characters as the canvas counts them: over all its lines and pieces.
    uint64_t characters = 0;
    for_each_paragraph_item(selection.primary, [&](size_t i) {
        // Each line gives the index just past its last character, and the largest wins. Lines
        // starting at 0 with 5 glyphs and at 5 with 3 give 8, so the selection ends after
        // character 7.
        characters = std::max<uint64_t>(characters, item(i).cursor.char_i + item(i).glyphs.size());
        return false;
    });
    selection.secondary.char_i = characters > 0 ? characters - 1 : 0;
}

std::optional<Cursor> Canvas::story_end(Cursor const& cursor) const
{
    if (!m_built)
        return std::nullopt;
    // Walks pages and items from the end, so the first item met in the story is its last line.
    // That item always decides the result: if it has no glyph of a kind other than 5, its own
    // cursor is returned.
    for (size_t p = m_page_items.size(); p-- > 0;) {
        if (!page_shows(p, cursor.container))
            continue;
        auto const& items = page_items(p).items;
        for (size_t i = items.size(); i-- > 0;) {
            CanvasItem const& item = items[i];
            if (!(item.cursor.container == cursor.container))
                continue;
            for (size_t g = item.glyphs.size(); g-- > 0;) {
                if (item.glyphs[g].kind == 5)
                    continue;
                Cursor end = item.glyph_cursor(g);
                end.is_after_character = true;
                return end;
            }
            return item.cursor;
        }
    }
    return std::nullopt;
}

std::optional<Rect> Canvas::caret_rect(Cursor const& cursor) const
{
    auto location = locate(cursor);
    if (!location)
        return std::nullopt;
    CanvasItem const& item = this->item(location->item);
    if (location->glyph < item.glyphs.size() && item.glyphs[location->glyph].kind != 5) {
        Rect glyph = glyph_view_rect(item.glyphs[location->glyph]);
        // The caret has no width: both x values are the glyph's right edge when the cursor stands
        // after the character, otherwise its left edge.
        float x = cursor.is_after_character ? glyph.max_x : glyph.min_x;
        return Rect { x, glyph.min_y, x, glyph.max_y };
    }
    // With no usable glyph, as on an empty line, the caret stands at the line's left edge and
    // takes the line's height.
    Rect line = to_view(item.rect);
    return Rect { line.min_x, line.min_y, line.min_x, line.max_y };
}

CanvasRange Canvas::range(Cursor const& a, Cursor const& b) const
{
    CanvasRange range;
    // The ends may come in either order. The pair holds references, so `start` and `end` are the
    // caller's cursors and not copies.
    auto const& [start, end] = a <= b ? std::pair<Cursor const&, Cursor const&>(a, b) : std::pair<Cursor const&, Cursor const&>(b, a);
    auto from = locate(start);
    auto to = locate(end);
    if (!from || !to)
        return range;
    bool through_end = start.is_after_character || end.is_after_character;
    // An end at its paragraph's end position (a search match that ends the paragraph) stands
    // after the paragraph's last character.
    if (!end.is_after_character && end.char_i > 0 && !locate_character(end)) {
        Cursor last = end;
        --last.char_i;
        if (auto found = locate_character(last)) {
            to = found;
            through_end = true;
        }
    }
    range.m_canvas = this;
    range.m_start = start;
    range.m_from = *from;
    range.m_to = *to;
    // An exclusive bound within the last item: for glyph 4 it is 4 when the range stops before
    // that character and 5 when it runs through it.
    range.m_end_glyph = to->glyph + (through_end ? 1 : 0);
    range.m_item = from->item;
    range.m_glyph = from->glyph;
    range.m_done = false;
    return range;
}

// Returns one glyph per call and keeps its place in m_item and m_glyph. Items of other containers
// lying between the two ends are passed over.
std::optional<LayoutGlyph> CanvasRange::next()
{
    while (!m_done) {
        if (m_item > m_to.item || m_item >= m_canvas->item_count()) {
            m_done = true;
            break;
        }
        CanvasItem const& item = m_canvas->item(m_item);
        if (!(item.cursor.container == m_start.container)) {
            ++m_item;
            m_glyph = 0;
            continue;
        }
        if (!m_entered) {
            // Between paragraphs (and cells), a line feed before the next one's glyphs.
            m_entered = true;
            // The first item sets no line feed because m_last_path is still empty, and the wrapped
            // lines of one paragraph share a path, so they add none either.
            m_pending_line_feed = m_last_path && *m_last_path != item.cursor.path;
            m_last_path = item.cursor.path;
        }
        if (m_pending_line_feed) {
            // Cleared before returning, while m_entered stays set, so the next call goes on with
            // this same item's glyphs.
            m_pending_line_feed = false;
            LayoutGlyph line_feed;
            line_feed.kind = 2;
            line_feed.code_point = '\n';
            line_feed.rect = Rect {};
            return line_feed;
        }
        // The end bound applies only to the last item. If it is 0, that item gives no glyphs, yet
        // a line feed before it has already been returned when its paragraph differs.
        size_t const end = m_item == m_to.item ? std::min(m_end_glyph, item.glyphs.size()) : item.glyphs.size();
        // A glyph of kind 5 ends the item: nothing after it on that line is returned.
        if (m_glyph < end && item.glyphs[m_glyph].kind != 5)
            return item.glyphs[m_glyph++];
        ++m_item;
        m_glyph = 0;
        m_entered = false;
    }
    return std::nullopt;
}

std::string Canvas::selected_text(Selection const& selection) const
{
    std::string text;
    // The order of the two ends does not matter, because range() sorts them.
    auto range = this->range(selection.secondary, selection.primary);
    while (auto glyph = range.next()) {
        if (glyph->has_code_point())
            stdx::append_utf8(text, glyph->code_point);
    }
    return text;
}

// Finds the line in `clip` whose vertical middle is closest to y, then the closest character edge
// on it. Lines at exactly the same distance, such as those of neighbouring cells, are all kept and
// told apart afterwards.
std::optional<Cursor> Canvas::position_at_point(Rect const& clip, float x, float y) const
{
    if (!m_built)
        return std::nullopt;
    std::vector<size_t> candidates;
    float nearest = std::numeric_limits<float>::infinity();
    Rect within = clip;
    auto consider = [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
            Rect rect = to_view(item(i).rect);
            if (!overlaps(rect, within))
                continue;
            float distance = std::fabs((rect.min_y + rect.max_y) / 2 - y);
            if (distance < nearest) {
                nearest = distance;
                candidates.clear();
            }
            if (distance == nearest)
                candidates.push_back(i);
        }
    };
    // Every item lies on its page, the pages one below the other: from the page nearest the
    // point outwards, until a page lies farther from it than the nearest line found.
    auto page_distance = [&](PageItems const& page) {
        Rect const rect = to_view(page.page->page_rect);
        return y < rect.min_y ? rect.min_y - y : y > rect.max_y ? y - rect.max_y : 0.0f;
    };
    // The first page whose bottom is not above y. The binary search relies on pages being stored
    // from top to bottom.
    auto const at = static_cast<size_t>(std::partition_point(m_page_items.begin(), m_page_items.end(), [&](PageItems const& page) {
        return to_view(page.page->page_rect).max_y < y;
    }) - m_page_items.begin());
    auto consider_pages = [&] {
        // `nearest` shrinks while consider() runs, so the test is made afresh for each page. Using
        // <= keeps a page that could still hold a line at an equal distance.
        for (size_t p = at; p < m_page_items.size() && page_distance(m_page_items[p]) <= nearest; ++p)
            consider(m_first_item[p], m_first_item[p + 1]);
        for (size_t p = at; p-- > 0 && page_distance(m_page_items[p]) <= nearest;)
            consider(m_first_item[p], m_first_item[p + 1]);
    };
    consider_pages();
    // An empty line has no width: at the very edge of its block (a content control's paragraph
    // in a cell) it lies outside the shrunk clip, and counts within the clip's full extent.
    if (candidates.empty()) {
        // `nearest` is still infinite when no candidate was found, so this second pass again
        // reaches every page.
        within = grown(clip, clip_margin);
        consider_pages();
    }
    if (candidates.empty())
        return std::nullopt;
    // In the order of the items, as a walk over all of them would meet them.
    std::sort(candidates.begin(), candidates.end());
    for (size_t i : candidates) {
        auto const* block = layout_block(item(i).cursor);
        // Among equally near lines, the one whose block contains the point wins outright. If none
        // does, all stay and the horizontal distance decides.
        if (block && contains(to_view(block->rect), x, y)) {
            // This replaces the vector the loop is iterating over, so the break has to follow at
            // once.
            candidates = { i };
            break;
        }
    }
    std::optional<Cursor> best;
    float best_distance = std::numeric_limits<float>::infinity();
    for (size_t i : candidates) {
        CanvasItem const& item = this->item(i);
        for (size_t g = 0; g < item.glyphs.size(); ++g) {
            if (!item.glyphs[g].has_rect())
                continue;
            Rect rect = glyph_view_rect(item.glyphs[g]);
            float left = std::fabs(rect.min_x - x);
            // The closest left edge picks the glyph, then its nearer side picks the flag. With
            // glyphs at 0-10, 10-20 and 20-30, x = 17 gives the place before the third, and x = 28
            // the place after it. On a tie the earlier glyph stays.
            if (left < best_distance) {
                best_distance = left;
                bool const after = std::fabs(rect.max_x - x) < left;
                // Never between a character and its marks: before its first glyph or after
                // its last.
                size_t at = after ? g : cluster_start(item, g);
                while (after && continues_previous(item, at + 1))
                    ++at;
                best = item.glyph_cursor(at);
                best->is_after_character = after;
            }
        }
    }
    // Lines without a glyph that has a rectangle still give a position: the cursor of the first
    // candidate.
    return best ? *best : item(candidates.front()).cursor;
}

// Looks for a container block under the point and searches only inside it, marking a border when
// the press is close to one. Where no container is hit, the search covers all pages together, so a
// click in a margin still finds the nearest line.
std::optional<Cursor> Canvas::pointer_at_point(float x, float y) const
{
    if (!m_built)
        return std::nullopt;
    // Page and block rectangles are tested in page coordinates, whereas the clip,
    // position_at_point() and the border distances use view coordinates. The two must not be
    // mixed.
    Vec2 const at = to_page(x, y);
    for (auto const& page : m_pages) {
        if (!contains(page->page_rect, at.x, at.y))
            continue;
        auto const layout = page->layout();
        for (auto const& block : layout->body) {
            if (block.kind != LayoutBlockKind::Container)
                continue;
            auto const* hit = hit_test(block, at.x, at.y);
            if (!hit)
                continue;
            Rect const clip = shrunk(to_view(hit->rect), clip_margin);
            // Nothing laid out in the block under the pointer: the click names nothing, rather
            // than some other place.
            auto found = position_at_point(clip, x, y);
            if (!found)
                return std::nullopt;
            Cursor result = *found;
            if (result.path.depth > 0) {
                Cursor parent = result;
                // Dropping the last path step gives the enclosing block; a border is reported only
                // if that block is a container.
                parent.path.pop();
                auto const* container = layout_block(parent);
                // A press on a cell's text selects it: only the edge beside it resizes.
                if (container && container->kind == LayoutBlockKind::Container && !over_text(*hit, at.x, at.y)) {
                    // Sides are tried in a fixed order, so near a corner left or right wins over
                    // top or bottom. With clip.min_x at 100.5, x = 103 is 2.5 away and counts as
                    // the left border.
                    if (std::fabs(x - clip.min_x) <= 3)
                        result.border = BorderSide::Left;
                    else if (std::fabs(x - clip.max_x) <= 3)
                        result.border = BorderSide::Right;
                    else if (std::fabs(y - clip.min_y) <= 3)
                        result.border = BorderSide::Top;
                    else if (std::fabs(y - clip.max_y) <= 3)
                        result.border = BorderSide::Bottom;
                }
            }
            return result;
        }
    }
    Rect all = Rect::empty();
    for (auto const& page : m_pages)
        all.unite(to_view(page->page_rect));
    return position_at_point(shrunk(all, clip_margin), x, y);
}

}
