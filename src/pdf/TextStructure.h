#pragma once

#include "pdf/PageGlyph.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The structure a PDF page's text is read into, as pdftotext reads it: words from the pen
// positions and advances of the glyphs, blocks of words that lie together, lines of a block
// by baseline, and the blocks in reading order. Coordinates are page space (points, y down);
// "primary" is along the text's direction, "secondary" across it, for each of the four
// directions (rotation 0 reads left to right, 1 top to bottom, 2 right to left, 3 bottom to
// top).
namespace quarvel::pdf::text {

// Text drawn twice a little apart (fake bold, shadows) is read once: a copy stands within
// these fractions of the font size along and across the text.
constexpr double duplicate_primary = 0.1;
constexpr double duplicate_secondary = 0.2;

// Negative when box `a` starts before box `b` along the primary axis (of `a`'s direction).
template<typename A, typename B>
int primary_order(A const& a, B const& b)
{
    double delta = 0;
    switch (a.rotation) {
    case 0:
        delta = a.x_min - b.x_min;
        break;
    case 1:
        delta = a.y_min - b.y_min;
        break;
    case 2:
        delta = b.x_max - a.x_max;
        break;
    default:
        delta = b.y_max - a.y_max;
        break;
    }
    return delta < 0 ? -1 : delta > 0 ? 1 : 0;
}

// Widens a box, empty while its x_min is past its x_max, to take in `other`'s.
template<typename Box, typename Other>
void take_in(Box& box, Other const& other)
{
    if (box.x_min > box.x_max) {
        box.x_min = other.x_min, box.x_max = other.x_max, box.y_min = other.y_min, box.y_max = other.y_max;
        return;
    }
    box.x_min = std::min(box.x_min, other.x_min);
    box.x_max = std::max(box.x_max, other.x_max);
    box.y_min = std::min(box.y_min, other.y_min);
    box.y_max = std::max(box.y_max, other.y_max);
}

struct Word {
    uint8_t rotation { 0 };
    bool vertical { false };
    double font_size { 0 };
    double x_min { 0 }, x_max { 0 }, y_min { 0 }, y_max { 0 };
    double base { 0 };
    // One glyph (an index into the page's glyphs) per character, and the pen's edges around
    // them: edges[i] to edges[i + 1] along the primary axis is character i.
    std::vector<uint32_t> glyphs;
    std::vector<double> edges;
    // The drawing positions of the first character and just after the last: words drawn one
    // straight after the other may be one word.
    uint32_t first_position { 0 };
    uint32_t end_position { 0 };
    bool space_after { false };
    // The next word of the pool list the word is in; -1 ends it.
    int next { -1 };

    size_t size() const { return glyphs.size(); }
    // Negative when this word starts before `other` along the primary axis.
    int primary_cmp(Word const& other) const;
    // The gap from this word's end to the start of `other`, along the primary axis.
    double primary_delta(Word const& other) const;
};

// Words by baseline, in buckets four points high; each bucket's list is in primary order.
class WordPool {
public:
    explicit WordPool(std::vector<Word>& words)
        : m_words(&words)
    {
    }

    bool empty_range() const { return m_min > m_max; }
    int min_index() const { return m_min; }
    int max_index() const { return m_max; }
    // The bucket of a baseline, kept within the buckets the pool has.
    int index_of(double base) const;
    int head(int index) const { return m_heads[size_t(index - m_min)]; }
    void set_head(int index, int word) { m_heads[size_t(index - m_min)] = word; }
    // Adds a word in its bucket's primary order; false (and nothing added) for a baseline past
    // any page.
    bool add(int word);

private:
    std::vector<Word>* m_words;
    int m_min { 0 };
    int m_max { -1 };
    std::vector<int> m_heads;
    int m_cursor { -1 };
    int m_cursor_index { -1 };
};

struct Line {
    uint8_t rotation { 0 };
    double base { 0 };
    double x_min { 0 }, x_max { -1 }, y_min { 0 }, y_max { -1 };
    // In reading order within the line.
    std::vector<int> words;

    void add(Word const&, int index);
    int primary_cmp(Line const&) const;
    int secondary_cmp(Line const&) const;
    int cmp_yx(Line const&) const;
};

struct Block {
    uint8_t rotation { 0 };
    double x_min { 0 }, x_max { -1 }, y_min { 0 }, y_max { -1 };
    // Its box widened for the reading order: to its whole table, or sideways as far as the
    // blocks below it reach without meeting a neighbour.
    double ex_min { 0 }, ex_max { 0 }, ey_min { 0 }, ey_max { 0 };
    int table { -1 };
    // In order top to bottom.
    std::vector<Line> lines;
    uint64_t characters { 0 };
    // The font size of the first word of the first line.
    double font_size { 0 };

    void add(Word const&);
    double secondary_delta(Block const&) const;
};

// The words of a page's glyphs in drawing order, within `area` (a glyph whose pen stands
// outside it is not shown and not read). Whitespace ends a word and is not kept; glyphs whose
// pen is no number go to `unplaced` in drawing order.
struct PageArea {
    double left { 0 }, top { 0 }, right { 0 }, bottom { 0 };
    bool bounded { false };
};
std::vector<Word> read_words(std::vector<PageGlyph> const&, PageArea const&, std::vector<uint32_t>& unplaced);

// The blocks of the words, each with its lines and their words merged and spaced, in the
// order they were found (direction by direction). Words not taken stay in `words`, unreferenced.
std::vector<Block> build_blocks(std::vector<Word>& words, std::vector<PageGlyph> const&);

// The blocks in reading order, and whether the page reads left to right.
struct ReadingOrder {
    std::vector<size_t> blocks;
    bool left_to_right { true };
};
ReadingOrder reading_order(std::vector<Block>&, std::vector<Word> const&, std::vector<PageGlyph> const&);

// A character's direction, as right-to-left text is put in reading order.
enum class Direction : uint8_t {
    LeftToRight,
    RightToLeft,
    Number,
    Neutral,
};
Direction direction_of(uint32_t code_point);

}
