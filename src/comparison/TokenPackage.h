#pragma once

#include "cursor/Cursor.h"
#include "docx/parts/Docx.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

namespace quarvel::comparison {

// The document position of every character of a collected text, kept as one cursor per
// paragraph and the index of the paragraph's first character: character k of a paragraph is
// its cursor with `char_i` = k. A paragraph's characters are its text and the line break after
// it.
class CharPositions {
public:
    // Starts a paragraph at `paragraph` (whose `char_i` is 0); the characters added next are its.
    void start_paragraph(cursor::Cursor paragraph);
    void add_characters(uint64_t count) { m_count += count; }
    // Takes back the last character added; it stays known as the end (see `end_position`).
    void remove_last();

    uint64_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    cursor::Cursor at(uint64_t index) const;
    // Where text after the last character goes: behind the last character, or the start of
    // the last paragraph when that one has no characters (a text ending in an empty
    // paragraph, or an empty text); nothing when no paragraph was started.
    std::optional<cursor::Cursor> end_position() const;

private:
    size_t paragraph_index(uint64_t index) const;

    std::vector<cursor::Cursor> m_paragraphs;
    std::vector<uint64_t> m_first_chars;
    uint64_t m_count { 0 };
    std::optional<cursor::Cursor> m_removed;
};

// The comparable form of a text: its word and separator tokens, with the document position of
// every character and of every token's start.
class TokenPackage {
public:
    // Concatenated, the collected text; no token is empty.
    std::vector<std::string> tokens;
    CharPositions char_positions;
    // For each token the index of its first character in `char_positions`.
    std::vector<uint64_t> token_first_chars;

    // The body, a header or footer, or a note of a document; empty when it has no such story.
    // Paragraphs nested deeper than a cursor can name are skipped.
    static TokenPackage from_story(cursor::Story const&, docx::Docx const&);
    // A text whose paragraphs are separated by vertical bars; piece k is the body's k-th
    // top-level element.
    static TokenPackage from_text(std::string const& text);
    // Piece k is the body's (first_block + k)-th top-level element, whatever its text holds.
    static TokenPackage from_pieces(std::span<std::string_view const> pieces, uint32_t first_block = 0);
    // Piece k is the paragraph whose start is `starts[k]` (the two spans of one length).
    static TokenPackage from_pieces(std::span<std::string_view const> pieces, std::span<cursor::Cursor const> starts);
    // Cuts a collected text into tokens; one position per character (code point).
    static TokenPackage tokenize(std::string const& text, CharPositions positions);

    cursor::Cursor char_position(uint64_t index) const { return char_positions.at(index); }
    cursor::Cursor token_start(size_t token) const { return char_positions.at(token_first_chars[token]); }
    size_t token_count() const { return token_first_chars.size(); }
    // Where token `index` starts; past the last token, `CharPositions::end_position`.
    std::optional<cursor::Cursor> position_of_token(uint64_t index) const
    {
        if (index < token_count())
            return token_start(static_cast<size_t>(index));
        return char_positions.end_position();
    }
};

// The tokens of a text: every line break alone, a run of one repeated separator, a run of word
// characters. Concatenated they give the text back.
std::vector<std::string> split_tokens(std::string_view text);

// Character classes of the tokenizer.
enum class TokenClass : uint8_t {
    LineBreak,
    Separator,
    Word,
};
TokenClass token_class(char32_t);

}
