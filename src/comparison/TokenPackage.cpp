/*
 * Cuts text into tokens and keeps, beside them, the document position of every character. The
 * `from_` functions gather paragraphs, each with a line break after it, into one string and a
 * `CharPositions`, take the last break back from both, and hand them to `tokenize`. Both sides
 * count code points, not bytes; if they counted differently, the token starts would drift from the
 * text.
 */
#include "comparison/TokenPackage.h"

#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "docx/elements/paragraph/P.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <cassert>

namespace quarvel::comparison {

namespace {

bool is_continuation_byte(char byte)
{
    // Continuation bytes of UTF-8 have the form 10xxxxxx.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The byte length of the character that starts at `offset`: its lead byte and the continuation
// bytes after it, as characters are counted everywhere.
size_t character_length(std::string_view text, size_t offset)
{
    // At least 1 even when `offset` stands on a stray continuation byte, so the loop in
    // `split_tokens` moves on.
    size_t end = offset + 1;
    while (end < text.size() && is_continuation_byte(text[end]))
        ++end;
    return end - offset;
}

char32_t character_at(std::string_view text, size_t offset)
{
    auto decoded = stdx::decode_utf8(text, offset);
    // Bytes that don't decode are classed as U+FFFD, a word character; the token still keeps the
    // bytes themselves.
    return decoded ? decoded->code_point : 0xFFFD;
}

}

TokenClass token_class(char32_t c)
{
    if (c == U'\n')
        return TokenClass::LineBreak;
    // ASCII punctuation and the space; the gaps between the ranges are digits and letters. Braces
    // and the tab are not listed and count as word characters.
    if (c == U' ' || (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || c == U'|' || c == U'~')
        return TokenClass::Separator;
    switch (c) {
    case 0x00A3: // pound sign
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D: // curly quotes
    case 0x2014: // em dash
    case 0x2026: // ellipsis
        return TokenClass::Separator;
    default:
        return TokenClass::Word;
    }
}

void CharPositions::start_paragraph(cursor::Cursor paragraph)
{
    paragraph.char_i = 0;
    // Two paragraphs must not share a first character: `paragraph_index` relies on strictly rising
    // starts, so the new paragraph replaces the one that got none.
    if (!m_first_chars.empty() && m_first_chars.back() == m_count) {
        // The previous paragraph got no characters.
        m_paragraphs.back() = std::move(paragraph);
        return;
    }
    m_paragraphs.push_back(std::move(paragraph));
    m_first_chars.push_back(m_count);
}

void CharPositions::remove_last()
{
    assert(m_count > 0);
    // Read before the count drops, since `at` takes only indexes below it, and before the
    // paragraph may be popped.
    m_removed = at(m_count - 1);
    --m_count;
    if (!m_first_chars.empty() && m_first_chars.back() == m_count) {
        m_paragraphs.pop_back();
        m_first_chars.pop_back();
    }
}

size_t CharPositions::paragraph_index(uint64_t index) const
{
    assert(index < m_count);
    // The paragraph is the one before the first that starts past the index: with starts 0, 4 and
    // 9, index 4 finds the 9 and gives paragraph 1.
    auto after = std::upper_bound(m_first_chars.begin(), m_first_chars.end(), index);
    return static_cast<size_t>(after - m_first_chars.begin()) - 1;
}

std::optional<cursor::Cursor> CharPositions::end_position() const
{
    // The removed line break was its paragraph's first character, so that paragraph is empty and
    // text goes to its start. For "ab" alone the break had `char_i` 2, and the end is behind the
    // "b".
    if (m_removed && m_removed->char_i == 0)
        return m_removed;
    if (m_count == 0)
        return m_removed;
    cursor::Cursor last = at(m_count - 1);
    last.is_after_character = true;
    return last;
}

cursor::Cursor CharPositions::at(uint64_t index) const
{
    size_t paragraph = paragraph_index(index);
    cursor::Cursor position = m_paragraphs[paragraph];
    position.char_i = index - m_first_chars[paragraph];
    return position;
}

// One pass that grows `current` until the next character can't join it: "a--b, c" gives "a", "--",
// "b", ",", " " and "c".
std::vector<std::string> split_tokens(std::string_view text)
{
    std::vector<std::string> tokens;
    tokens.reserve(text.size() / 4);
    std::string current;
    bool is_separator_run = false;
    auto close = [&] {
        if (!current.empty())
            tokens.push_back(std::move(current));
        // A moved-from string has an unspecified value, so it is emptied before the next token.
        current.clear();
    };
    for (size_t offset = 0; offset < text.size();) {
        size_t length = character_length(text, offset);
        std::string_view character(text.data() + offset, length);
        switch (token_class(character_at(text, offset))) {
        case TokenClass::LineBreak:
            close();
            current.assign(character);
            // Makes a word character after the break start a new token; a separator or another
            // break closes it anyway.
            is_separator_run = true;
            break;
        // Only the same separator goes on with a run. A word run closes here too, as its last
        // character is never a separator.
        case TokenClass::Separator:
            // A lead byte starts the compared bytes, so they are the last character whole.
            if (current.size() < length || current.compare(current.size() - length, length, character) != 0)
                close();
            current.append(character);
            is_separator_run = true;
            break;
        case TokenClass::Word:
            if (is_separator_run)
                close();
            current.append(character);
            is_separator_run = false;
            break;
        }
        offset += length;
    }
    close();
    return tokens;
}

TokenPackage TokenPackage::tokenize(std::string const& text, CharPositions positions)
{
    TokenPackage package;
    package.tokens = split_tokens(text);
    package.token_first_chars.reserve(package.tokens.size());
    // The index of the token's first character, advanced by code points. When there are fewer
    // positions than characters, the tokens past them get no start, and `token_count` is smaller
    // than `tokens.size()`.
    uint64_t k = 0;
    for (auto const& token : package.tokens) {
        if (k >= positions.size())
            break;
        package.token_first_chars.push_back(k);
        k += stdx::count_code_points(token);
    }
    package.char_positions = std::move(positions);
    return package;
}

TokenPackage TokenPackage::from_story(cursor::Story const& story, docx::Docx const& document)
{
    cursor::Cursor walk = cursor::Cursor::start_of(story);
    std::string text;
    CharPositions positions;
    if (auto const* elements = cursor::story_elements(walk, document)) {
        cursor::for_each_paragraph(*elements, story, [&](docx::P const& paragraph, std::optional<cursor::Cursor> const& at) {
            // Deeper than a cursor can name: left out of the comparison and left untouched.
            if (!at)
                return;
            std::string own = cursor::elements_text(paragraph.children);
            positions.start_paragraph(*at);
            // One more than the text, for the line break appended below.
            positions.add_characters(stdx::count_code_points(own) + 1);
            text += own;
            text += '\n';
        });
    }
    // Each visited paragraph added at least its break, so an empty text means there was none and
    // nothing to take back.
    if (!text.empty()) {
        text.pop_back();
        positions.remove_last();
    }
    return tokenize(text, std::move(positions));
}

TokenPackage TokenPackage::from_text(std::string const& text)
{
    std::vector<std::string_view> pieces;
    size_t piece_start = 0;
    while (true) {
        size_t bar = text.find('|', piece_start);
        // Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty
        // piece, which is one empty paragraph.
        pieces.push_back(std::string_view(text).substr(piece_start, bar == std::string::npos ? std::string::npos : bar - piece_start));
        if (bar == std::string::npos)
            break;
        piece_start = bar + 1;
    }
    return from_pieces(pieces);
}

TokenPackage TokenPackage::from_pieces(std::span<std::string_view const> pieces, uint32_t first_block)
{
    // Each piece starts as a copy of the body's start; only its top-level offset is then changed,
    // so piece 2 with `first_block` 5 stands at 7.
    std::vector<cursor::Cursor> starts(pieces.size(), cursor::Cursor::start_of(cursor::Story::body()));
    for (size_t piece = 0; piece < pieces.size(); ++piece)
        starts[piece].path.offsets[0] = first_block + static_cast<uint32_t>(piece);
    return from_pieces(pieces, starts);
}

TokenPackage TokenPackage::from_pieces(std::span<std::string_view const> pieces, std::span<cursor::Cursor const> starts)
{
    assert(pieces.size() == starts.size());
    std::string collected;
    CharPositions positions;
    // Without pieces there is no final break, and `pop_back` on an empty string is undefined.
    if (pieces.empty())
        return tokenize(collected, std::move(positions));
    for (size_t piece = 0; piece < pieces.size(); ++piece) {
        positions.start_paragraph(starts[piece]);
        // Pieces "ab" and "c" add 3 and 2 characters and start at 0 and 3. Once the last break is
        // gone, the text "ab\nc" has 4 characters, and index 3 is the "c" with `char_i` 0.
        positions.add_characters(stdx::count_code_points(pieces[piece]) + 1);
        collected += pieces[piece];
        collected += '\n';
    }
    // The string and the positions must lose the break together to stay of one length.
    collected.pop_back();
    positions.remove_last();
    return tokenize(collected, std::move(positions));
}

}
