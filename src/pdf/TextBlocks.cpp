#include "pdf/TextStructure.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace quarvel::pdf::text {

namespace {

// Bucket height of a pool, in points.
constexpr double pool_step = 4;
// As fractions of the font size: the furthest baseline of the next line of a block; the
// furthest a superscript or subscript's baseline lies from its line's; gaps beside a block that
// let a word in (over it, beside it); the font size differences a block allows (the lines
// above and below, words over it, words beside it) and a word's characters allow.
constexpr double line_spacing = 1.5;
constexpr double intra_line = 0.5;
constexpr double column_spacing_near = 0.3;
constexpr double column_spacing_far = 1.0;
constexpr double block_font_lines = 0.05;
constexpr double block_font_over = 0.6;
constexpr double block_font_beside = 0.2;
constexpr double word_font = 0.05;
// Within a line: a gap that joins no words (words overlapping more than this stop the line);
// the widest gap between words of one line; spaces between characters spaced out (the
// narrowest gap times this, at most the last fraction) or not.
constexpr double char_overlap = -0.5;
constexpr double word_spacing = 1.5;
constexpr double char_spacing = 0.03;
constexpr double wide_char_spacing = 1.3;
constexpr double max_wide_char_spacing = 0.4;
// Words one word is compared with for duplicates, at most: pages that pile up glyphs stay fast.
constexpr size_t duplicate_budget = 4096;

int sign(double value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

bool horizontal(uint8_t rotation)
{
    return rotation == 0 || rotation == 2;
}

// Whether a word overlaps the block across its lines' direction, with `slack` either side.
bool overlaps_across(Word const& word, Block const& block, double slack)
{
    if (horizontal(block.rotation))
        return word.x_min < block.x_max + slack && word.x_max > block.x_min - slack;
    return word.y_min < block.y_max + slack && word.y_max > block.y_min - slack;
}

// Takes the word after `before` (or the bucket's head) out of the bucket's list.
void unlink(WordPool& pool, std::vector<Word>& words, int index, int before, int word)
{
    if (before >= 0)
        words[size_t(before)].next = words[size_t(word)].next;
    else
        pool.set_head(index, words[size_t(word)].next);
    words[size_t(word)].next = -1;
}

// The first non-empty bucket from `from` on, or one past the last.
int first_filled(WordPool const& pool, int from)
{
    while (from <= pool.max_index() && pool.head(from) < 0)
        ++from;
    return from;
}

// The bucket, among the four from `first`, whose first word starts earliest (so that a block or
// a line does not start with a superscript).
int leftmost_start(WordPool const& pool, std::vector<Word> const& words, int first)
{
    int start = first;
    for (int index = first + 1; index < first + 4 && index <= pool.max_index(); ++index) {
        if (pool.head(index) < 0)
            continue;
        if (words[size_t(pool.head(index))].primary_cmp(words[size_t(pool.head(start))]) < 0)
            start = index;
    }
    return start;
}

bool same_text(Word const& a, Word const& b, std::vector<PageGlyph> const& glyphs)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (glyphs[a.glyphs[i]].character != glyphs[b.glyphs[i]].character)
            return false;
    }
    return true;
}

// Drops the words of the block's pool that repeat an earlier one's text where it stands.
void drop_duplicates(WordPool& pool, std::vector<Word>& words, uint8_t rotation, std::vector<PageGlyph> const& glyphs)
{
    if (pool.empty_range())
        return;
    for (int index0 = pool.min_index(); index0 <= pool.max_index(); ++index0) {
        int word0 = pool.head(index0);
        while (word0 >= 0) {
            Word const& first = words[size_t(word0)];
            double const primary = duplicate_primary * first.font_size;
            double const secondary = duplicate_secondary * first.font_size;
            int const last_index = pool.index_of(first.base + secondary);
            bool found = false;
            int found_index = 0, before = -1, duplicate = -1;
            size_t compared = 0;
            for (int index1 = index0; index1 <= last_index && !found && compared < duplicate_budget; ++index1) {
                int previous = index1 == index0 ? word0 : -1;
                int candidate = index1 == index0 ? first.next : pool.head(index1);
                for (; candidate >= 0 && compared < duplicate_budget; previous = candidate, candidate = words[size_t(candidate)].next) {
                    ++compared;
                    Word const& second = words[size_t(candidate)];
                    if (!same_text(first, second, glyphs))
                        continue;
                    double const along = horizontal(rotation) ? primary : secondary;
                    double const across = horizontal(rotation) ? secondary : primary;
                    if (std::fabs(first.x_min - second.x_min) < along && std::fabs(first.x_max - second.x_max) < along
                        && std::fabs(first.y_min - second.y_min) < across && std::fabs(first.y_max - second.y_max) < across) {
                        found = true;
                        found_index = index1;
                        before = previous;
                        duplicate = candidate;
                        break;
                    }
                }
            }
            if (found) {
                unlink(pool, words, found_index, before, duplicate);
                continue;
            }
            word0 = words[size_t(word0)].next;
        }
    }
}

