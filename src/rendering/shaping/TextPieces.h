#pragma once

#include "rendering/shaping/TextCache.h"

#include <cstddef>
#include <functional>
#include <memory>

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

    // The rows of the whole text: those of a text within the bound as `lay_out` gives them,
    // else every piece's rows in turn.
    static std::shared_ptr<CutRowTexts const> row_texts(TextLayoutInputs const&, LineCut const&, LayOut const& lay_out);
};

}
