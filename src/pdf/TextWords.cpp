/*
 * Turns a page's glyphs, taken in drawing order, into words with a box, a baseline and an edge
 * around each character. read_words reduces a glyph to a Pen, skips or sets aside what it cannot
 * place, then either extends the word being built or stores it and begins another. The first
 * character fixes the baseline and three sides of the box, and the side the text runs towards
 * moves with each character added. build_blocks can rejoin a word split here, using the drawing
 * positions recorded with it.
 */
#include "pdf/TextStructure.h"

#include <cmath>

namespace quarvel::pdf::text {

namespace {

// Gaps and overlaps as fractions of the font size: a gap past the first breaks a word; a
// character that stands back on the one before (overlaps it) is text drawn twice and goes in
// a word of its own; one that steps back further breaks the word too.
constexpr double word_break_space = 0.1;
constexpr double overlap_break = 0.2;

// The pen of a glyph: recognised text has none, and its box stands in (baseline at the bottom).
struct Pen {
    // ascent and descent are fractions of font_size; the other lengths are in page space.
    double x, y, dx, dy, font_size, ascent, descent;
    uint8_t rotation;
    bool vertical;
};

Pen pen_of(PageGlyph const& glyph)
{
    if (glyph.has_pen)
        return { glyph.origin.x, glyph.origin.y, glyph.advance.x, glyph.advance.y, glyph.font_size, glyph.ascent, glyph.descent, uint8_t(glyph.rotation & 3), glyph.vertical };
    double const height = double(glyph.rect.max_y) - glyph.rect.min_y;
    // Ascent 1 and descent 0 make the word's box match the rect: from min_y 100 to max_y 112 the
    // size is 12 and the box runs from 112 - 12 to 112. A flat rect gets size 1, since the gap
    // limits are fractions of the size.
    return { glyph.rect.min_x, glyph.rect.max_y, double(glyph.rect.max_x) - glyph.rect.min_x, 0, height > 0 ? height : 1, 1, 0, 0, false };
}

// The word's box from its first character's pen.
void set_initial_bounds(Word& word, Pen const& pen)
{
    // The side in the reading direction (x_max for rotation 0) is left unset here; add_character
    // must follow to fill it.
    double const fs = word.font_size;
    double const ascent = pen.ascent * fs;
    double const descent = pen.descent * fs;
    double const x = pen.x;
    double const y = pen.y;
    // Vertical writing ignores ascent, descent and advance: a character fills a square of one font
    // size that ends at the pen along the reading direction.
    if (word.vertical) {
        switch (word.rotation) {
        case 0:
            word.x_min = x - fs, word.y_min = y - fs, word.y_max = y, word.base = y;
            break;
        case 1:
            word.x_min = x, word.y_min = y - fs, word.x_max = x + fs, word.base = x;
            break;
        case 2:
            word.y_min = y, word.x_max = x + fs, word.y_max = y + fs, word.base = y;
            break;
        default:
            word.x_min = x - fs, word.x_max = x, word.y_max = y + fs, word.base = x;
            break;
        }
        return;
    }
    switch (word.rotation) {
    case 0:
        // y grows downwards, so a descent of -0.2 at size 10 puts y_max 2 points below the
        // baseline.
        word.x_min = x, word.y_min = y - ascent, word.y_max = y - descent, word.base = y;
        if (word.y_min == word.y_max)
            word.y_min = y, word.y_max = y + 1;
        break;
    case 1:
        word.x_min = x + descent, word.y_min = y, word.x_max = x + ascent, word.base = x;
        if (word.x_min == word.x_max)
            word.x_min = x, word.x_max = x + 1;
        break;
    case 2:
        word.y_min = y + descent, word.x_max = x, word.y_max = y + ascent, word.base = y;
        if (word.y_min == word.y_max)
            word.y_min = y, word.y_max = y + 1;
        break;
    default:
        word.x_min = x - ascent, word.x_max = x - descent, word.y_max = y, word.base = x;
        if (word.x_min == word.x_max)
            word.x_min = x, word.x_max = x + 1;
        break;
    }
}

void add_character(Word& word, Pen const& pen, uint32_t glyph, uint32_t position)
{
    if (word.glyphs.empty()) {
        set_initial_bounds(word, pen);
        word.first_position = position;
        word.edges.push_back(0);
    }
    word.glyphs.push_back(glyph);
    word.end_position = position + 1;
    double const x = pen.x;
    double const y = pen.y;
    // The end left by the previous character (or the 0 pushed for the first) becomes this one's
    // start, so there is one edge more than characters. Pens at 10 and 15.4, each advancing 5,
    // give 10, 15.4, 20.4. Write through this reference before the push_back below, which may
    // reallocate.
    double& edge = word.edges.back();
    double next = 0;
    if (word.vertical) {
        double const fs = word.font_size;
        switch (word.rotation) {
        case 0:
            edge = x - fs, next = x, word.x_max = x;
            break;
        case 1:
            edge = y - fs, next = y, word.y_max = y;
            break;
        case 2:
            edge = x + fs, next = x, word.x_min = x;
            break;
        default:
            edge = y + fs, next = y, word.y_min = y;
            break;
        }
    } else {
        switch (word.rotation) {
        case 0:
            edge = x, next = x + pen.dx, word.x_max = next;
            break;
        case 1:
            edge = y, next = y + pen.dy, word.y_max = next;
            break;
        case 2:
            edge = x, next = x + pen.dx, word.x_min = next;
            break;
        default:
            edge = y, next = y + pen.dy, word.y_min = next;
            break;
        }
    }
    word.edges.push_back(next);
}

// A NaN position fails every gap comparison, so without this test the glyph would join the current
// word and spoil its box.
bool finite(Pen const& pen)
{
    return std::isfinite(pen.x) && std::isfinite(pen.y) && std::isfinite(pen.dx) && std::isfinite(pen.dy) && std::isfinite(pen.font_size);
}

}

int Word::primary_cmp(Word const& other) const
{
    return primary_order(*this, other);
}

// Negative when the words overlap; build_lines and space_words compare it with fractions of the
// font size.
double Word::primary_delta(Word const& other) const
{
    switch (rotation) {
    case 0:
        return other.x_min - x_max;
    case 1:
        return other.y_min - y_max;
    case 2:
        return x_min - other.x_max;
    default:
        return y_min - other.y_max;
    }
}

std::vector<Word> read_words(std::vector<PageGlyph> const& glyphs, PageArea const& area, std::vector<uint32_t>& unplaced)
{
    std::vector<Word> words;
    words.reserve(glyphs.size() / 4 + 1);
    Word current;
    bool last_overlapped = false;
    auto end_word = [&] {
        if (!current.glyphs.empty())
            words.push_back(std::move(current));
        // A moved-from word keeps its old numbers and flags, so a fresh one takes its place.
        current = Word {};
    };
    // Room for a word of common length, taken once instead of growing character by character.
    constexpr size_t usual_length = 12;
    auto begin_word = [&](Pen const& pen) {
        current.rotation = pen.rotation;
        current.vertical = pen.vertical;
        current.font_size = pen.font_size;
        current.glyphs.reserve(usual_length);
        current.edges.reserve(usual_length + 1);
    };
    for (uint32_t i = 0; i < glyphs.size(); ++i) {
        PageGlyph const& glyph = glyphs[i];
        Pen pen = pen_of(glyph);
        if (!finite(pen)) {
            if (!is_white_space(glyph.character))
                unplaced.push_back(i);
            continue;
        }
        // Not on the page: not shown, not read.
        if (area.bounded && (pen.x + pen.dx < area.left || pen.x > area.right || pen.y + pen.dy < area.top || pen.y > area.bottom))
            continue;
        if (is_white_space(glyph.character)) {
            end_word();
            continue;
        }
        // Skipped without ending the word, though it still uses up a drawing position.
        if (glyph.character == 0)
            continue;
        // With no word open, a continuing glyph begins one like any other.
        bool const continues = glyph.continues && !current.glyphs.empty();
        if (continues) {
            // Part of the glyph before: no break, whatever its share of the box.
        } else if (!current.glyphs.empty()) {
            double base = 0, space = 0, delta = 0;
            // The start of the last character; a word with one character already has two edges.
            double const last_edge = current.edges[current.edges.size() - 2];
            switch (current.rotation) {
            case 0:
                base = pen.y, space = pen.x - current.x_max, delta = pen.x - last_edge;
                break;
            case 1:
                base = pen.x, space = pen.y - current.y_max, delta = pen.y - last_edge;
                break;
            case 2:
                base = pen.y, space = current.x_min - pen.x, delta = last_edge - pen.x;
                break;
            default:
                base = pen.x, space = current.y_min - pen.y, delta = last_edge - pen.y;
                break;
            }
            double const fs = current.font_size;
            // At size 10, a glyph within 1 point of the last character's start and 2 of the
            // baseline is a copy.
            bool const overlap = std::fabs(delta) < duplicate_primary * fs && std::fabs(base - current.base) < duplicate_secondary * fs;
            if (overlap || last_overlapped || space < -overlap_break * fs || space > word_break_space * fs || std::fabs(base - current.base) > 0.5
                || pen.font_size != current.font_size || pen.vertical != current.vertical)
                end_word();
            // Remembered so that the next glyph breaks too, leaving the copy alone in its word,
            // where drop_duplicates can match it.
            last_overlapped = overlap;
        } else {
            last_overlapped = false;
        }
        if (current.glyphs.empty())
            begin_word(pen);
        // Text drawn against its direction (a mirroring transform): each character a word.
        bool const backwards = (current.rotation == 0 && pen.dx < 0) || (current.rotation == 1 && pen.dy < 0) || (current.rotation == 2 && pen.dx > 0) || (current.rotation == 3 && pen.dy > 0);
        // Moves the pen to the far end and flips the advance: x 50 with dx -6 becomes x 44 with dx
        // 6, keeping x_min below x_max.
        if (backwards) {
            end_word();
            begin_word(pen);
            pen.x += pen.dx;
            pen.y += pen.dy;
            pen.dx = -pen.dx;
            pen.dy = -pen.dy;
        }
        // The glyph index doubles as drawing position, so a skipped blank leaves a gap in the
        // numbering that stops space_words from joining the words around it.
        add_character(current, pen, i, i);
    }
    end_word();
    return words;
}

}
