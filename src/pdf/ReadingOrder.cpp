/*
 * Decides in which order the blocks of a page are read. reading_order first tallies characters by
 * rotation and letters by direction, which fixes the page's main rotation and whether it reads
 * left to right. A crowded page is then simply sorted by rows; otherwise find_tables numbers table
 * cells and widens the blocks' ex_ and ey_ extents, and sort walks the blocks with before, which
 * compares those extents. find_tables has to run before sort, as the comparisons read what it
 * writes into the blocks.
 */
#include "pdf/TextStructure.h"

#include "pdf/StableSort.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <unicode/uchar.h>

namespace quarvel::pdf::text {

namespace {

// Cells of a table line up within these fractions of their font size.
constexpr double table_column_slack = 0.3;
constexpr double table_row_slack = 0.5;
// Past this many blocks a page is read by rows (top, then left edge): the order of blocks
// compares them three at a time.
constexpr size_t most_ordered_blocks = 500;

// Starting values for running minima and maxima: the first real coordinate replaces them, and a
// limit nobody sets stays without effect.
constexpr double lowest = -std::numeric_limits<double>::infinity();
constexpr double highest = std::numeric_limits<double>::infinity();

// Works on the caller's blocks in place: find_tables changes their table numbers and extents, and
// the const methods after it only read them. `primary` is a rotation from 0 to 3.
struct Order {
    std::vector<Block>& blocks;
    uint8_t primary { 0 };
    bool left_to_right { true };

