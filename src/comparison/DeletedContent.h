#pragma once

#include "comparison/ContentCuts.h"
#include "comparison/ReferenceImport.h"
#include "comparison/StoryText.h"

#include <cstdint>
#include <vector>

namespace quarvel::comparison {

// A piece of the original that a redline puts back.
struct DeletedPiece {
    enum class Kind : uint8_t {
        Text,      // characters of a paragraph, with its mark or without
        Paragraph, // a whole paragraph, with its text boxes
        Table,     // a whole table
        Row,       // a whole row of a table that is not deleted whole
    };
    Kind kind { Kind::Text };
    // A paragraph of the story (Text, Paragraph) or a block (Table, Row).
    uint32_t index { 0 };
    // Text: the paragraph's characters, whether its mark comes too, and whether the piece is
    // the paragraph's whole content (so that marks at its two ends come along).
    CharacterRange range;
    bool with_mark { false };
    bool whole { false };
};

// The content of the original's story that a redline puts back as deleted: copies of its runs,
// paragraphs, tables and rows, keeping their own properties, with the deleted marks, and with
// what they refer to taken over into the redline.
class DeletedContent {
public:
    DeletedContent(StoryText const& original, docx::ElementList const* story, ReferenceImport&, SourcePart, TargetPart);

    // The pieces of the original's characters [from, to): whole tables, rows, paragraphs where
    // the stretch holds them whole, text elsewhere.
    std::vector<DeletedPiece> pieces(uint64_t from, uint64_t to) const;
    // A piece as the whole paragraphs it holds (a table, a row), or a paragraph as its text
    // with its mark: for a place that cannot take the piece whole.
    std::vector<DeletedPiece> paragraphs_of(DeletedPiece const&) const;

    // The copies, ready to stand in the redline.
    docx::ElementList text(DeletedPiece const&);
    // An empty paragraph with the properties of a paragraph and its mark.
    docx::P mark_of(uint32_t paragraph);
    docx::Element paragraph(uint32_t paragraph);
    docx::Element block(uint32_t block);

    StoryBlock const& block_info(uint32_t block) const { return m_original.blocks[block]; }

private:
    docx::P const* paragraph_element(uint32_t paragraph) const;
    // The largest table, else row, that starts with a paragraph and ends before `to`.
    std::optional<uint32_t> whole_block_at(uint32_t paragraph, uint64_t to) const;
    bool copies_text_boxes(uint32_t paragraph, CharacterRange) const;
    void ready(docx::ElementList&);

    StoryText const& m_original;
    docx::ElementList const* m_story;
    ReferenceImport& m_import;
    SourcePart m_from;
    TargetPart m_to;
    RangeCopier m_copier;
};

}