// Joins the words of a line that touch and were drawn one after the other in one font, and
// marks a space after each word followed by a gap.
void space_words(Line& line, std::vector<Word>& words, std::vector<PageGlyph> const& glyphs)
{
    if (line.words.size() < 2)
        return;
    auto word = [&](size_t i) -> Word& { return words[size_t(line.words[i])]; };
    // Characters spaced out one by one: the gap between words of one character each tells
    // what a space is.
    double min_space = 0;
    if (word(0).size() == 1 && word(1).size() == 1) {
        min_space = word(0).primary_delta(word(1));
        for (size_t i = 1; i + 1 < line.words.size() && min_space > 0; ++i) {
            if (word(i + 1).size() > 1)
                min_space = 0;
            min_space = std::min(min_space, word(i).primary_delta(word(i + 1)));
        }
    }
    double const font_size = word(0).font_size;
    double const space = min_space <= 0 ? char_spacing * font_size : std::min(wide_char_spacing * min_space, max_wide_char_spacing * font_size);

    std::vector<int> kept { line.words[0] };
    for (size_t i = 1; i < line.words.size(); ++i) {
        Word& left = words[size_t(kept.back())];
        Word& right = word(i);
        if (left.primary_delta(right) >= space) {
            left.space_after = true;
            kept.push_back(line.words[i]);
            continue;
        }
        bool const same_font = glyphs[left.glyphs.back()].font == glyphs[right.glyphs.front()].font;
        if (same_font && std::fabs(left.font_size - right.font_size) < word_font * font_size && right.first_position == left.end_position) {
            left.x_min = std::min(left.x_min, right.x_min);
            left.y_min = std::min(left.y_min, right.y_min);
            left.x_max = std::max(left.x_max, right.x_max);
            left.y_max = std::max(left.y_max, right.y_max);
            left.glyphs.insert(left.glyphs.end(), right.glyphs.begin(), right.glyphs.end());
            left.edges.pop_back();
            left.edges.insert(left.edges.end(), right.edges.begin(), right.edges.end());
            left.end_position = right.end_position;
            continue;
        }
        kept.push_back(line.words[i]);
    }
    line.words = std::move(kept);
}

// The lines of a block from its pool, each built from its leftmost word rightwards along its
// baseline, in top-to-bottom order.
void build_lines(Block& block, WordPool& pool, std::vector<Word>& words, std::vector<PageGlyph> const& glyphs)
{
    if (pool.empty_range())
        return;
    int first = pool.min_index();
    size_t current = SIZE_MAX;
    while (true) {
        first = first_filled(pool, first);
        if (first > pool.max_index())
            break;
        int const start = leftmost_start(pool, words, first);
        int const word0 = pool.head(start);
        unlink(pool, words, start, -1, word0);
        Line line;
        line.rotation = words[size_t(word0)].rotation;
        line.base = words[size_t(word0)].base;
        line.add(words[size_t(word0)], word0);
        int last = word0;
        double const font_size = words[size_t(word0)].font_size;
        double const min_base = line.base - intra_line * font_size;
        double const max_base = line.base + intra_line * font_size;
        int const min_index = pool.index_of(min_base);
        int const max_index = pool.index_of(max_base);
        double const spacing = word_spacing * font_size;
        while (true) {
            int best_index = 0, best_before = -1, best = -1;
            bool overlap = false;
            for (int index = min_index; !overlap && index <= max_index; ++index) {
                int before = -1;
                for (int candidate = pool.head(index); candidate >= 0; before = candidate, candidate = words[size_t(candidate)].next) {
                    Word const& word = words[size_t(candidate)];
                    if (!(word.base >= min_base && word.base <= max_base))
                        continue;
                    double const delta = words[size_t(last)].primary_delta(word);
                    if (delta < char_overlap * font_size) {
                        overlap = true;
                        break;
                    }
                    if (delta < spacing && (best < 0 || word.primary_cmp(words[size_t(best)]) < 0)) {
                        best_index = index;
                        best_before = before;
                        best = candidate;
                    }
                    break;
                }
            }
            if (overlap || best < 0)
                break;
            unlink(pool, words, best_index, best_before, best);
            line.add(words[size_t(best)], best);
            last = best;
        }
        // Lines go in top-to-bottom order; the search starts at the line added last.
        size_t at = 0;
        if (current != SIZE_MAX && line.cmp_yx(block.lines[current]) > 0)
            at = current + 1;
        while (at < block.lines.size() && line.cmp_yx(block.lines[at]) > 0)
            ++at;
        space_words(line, words, glyphs);
        for (int word : line.words)
            block.characters += words[size_t(word)].size() + (words[size_t(word)].space_after ? 1 : 0);
        block.lines.insert(block.lines.begin() + std::ptrdiff_t(at), std::move(line));
        current = at;
    }
    if (!block.lines.empty() && !block.lines.front().words.empty())
        block.font_size = words[size_t(block.lines.front().words.front())].font_size;
}