    // Blocks that form a table: a block, the nearest to its right, the nearest below and the
    // nearest below-right line up as four cells do.
    void find_tables()
    {
        // Tables are numbered from 0, and a negative number means no table. The numbers are not
        // reset here, so blocks must come in with a negative one.
        int tables = 0;
        for (auto& block : blocks) {
            block.ex_min = block.x_min, block.ex_max = block.x_max, block.ey_min = block.y_min, block.ey_max = block.y_max;
            Block* right = nullptr;
            Block* below = nullptr;
            Block* diagonal = nullptr;
            double right_x = highest, below_y = highest, diagonal_x = highest, diagonal_y = highest;
            // Picks the three candidate cells by the blocks' own boxes; y grows downwards, so a
            // block below has the larger y_min.
            for (auto& other : blocks) {
                if (&other == &block)
                    continue;
                if (other.y_min <= block.y_max && other.y_max >= block.y_min && other.x_min > block.x_max && other.x_min < right_x) {
                    right_x = other.x_min;
                    right = &other;
                } else if (other.x_min <= block.x_max && other.x_max >= block.x_min && other.y_min > block.y_max && other.y_min < below_y) {
                    below_y = other.y_min;
                    below = &other;
                } else if (other.x_min > block.x_max && other.x_min < diagonal_x && other.y_min > block.y_max && other.y_min < diagonal_y) {
                    // A later block replaces the diagonal only when it is nearer on both axes; if
                    // each of two wins on one axis, the earlier in the list stays.
                    diagonal_x = other.x_min;
                    diagonal_y = other.y_min;
                    diagonal = &other;
                }
            }
            if (!right || !below || !diagonal)
                continue;
            auto x_overlap = [](Block const* a, Block const* b) { return a->x_min <= b->x_max && a->x_max >= b->x_min; };
            auto y_overlap = [](Block const* a, Block const* b) { return a->y_min <= b->y_max && a->y_max >= b->y_min; };
            // The four must form a grid: the diagonal shares its column with `right` and its row
            // with `below`, and no other pair among the three found shares a row or column.
            if (x_overlap(below, diagonal) || y_overlap(right, diagonal) || x_overlap(right, below) || y_overlap(right, below) || !(x_overlap(diagonal, right) && y_overlap(diagonal, below)))
                continue;
            // The smallest font sets the tolerance for all four: with sizes 12, 10, 10 and 11 the
            // cells may be off by 3 across and 5 down.
            double size = block.font_size;
            for (Block const* cell : { right, below, diagonal })
                size = std::min(size, cell->font_size);
            double const dx = size * table_column_slack;
            double const dy = size * table_row_slack;
            auto centre_x = [](Block const* b) { return (b->x_max + b->x_min) / 2; };
            auto centre_y = [](Block const* b) { return (b->y_max + b->y_min) / 2; };
            // Columns may agree by centre, left edge or right edge, and rows by centre, top or
            // bottom, so centred and right-aligned cells count too. One agreement on each axis is
            // enough, but it has to hold for both columns or both rows.
            int in_x = 0, in_y = 0;
            if (std::fabs(centre_x(&block) - centre_x(below)) <= dx && std::fabs(centre_x(right) - centre_x(diagonal)) <= dx)
                ++in_x;
            if (std::fabs(centre_y(&block) - centre_y(right)) <= dy && std::fabs(centre_y(below) - centre_y(diagonal)) <= dy)
                ++in_y;
            if (std::fabs(block.x_min - below->x_min) <= dx && std::fabs(right->x_min - diagonal->x_min) <= dx)
                ++in_x;
            if (std::fabs(block.x_max - below->x_max) <= dx && std::fabs(right->x_max - diagonal->x_max) <= dx)
                ++in_x;
            if (std::fabs(block.y_min - right->y_min) <= dy && std::fabs(below->y_min - diagonal->y_min) <= dy)
                ++in_y;
            if (std::fabs(block.y_max - right->y_max) <= dy && std::fabs(below->y_max - diagonal->y_max) <= dy)
                ++in_y;
            if (in_x == 0 || in_y == 0)
                continue;
            // A quad that touches a numbered cell takes over its number, which lets a table grow
            // from overlapping quads: after one quad got 0, the next one sharing two of its cells
            // gives max(0, negative) = 0 to its new cells.
            int table = std::max({ block.table, right->table, below->table, diagonal->table });
            if (table < 0)
                table = tables++;
            block.table = right->table = below->table = diagonal->table = table;
        }
        // A table's cells read as the whole table against the blocks around it.
        struct Envelope {
            double x0 { highest }, y0 { highest }, x1 { lowest }, y1 { lowest };
        };
        std::vector<Envelope> envelopes(static_cast<size_t>(tables));
        for (auto const& block : blocks) {
            if (block.table < 0)
                continue;
            auto& envelope = envelopes[size_t(block.table)];
            envelope.x0 = std::min(envelope.x0, block.ex_min);
            envelope.x1 = std::max(envelope.x1, block.ex_max);
            envelope.y0 = std::min(envelope.y0, block.ey_min);
            envelope.y1 = std::max(envelope.y1, block.ey_max);
        }
        for (auto& block : blocks) {
            if (block.table < 0)
                continue;
            auto const& envelope = envelopes[size_t(block.table)];
            // Only the extents are shared; x_min and the other plain edges stay the cell's own,
            // and before needs them to order cells within the table.
            block.ex_min = envelope.x0, block.ex_max = envelope.x1, block.ey_min = envelope.y0, block.ey_max = envelope.y1;
        }
        // Other blocks reach sideways as far as blocks below them do, up to their neighbours.
        for (auto& block : blocks) {
            if (block.table >= 0)
                continue;
            // The nearest edges among blocks that share some height with this one; without such a
            // neighbour the limit stays infinite.
            double right_limit = highest, left_limit = lowest;
            for (auto const& other : blocks) {
                if (&other == &block || !(block.y_min <= other.y_max && block.y_max >= other.y_min))
                    continue;
                if (other.x_min < right_limit && other.x_min > block.x_max)
                    right_limit = other.x_min;
                if (other.x_max > left_limit && other.x_max < block.x_min)
                    left_limit = other.x_max;
            }
            for (auto const& other : blocks) {
                if (&other == &block)
                    continue;
                // A lower block that ends past the limit is ignored, not cut to it. A title at 50
                // to 150 above columns at 50 to 280 and 300 to 530, with nothing beside it, grows
                // to 530, overlaps both columns and so precedes both by the first rule. The plain
                // edges of the others are compared, so the visiting order does not matter.
                if (other.x_max > block.ex_max && other.x_max <= right_limit && other.y_min >= block.y_max)
                    block.ex_max = other.x_max;
                if (other.x_min < block.ex_min && other.x_min >= left_limit && other.y_min >= block.y_max)
                    block.ex_min = other.x_min;
            }
        }
    }

