#pragma once

#include "rendering/shaping/TextCache.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quarvel::rendering {

// A text longer than `piece_bytes` is laid out a piece at a time, each piece a text of its own
// that begins where the previous piece's last row began (that row is laid out again with what
// follows it). A row whose glyphs were shed is then laid out again with its piece, never with
// the whole paragraph, and no layout holds more than a piece's glyphs. Pen positions count from
// a piece's start (tab stops too), which also keeps them exact: far from a line's start a float
// loses the fractions of an advance.
class TextPieces {
public:
    static constexpr size_t piece_bytes = 8192;

    // Lays out one piece, given the number of rows the pieces before it gave.
    using LayOut = std::function<std::shared_ptr<CutRowTexts const>(TextLayoutInputs const&, size_t rows_before)>;

    // What a piece gave the whole: the rows kept of it (those before the row the next piece
    // begins at; all of the last piece's) and where the next piece begins, counted from the
    // piece's own start (its first section and byte), and the pen there.
    struct Kept {
        std::vector<std::shared_ptr<LaidOutText const>> rows;
        size_t next_section { 0 };
        size_t next_byte { 0 };
        float next_pen { 0 };
    };
    // The pieces of texts laid out before: `recall` gives what a piece with these inputs (the
    // text's last piece or not) gave then, when it is known; `keep` is handed what each piece
    // laid out now gives, and may replace its rows by others that stand for them.
    struct Memo {
        std::function<std::optional<Kept>(TextLayoutInputs const&, bool last)> recall;
        std::function<void(TextLayoutInputs const&, bool last, Kept&)> keep;
    };

    // The rows of the whole text: those of a text within the bound as `lay_out` gives them,
    // else every piece's rows in turn, each through `memo` when one is given: an edit inside a
    // long text lays out the piece it falls in, and the pieces after it that begin elsewhere
    // than before, only.
    static std::shared_ptr<CutRowTexts const> row_texts(TextLayoutInputs const&, LineCut const&, LayOut const& lay_out, Memo const* memo = nullptr);
};

}
