#pragma once

#include "comparison/ComparedText.h"
#include "comparison/SequenceMatcher.h"
#include "cursor/Cursor.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarvel::comparison {

// One paragraph of a story as a redline reads it.
struct StoryParagraph {
    // From the story's list.
    cursor::ElementPath path;
    // The index of its first character in the story's text, and its characters (ComparedText),
    // its mark left out.
    uint64_t first_char { 0 };
    uint64_t length { 0 };
    // The last paragraph inside it (in a text box); itself when there is none.
    uint32_t last_nested { 0 };

    // The index of its mark: the line break after its text.
    uint64_t mark() const { return first_char + length; }
};

// A table or a row of a story and the paragraphs inside it.
struct StoryBlock {
    cursor::ElementPath path;
    bool is_row { false };
    uint32_t first_paragraph { 0 };
    // Less than the first when it holds none.
    uint32_t last_paragraph { 0 };

    bool holds_paragraphs() const { return last_paragraph >= first_paragraph; }
};

// The paragraphs of a story in document order (those of text boxes after the paragraph holding
// them, tables through their rows and cells), each followed by its mark: the last paragraph's
// mark is a line break at the end of the text like every other, so that a change can take a
// whole last paragraph. A paragraph deeper than a cursor can name is left out, and so are the
// fallback copies of alternate content.
class StoryText {
public:
    static StoryText collect(std::span<docx::Element const> story);

    ComparedText compared;
    std::vector<StoryParagraph> paragraphs;
    // In the order they open: a table before the tables and rows inside it.
    std::vector<StoryBlock> blocks;
    std::string text;
    // The tokens of the text (the last one the final mark) and the first character of each.
    std::vector<std::string> tokens;
    std::vector<uint64_t> token_starts;
    // Characters in the text.
    uint64_t size { 0 };

    bool has_final_mark() const { return !paragraphs.empty(); }
    // The tokens that the matcher compares: all but the final mark.
    std::span<std::string const> compared_tokens() const;
    // The first character of a token; past the last, the end of the text.
    uint64_t token_start(uint64_t token) const { return token < token_starts.size() ? token_starts[token] : size; }
    // The paragraph holding a character (its mark included).
    uint32_t paragraph_of(uint64_t character) const;
};

// The opcodes of two stories as a redline shows them: those of the matcher over the compared
// tokens, with the final marks joined on (equal when both stories have paragraphs), whole
// paragraphs split off replacements (see split_paragraphs_off_replacements), and each pure
// insertion or deletion slid along equal tokens (see slide_to_paragraphs).
std::vector<Opcode> redline_opcodes(StoryText const& original, StoryText const& modified);

// A replacement followed by a line break whose one side holds line breaks and whose other
// holds none (a cell's text replaced and the rows after it deleted) keeps its first paragraph:
// the line break after that paragraph is matched with the one that follows, and the whole
// paragraphs after it become a deletion or an insertion of their own. An equal step between
// two changes keeps one token.
void split_paragraphs_off_replacements(std::vector<Opcode>&, std::span<std::string const> original, std::span<std::string const> modified);

// Slides every insertion and deletion between its equal neighbours to the place where it best
// follows the paragraphs: starting at a paragraph's start (after a line break, or at the start)
// and ending with a line break, so that whole paragraphs show as whole; among equal places the
// nearest to where the matcher put it. An equal step between two changes keeps one token.
void slide_to_paragraphs(std::vector<Opcode>&, std::span<std::string const> original, std::span<std::string const> modified);

}