// Moves into the block every word of the pool in the buckets from `from` to `to` (downwards
// when `to` is below) that `takes`, each bucket's list in order; gives the last word taken,
// or -1.
template<typename Takes>
int take_words(WordPool& pool, WordPool& block_pool, Block& block, std::vector<Word>& words, int from, int to, Takes takes)
{
    int taken = -1;
    int const step = to < from ? -1 : 1;
    for (int index = from; step > 0 ? index <= to : index >= to; index += step) {
        int before = -1;
        int word = pool.head(index);
        while (word >= 0) {
            int const next = words[size_t(word)].next;
            if (takes(words[size_t(word)])) {
                unlink(pool, words, index, before, word);
                block.add(words[size_t(word)]);
                block_pool.add(word);
                taken = word;
            } else {
                before = word;
            }
            word = next;
        }
    }
    return taken;
}

// Moves into the block the first word of one bucket that `takes`; gives it, or -1.
template<typename Takes>
int take_first_word(WordPool& pool, WordPool& block_pool, Block& block, std::vector<Word>& words, int index, Takes takes)
{
    int before = -1;
    for (int word = pool.head(index); word >= 0; before = word, word = words[size_t(word)].next) {
        if (!takes(words[size_t(word)]))
            continue;
        unlink(pool, words, index, before, word);
        block.add(words[size_t(word)]);
        block_pool.add(word);
        return word;
    }
    return -1;
}

}

int WordPool::index_of(double base) const
{
    double const index = base / pool_step;
    if (std::isnan(index) || index < m_min)
        return m_min;
    if (index > m_max)
        return m_max;
    return int(index);
}

bool WordPool::add(int word_index)
{
    Word& word = (*m_words)[size_t(word_index)];
    double const scaled = word.base / pool_step;
    if (!(scaled > INT_MIN + 256.0 && scaled < INT_MAX - 256.0))
        return false;
    int const index = int(scaled);
    if (m_min > m_max) {
        m_min = index - 128;
        m_max = index + 128;
        m_heads.assign(size_t(m_max - m_min + 1), -1);
    } else if (index < m_min) {
        int const grown = index - 128;
        m_heads.insert(m_heads.begin(), size_t(m_min - grown), -1);
        m_min = grown;
    } else if (index > m_max) {
        int const grown = index + 128;
        m_heads.resize(size_t(grown - m_min + 1), -1);
        m_max = grown;
    }
    // Words tend to come in order: the search starts at the word added last when it may.
    int before = -1;
    int after = head(index);
    if (m_cursor >= 0 && index == m_cursor_index && word.primary_cmp((*m_words)[size_t(m_cursor)]) >= 0) {
        before = m_cursor;
        after = (*m_words)[size_t(m_cursor)].next;
    }
    while (after >= 0 && word.primary_cmp((*m_words)[size_t(after)]) > 0) {
        before = after;
        after = (*m_words)[size_t(after)].next;
    }
    word.next = after;
    if (before >= 0)
        (*m_words)[size_t(before)].next = word_index;
    else
        set_head(index, word_index);
    m_cursor = word_index;
    m_cursor_index = index;
    return true;
}

void Line::add(Word const& word, int index)
{
    words.push_back(index);
    take_in(*this, word);
}

int Line::primary_cmp(Line const& other) const
{
    return primary_order(*this, other);
}

int Line::secondary_cmp(Line const& other) const
{
    return sign(rotation == 0 || rotation == 3 ? base - other.base : other.base - base);
}

int Line::cmp_yx(Line const& other) const
{
    if (int cmp = secondary_cmp(other))
        return cmp;
    return primary_cmp(other);
}

void Block::add(Word const& word)
{
    take_in(*this, word);
}

