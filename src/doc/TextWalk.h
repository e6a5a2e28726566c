#pragma once

#include "doc/Fib.h"
#include "doc/PieceTable.h"
#include "doc/Story.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quarvel::doc {

// The stories besides the main text, with what the walk needs to place their characters.
// The reader prepares them before the walk; empty lists leave those characters out.
struct Stories {
    std::vector<uint32_t> footnote_refs;
    std::vector<uint32_t> endnote_refs;
    std::vector<uint32_t> footnote_bounds;
    std::vector<uint32_t> endnote_bounds;
    std::vector<Story> footnotes;
    std::vector<Story> endnotes;

    std::vector<uint32_t> textbox_bounds;
    std::vector<uint32_t> header_textbox_bounds;
    std::vector<Story> textboxes;
    std::vector<Story> header_textboxes;

    // The header stories of PlcfHdd: six for the note separators, then six a section.
    std::vector<uint32_t> header_bounds;
    std::vector<Story> headers;

    // Shape ids of the main text's drawn objects in file order, and the text box each names.
    std::vector<uint32_t> main_anchor_shapes;
    std::unordered_map<uint32_t, size_t> main_textbox_of_shape;
    // (paragraph index, text-box index) of each main-text anchor met.
    std::vector<std::pair<size_t, size_t>> main_anchors;

    // The same for the headers' drawn objects and header text boxes.
    std::vector<uint32_t> header_anchor_shapes;
    std::unordered_map<uint32_t, size_t> header_textbox_of_shape;
    struct HeaderAnchor {
        size_t story;
        size_t paragraph;
        size_t textbox;
    };
    std::vector<HeaderAnchor> header_anchors;
};

// The pictures of the main text as the walk meets them: the Data stream they are read from,
// the pictures read and the count of those that could not be.
struct Pictures {
    ByteSpan data;
    std::vector<DocMedia> media;
    size_t left_out { 0 };
    // Pictures in headers, footers, notes, text boxes and field results, not converted yet.
    size_t not_converted { 0 };
};

// Which story of a list holds a CP: the first i with bounds[i] <= cp < bounds[i + 1], through
// an index built once (bounds out of order and overlapping stories included).
class StoryBounds {
public:
    explicit StoryBounds(std::vector<uint32_t> const& bounds);
    StoryBounds(StoryBounds const&) = delete;
    StoryBounds& operator=(StoryBounds const&) = delete;

    std::optional<size_t> find(uint64_t cp);

private:
    FcIndex m_index;
    FcIndex::Cursor m_cursor;
};

// The walk of the pieces: every character goes to its story; the main text is built here
// (paragraph ends, sections, breaks, tables, fields, note references, revisions).
class TextWalk {
public:
    TextWalk(ByteSpan word_document, Fib const&, PropertyLookup&, Stories&, std::vector<DocSection> const& sections, Revisions&, Pictures* = nullptr);

    void walk(std::vector<Piece> const&);
    // Drops the open paragraph after the last mark and moves a section break left alone at the
    // end onto the paragraph before it.
    std::vector<DocParagraph> finish_main();

private:
    enum class StoryKind : uint8_t {
        Main,
        Footnotes,
        Headers,
        Skipped,
        Endnotes,
        Textboxes,
        HeaderTextboxes,
    };
    struct StoryRange {
        StoryKind kind;
        uint64_t start;
        uint64_t end;
    };

    void dispatch(StoryKind, char32_t, uint32_t cp, uint32_t fc, uint64_t story_start);
    void main_char(char32_t, uint32_t cp, uint32_t fc);
    void paragraph_end(char32_t, uint32_t cp, uint32_t fc);
    void note_char(Story& story, char32_t, uint32_t fc, bool endnote);
    void header_char(char32_t, uint64_t cp, uint32_t fc);
    void story_char(Story&, char32_t, uint32_t fc);
    void picture_char(uint32_t fc);
    // A picture where none is converted yet (headers, notes, text boxes, field results):
    // counted, so the conversion reports it.
    void picture_left_out(ChpxRun const&);

    ByteSpan m_word_document;
    Fib const& m_fib;
    PropertyLookup& m_lookup;
    Stories& m_stories;
    std::vector<DocSection> const& m_sections;
    Revisions& m_revisions;
    Pictures* m_pictures;
    std::vector<StoryRange> m_ranges;
    StoryBounds m_footnote_bounds;
    StoryBounds m_endnote_bounds;
    StoryBounds m_textbox_bounds;
    StoryBounds m_header_textbox_bounds;
    StoryBounds m_header_bounds;
    // The note each reference CP stands for (the first when a CP is named twice).
    std::unordered_map<uint32_t, uint32_t> m_footnote_of_cp;
    std::unordered_map<uint32_t, uint32_t> m_endnote_of_cp;

    Story m_main;
    size_t m_section_index { 0 };
    size_t m_main_shape { 0 };
    size_t m_header_shape { 0 };
    // The character record whose properties the last main-text run has, while that run is
    // plain text outside fields and revisions: the next character of the same record joins
    // it at once. Cleared by anything else.
    static constexpr uint64_t no_text_run = ~uint64_t { 0 };
    uint64_t m_text_record { no_text_run };
};

// The character of a byte of a compressed piece: code page 1252 for 0x80 to 0x9F, the same
// number otherwise.
char32_t compressed_char(uint8_t);


}
