#pragma once

#include "docx/core/Arena.h"
#include "docx/parts/Docx.h"
#include "rendering/EmbeddedFonts.h"
#include "rendering/framing/BlockReference.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quarvel::docx {
class PropertiesPool;
class StylePass;
}

namespace quarvel::rendering {

// Whether a restyled block takes the place of the block at its index or goes in before it.
enum class BlockPlacement : uint8_t {
    Replace,
    Insert,
};

// A style pass over a stage's styled copy, made at its first use and kept for the stage's
// life: edits patch blocks and notes of the copy, never the styles or the numbering the pass
// reads. It points at element records, which a moved document keeps; a copied stage makes
// its own.
class KeptStylePass {
public:
    KeptStylePass();
    KeptStylePass(KeptStylePass const&);
    KeptStylePass(KeptStylePass&&) noexcept;
    KeptStylePass& operator=(KeptStylePass const&);
    KeptStylePass& operator=(KeptStylePass&&) noexcept;
    ~KeptStylePass();

    docx::StylePass& over(docx::Docx const&);

private:
    std::unique_ptr<docx::StylePass> m_pass;
};

// The first stage: a copy of the document in which every run, paragraph and table carries its
// materialised style properties.
struct Styled {
    docx::Docx document;
    // The faces the document embeds, loaded before the style pass.
    EmbeddedFonts embedded_fonts;
    KeptStylePass kept_pass {};
    // The one copy of each distinct value of run and paragraph properties that the styled
    // runs and paragraphs share; none for a copy styled without sharing.
    std::shared_ptr<docx::PropertiesPool> pool {};

    // The style pass over `document`, kept for the next edit; it shares through `pool`.
    docx::StylePass& style_pass();

    // Puts a styled copy of the open document's block at `reference` into the same place of
    // the styled copy. The copy keeps the block ids of every paragraph, table, row, cell and
    // content control inside it, and the footnotes, endnotes and comments it refers to are
    // copied and styled with it. False, changing nothing, when the story or the index does not
    // resolve in either document.
    bool restyle_block(docx::StylePass&, docx::Docx const& open, BlockReference const&, BlockPlacement);
    // The same with the block's styled copy made before, on another thread perhaps: only the
    // notes and comments it refers to are styled here.
    struct BlockCopy {
        docx::Element copy;
        std::vector<Story> notes;
    };
    bool put_block(docx::StylePass&, docx::Docx const& open, BlockReference const&, BlockPlacement, BlockCopy);
    // A copy of a block for `put_block`, with the block ids of the original, run through the
    // style pass; its properties come from the pass's pool. Passes over one styled copy that
    // share its pool may make copies on several threads at once.
    static BlockCopy styled_copy(docx::StylePass&, docx::Element const& source);
    // The copy alone, for a caller whose notes are styled already.
    static docx::Element styled_element(docx::StylePass&, docx::Element const& source);
    // Copies, styled, only the paragraph at child indices `within` below a top-level block,
    // over its counterpart in the styled copy; the rest of the block stays as it is. False,
    // changing nothing, when the two blocks do not lead down to a paragraph the same way
    // (through containers, not paragraphs or runs).
    bool restyle_within(docx::StylePass&, docx::Docx const& open, BlockReference const&, std::span<uint64_t const> within);
    // The paragraph of the styled copy at child indices `within` below a top-level block; null
    // when there is none.
    docx::Element* paragraph_within(BlockReference const&, std::span<uint64_t const> within);
    // Removes a top-level block of a story; false when there is none at the index.
    bool remove_block(BlockReference const&);
    // Copies a footnote, endnote or comment of the open document, styled, over its namesake
    // (or into its place when the styled copy has none); false when the open document has none.
    bool restyle_note(docx::StylePass&, docx::Docx const& open, Story const&);
    // Copies every footnote, endnote or comment of the open document, styled, over those of
    // the styled copy (their separators included).
    void restyle_notes(docx::StylePass&, docx::Docx const& open, StoryKind);

    // Lets the content of the body's plain paragraphs at `indices` go, once framed: the framed
    // stage holds what they show, and a whole framing styles them again from the open document
    // (`StyledBody`). A plain paragraph holds runs of text, tabs and breaks, in hyperlinks or
    // between bookmarks, and does not end a section: the other passes over the copy read its
    // properties alone (a list label's among them), which it keeps.
    void let_plain_paragraphs_go(std::span<uint64_t const> indices);
    static bool is_plain_paragraph(docx::Element const& block);
    // Styles the body block at `index` again from the open document when the copy let its
    // content go, for a pass that reads it (one framing it again); false when the open
    // document's block there is another one.
    bool bring_back(docx::Docx const& open, uint64_t index);
};

// The styled copy's body as a whole framing reads it: the paragraphs whose content the copy
// let go are styled again from the open document a stretch at a time, on `threads` threads.
class StyledBody {
public:
    StyledBody(Styled&, docx::Docx const& open, size_t threads = 1);
    ~StyledBody();

    // Block `index` of the copy, `held`: itself, or its content styled again, which stays
    // until the body is read past its stretch.
    docx::Element const& block(uint64_t index, docx::Element const& held);
    // Whether `block(index, held)` would style a stretch anew, letting the blocks it gave
    // before go.
    bool styles_anew(uint64_t index, docx::Element const& held) const;
    // The open document's block at an index did not stand for the copy's: the copy is out of
    // step with it and its framing is not to be kept.
    bool stale() const { return m_stale; }

private:
    // The paragraphs let go among the blocks from `first` on, styled again.
    void style_ahead(uint64_t first);

    Styled& m_styled;
    docx::Docx const& m_open;
    size_t m_threads;
    // A pass for each thread, which goes with it (the stage keeps one only once it is edited).
    std::vector<std::unique_ptr<docx::StylePass>> m_passes;
    // The copies styled again, freed with their stretch, are carved apart from what lasts.
    docx::ArenaLane m_lane;
    uint64_t m_first { 0 };
    std::vector<std::optional<docx::Element>> m_ahead;
    bool m_stale { false };
};

}