double Block::secondary_delta(Block const& other) const
{
    switch (rotation) {
    case 0:
        return other.y_min - y_max;
    case 1:
        return x_min - other.x_max;
    case 2:
        return y_min - other.y_max;
    default:
        return other.x_min - x_max;
    }
}

std::vector<Block> build_blocks(std::vector<Word>& words, std::vector<PageGlyph> const& glyphs)
{
    std::vector<Block> blocks;
    for (uint8_t rotation = 0; rotation < 4; ++rotation) {
        WordPool pool(words);
        for (size_t i = 0; i < words.size(); ++i) {
            if (words[i].rotation == rotation)
                pool.add(int(i));
        }
        if (pool.empty_range())
            continue;
        int first = pool.min_index();
        while (true) {
            first = first_filled(pool, first);
            if (first > pool.max_index())
                break;
            int const start = leftmost_start(pool, words, first);
            int const word0 = pool.head(start);
            unlink(pool, words, start, -1, word0);
            Block block;
            block.rotation = rotation;
            WordPool block_pool(words);
            block.add(words[size_t(word0)]);
            block_pool.add(word0);

            double const font_size = words[size_t(word0)].font_size;
            double min_base = words[size_t(word0)].base;
            double max_base = min_base;
            double const near = column_spacing_near * font_size;
            double const far = column_spacing_far * font_size;
            double const line_space = line_spacing * font_size;
            double const intra = intra_line * font_size;
            bool found = false;
            do {
                found = false;
                // The line above the block's top and the one below its bottom, where they
                // overlap it, in a font of about its size.
                double new_min = min_base;
                int taken = take_words(pool, block_pool, block, words, pool.index_of(min_base), pool.index_of(min_base - line_space), [&](Word const& word) {
                    return word.base < min_base && word.base >= min_base - line_space && overlaps_across(word, block, 0)
                        && std::fabs(word.font_size - font_size) < block_font_lines * font_size;
                });
                if (taken >= 0) {
                    found = true;
                    new_min = words[size_t(taken)].base;
                }
                min_base = new_min;
                double new_max = max_base;
                taken = take_words(pool, block_pool, block, words, pool.index_of(max_base), pool.index_of(max_base + line_space), [&](Word const& word) {
                    return word.base > max_base && word.base <= max_base + line_space && overlaps_across(word, block, 0)
                        && std::fabs(word.font_size - font_size) < block_font_lines * font_size;
                });
                if (taken >= 0) {
                    found = true;
                    new_max = words[size_t(taken)].base;
                }
                max_base = new_max;
                // Words on the block's lines over it.
                auto on_lines = [&](Word const& word) { return word.base >= min_base - intra && word.base <= max_base + intra; };
                if (take_words(pool, block_pool, block, words, pool.index_of(min_base - intra), pool.index_of(max_base + intra), [&](Word const& word) {
                        return on_lines(word) && overlaps_across(word, block, near) && std::fabs(word.font_size - font_size) < block_font_over * font_size;
                    })
                    >= 0)
                    found = true;
                if (found)
                    continue;
                // A few words just beside the block on its lines (from three rows at most).
                for (bool left : { true, false }) {
                    auto beside = [&](Word const& word) {
                        if (!on_lines(word) || !(std::fabs(word.font_size - font_size) < block_font_beside * font_size))
                            return false;
                        if (horizontal(rotation))
                            return left ? word.x_max <= block.x_min && word.x_max > block.x_min - far : word.x_min >= block.x_max && word.x_min < block.x_max + far;
                        return left ? word.y_max <= block.y_min && word.y_max > block.y_min - far : word.y_min >= block.y_max && word.y_min < block.y_max + far;
                    };
                    int rows = 0;
                    for (int index = pool.index_of(min_base - intra); index <= pool.index_of(max_base + intra); ++index) {
                        for (int word = pool.head(index); word >= 0; word = words[size_t(word)].next) {
                            if (beside(words[size_t(word)])) {
                                ++rows;
                                break;
                            }
                        }
                    }
                    if (rows == 0 || rows > 3)
                        continue;
                    for (int index = pool.index_of(min_base - intra); index <= pool.index_of(max_base + intra); ++index) {
                        int const added = take_first_word(pool, block_pool, block, words, index, beside);
                        if (added < 0)
                            continue;
                        double const base = words[size_t(added)].base;
                        if (base < min_base)
                            min_base = base;
                        else if (base > max_base)
                            max_base = base;
                        found = true;
                    }
                }
            } while (found);

            drop_duplicates(block_pool, words, rotation, glyphs);
            build_lines(block, block_pool, words, glyphs);
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

}