    // `a` comes before `b` by the first rule: they overlap across the page and `a` is higher.
    bool before_by_rule1(Block const& a, Block const& b) const
    {
        // Overlap is measured along the lines of the page's main rotation: in x for 0 and 2, in y
        // for 1 and 3. Ranges that merely touch count as overlapping.
        bool overlap = false;
        if (primary == 0 || primary == 2)
            overlap = (a.ex_min <= b.ex_min && b.ex_min <= a.ex_max) || (b.ex_min <= a.ex_min && a.ex_min <= b.ex_max);
        else
            overlap = (a.ey_min <= b.ey_min && b.ey_min <= a.ey_max) || (b.ey_min <= a.ey_min && a.ey_min <= b.ey_max);
        // "Higher" turns with the main rotation: from the top for 0, from the right for 1, from
        // the bottom for 2, from the left for 3. The comparisons are strict, so a block never
        // precedes itself.
        switch (primary) {
        case 0:
            return overlap && a.ey_min < b.ey_min;
        case 1:
            return overlap && a.ex_max > b.ex_max;
        case 2:
            return overlap && a.ey_max > b.ey_max;
        default:
            return overlap && a.ex_min < b.ex_min;
        }
    }

    // `a` comes before `b` by the second rule: `a` ends before `b` starts in reading direction.
    bool before_by_rule2(Block const& a, Block const& b) const
    {
        // Uses the rotation of `a`, not the page's main one. Right-to-left text turns it by half:
        // 0 becomes 2, and then `a` must lie to the right of `b`.
        int rotation = a.rotation;
        if (!left_to_right)
            rotation = (rotation + 2) % 4;
        switch (rotation) {
        case 0:
            return a.ex_max - b.ex_min <= 0;
        case 1:
            return a.ey_min - b.ey_max <= 0;
        case 2:
            return b.ex_max - a.ex_min <= 0;
        default:
            return b.ey_min - a.ey_max <= 0;
        }
    }

    // Whether `a` must be read before `b`, with a few blocks recently found to stand between
    // two others.
    bool before(size_t a_index, size_t b_index, std::vector<size_t>& cache) const
    {
        Block const& a = blocks[a_index];
        Block const& b = blocks[b_index];
        // Cells of one table have identical extents, so the rules below could not separate them.
        // Their own boxes decide: within a row by reading direction, otherwise the cell that ends
        // above the other comes first.
        if (b.table >= 0 && b.table == a.table) {
            bool earlier = false;
            if (left_to_right)
                earlier = a.x_max <= b.x_min && a.y_min <= b.y_max && a.y_max >= b.y_min;
            else
                earlier = a.x_min >= b.x_max && a.y_min <= b.y_max && a.y_max >= b.y_min;
            return earlier || a.y_max <= b.y_min;
        }
        if (before_by_rule1(a, b))
            return true;
        if (!before_by_rule2(a, b))
            return false;
        // Not when a third block comes after `b` and before `a` by the first rule.
        for (size_t i = 0; i < cache.size(); ++i) {
            // The cache may hold `a` or `b` itself; the strict first rule then fails for that
            // pair, so no check is needed here. A typical hit: `a` at x 50 to 280, y 400, `b` at x
            // 300 to 530, y 100, and a heading across both at y 300. `a` lies left of `b`, but the
            // heading parts them, so `a` does not come first.
            Block const& between = blocks[cache[i]];
            if (before_by_rule1(b, between) && before_by_rule1(between, a)) {
                // Moves the hit to the front, so the blocks that separated pairs most recently are
                // tried first.
                std::rotate(cache.begin(), cache.begin() + std::ptrdiff_t(i), cache.begin() + std::ptrdiff_t(i) + 1);
                return false;
            }
        }
        for (size_t c = 0; c < blocks.size(); ++c) {
            if (c == a_index || c == b_index)
                continue;
            if (before_by_rule1(b, blocks[c]) && before_by_rule1(blocks[c], a)) {
                // Keeps at most four entries and drops the one at the back. Every entry is tested
                // anew for each pair, so the cache saves scans without changing the answer.
                cache.insert(cache.begin(), c);
                if (cache.size() > 4)
                    cache.pop_back();
                return false;
            }
        }
        return true;
    }

