#pragma once

#include "cursor/Cursor.h"
#include "document/OpenDocument.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::document {

// A match with the text around it: up to half the context width on each side, "…" where the
// context was cut, without line feeds.
struct SearchPreview {
    std::string before;
    std::string text;
    std::string after;

    bool operator==(SearchPreview const&) const = default;
};

struct DocumentSearchResults {
    std::string query;
    // Start and end of each match in document order.
    std::vector<std::pair<cursor::Cursor, cursor::Cursor>> matches;
    std::vector<SearchPreview> previews;
    DocumentHandle document;
    // Where the search panel's list of matches starts.
    size_t list_start { 0 };
    // The document's edit stamp (OpenDocument::stamp) when it was searched: a later one means
    // the matches may no longer be where they were.
    rendering::MonotonicTime searched_at {};
    // Of a PDF: the pages whose text had arrived when it was searched (the others' text comes
    // later and is searched again then).
    uint64_t searched_text { 0 };

    // The document has not changed since it was searched, nor has more of a PDF's text
    // arrived (an entry without a document stays as it is).
    bool is_current() const;
};

// The body's text, one character at a time, with the position of each: every paragraph's text
// followed by a line feed (its end position), in document order, tables and text boxes
// included. Positions are kept per paragraph; a character's is its paragraph's start moved
// by the characters before it.
struct SearchIndex {
    std::string text;
    // Where each character starts in `text`.
    std::vector<uint32_t> byte_offsets;

    // A paragraph's start, packed: a million paragraphs take tens of megabytes, not the
    // hundreds that a whole cursor each would. Its path's used offsets stand in
    // `path_offsets`, its story in `stories`.
    // Character and byte counts fit 32 bits, as `byte_offsets` does.
    struct Paragraph {
        // The index of its first character.
        uint32_t first;
        uint32_t section_i;
        uint32_t char_i;
        uint32_t path_at;
        uint32_t story;
        uint8_t depth;
        bool is_after_character;
        std::optional<cursor::BorderSide> border;
    };
    std::vector<Paragraph> paragraphs;
    std::vector<uint32_t> path_offsets;
    std::vector<cursor::Story> stories;

    size_t size() const { return byte_offsets.size(); }
    cursor::Cursor position(size_t character) const;
    // The character that starts at the byte offset, or the last one before it.
    size_t character_at(size_t byte_offset) const;
    // Adds a paragraph (or line) that starts at `start`, its characters those of the index's
    // text from byte `from`.
    void add_paragraph(cursor::Cursor const& start, size_t from);
    // A paragraph's start whose first character is `first`, and the characters of the text
    // between two byte offsets.
    void add_start(cursor::Cursor const& start, size_t first);
    void add_characters(size_t from, size_t to);
};

// Adds the paragraphs of a story's list to the index, depth first (tables, controls and text
// boxes included). Paragraphs nested deeper than a path can name are left out.
void build_search_index(cursor::Story const&, docx::ElementList const&, SearchIndex&);

// A query, its options and the matches found: the find bar keeps one (its focused document),
// the search panel another (every document with matches).
struct SearchState {
    std::string query;
    std::optional<std::vector<DocumentSearchResults>> results;
    std::optional<std::string> replacement;
    unsigned context_chars { 40 };
    // The current match of the first entry of `results`.
    size_t current { 0 };
    // Compare exactly; else in full lower case.
    bool match_case { false };
    // The current match is selected once the next search ran (a query typed, a match
    // replaced); a search after an edit of the document leaves the selection alone.
    bool select_after_search { false };

    // Every match of the query in the document's body (a PDF: in each laid-out line). An empty
    // query matches nothing.
    DocumentSearchResults search(DocumentHandle const&, std::string_view query) const;
    // Selects the current match in the document, from the entry of `results` for it: the
    // match's range, for the view to show; nothing when there is none.
    std::optional<cursor::EditTarget> select_match(DocumentHandle const&);
    std::optional<cursor::EditTarget> next_match(DocumentHandle const&);
    std::optional<cursor::EditTarget> previous_match(DocumentHandle const&);
    // Drops the results when a document changed after it was searched: their positions may
    // point at other text now. True when they were dropped.
    bool drop_stale_results();

private:
    DocumentSearchResults const* entry_for(DocumentHandle const&) const;
};

}