    // A topological sort of the blocks by the two rules, depth first, each block after all it
    // must follow.
    std::vector<size_t> sort() const
    {
        std::vector<size_t> sorted;
        sorted.reserve(blocks.size());
        std::vector<bool> visited(blocks.size(), false);
        struct Frame {
            size_t block;
            size_t next;
        };
        // An explicit stack in place of recursion. `next` is the candidate predecessor a block
        // tries next, so it resumes where it stopped once a predecessor is finished.
        std::vector<Frame> stack;
        for (size_t start = 0; start < blocks.size(); ++start) {
            if (visited[start])
                continue;
            std::vector<size_t> cache;
            visited[start] = true;
            stack.push_back({ start, 0 });
            while (!stack.empty()) {
                Frame& frame = stack.back();
                // All candidates were tried, so whatever had to come first is already in `sorted`
                // and the block can follow.
                if (frame.next >= blocks.size()) {
                    sorted.push_back(frame.block);
                    stack.pop_back();
                    continue;
                }
                // Advanced before the push below, which may move the frames and leave the
                // reference dangling; `frame` must not be used after it.
                size_t const other = frame.next++;
                if (visited[other] || !before(other, frame.block, cache))
                    continue;
                // Marked when pushed, not when finished: a block still on the stack is not entered
                // again, so the walk ends even if the rules run in a circle, and each block is
                // listed once.
                visited[other] = true;
                stack.push_back({ other, 0 });
            }
        }
        return sorted;
    }
};

}

ReadingOrder reading_order(std::vector<Block>& blocks, std::vector<Word> const& words, std::vector<PageGlyph> const& glyphs)
{
    Order order { blocks };
    uint64_t characters[4] = {};
    long direction = 0;
    for (auto const& block : blocks) {
        characters[block.rotation & 3] += block.characters;
        for (auto const& line : block.lines) {
            for (int word : line.words) {
                for (uint32_t glyph : words[size_t(word)].glyphs) {
                    uint32_t const c = glyphs[glyph].character;
                    Direction const of = direction_of(c);
                    // Digits, spaces and punctuation add nothing: 30 Latin and 45 Arabic letters
                    // give -15, and the page reads right to left.
                    direction += of == Direction::LeftToRight ? 1 : of == Direction::RightToLeft ? -1 : 0;
                }
            }
        }
    }
    for (uint8_t rotation = 1; rotation < 4; ++rotation) {
        // Strictly greater, so a tie goes to the lower rotation: counts of 40, 90, 0 and 90 choose
        // 1.
        if (characters[rotation] > characters[order.primary])
            order.primary = rotation;
    }
    // A page without letters, such as one of figures only, has a sum of 0 and counts as left to
    // right.
    order.left_to_right = direction >= 0;

    ReadingOrder result;
    result.left_to_right = order.left_to_right;
    // This path leaves table numbers and extents as they came in; only the order and the direction
    // are returned.
    if (blocks.size() > most_ordered_blocks) {
        result.blocks.resize(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i)
            result.blocks[i] = i;
        stable_sort_by(result.blocks, [&](size_t a, size_t b) {
            return blocks[a].y_min < blocks[b].y_min || (blocks[a].y_min == blocks[b].y_min && blocks[a].x_min < blocks[b].x_min);
        });
        return result;
    }
    order.find_tables();
    result.blocks = order.sort();
    return result;
}

// Sorts a code point by its ICU bidirectional class. Both kinds of digits get a result of their
// own, so that they are not taken for letters of either direction, and all remaining classes are
// neutral.
Direction direction_of(uint32_t c)
{
    switch (u_charDirection(UChar32(c))) {
    case U_LEFT_TO_RIGHT:
        return Direction::LeftToRight;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
        return Direction::RightToLeft;
    case U_EUROPEAN_NUMBER:
    case U_ARABIC_NUMBER:
        return Direction::Number;
    default:
        return Direction::Neutral;
    }
}

}
