#pragma once

#include "docx/core/BlockId.h"
#include "docx/core/SharedProperties.h"
#include "docx/core/TypedRecord.h"

#include <cstdint>
#include <utility>

namespace quarvel::docx {

// A paragraph's w14:paraId and w14:textId in one word: zero when both are absent; both
// values, written in their own form (eight upper-case digits), when both are present so and
// the first is below 2^31 (as ids are), with the lowest bit set; else an arena piece holding
// the two as read. A copy copies the piece.
class ParagraphIds {
public:
    ParagraphIds() = default;
    ParagraphIds(Typed<LongHex> para_id, Typed<LongHex> text_id);
    ParagraphIds(ParagraphIds const&);
    ParagraphIds(ParagraphIds&& other) noexcept
        : m_word(std::exchange(other.m_word, 0))
    {
    }
    ParagraphIds& operator=(ParagraphIds&& other) noexcept
    {
        if (this != &other) {
            release();
            m_word = std::exchange(other.m_word, 0);
        }
        return *this;
    }
    ParagraphIds& operator=(ParagraphIds const&) = delete;
    ~ParagraphIds() { release(); }

    Typed<LongHex> para_id() const;
    Typed<LongHex> text_id() const;
    void reset() { release(); }

    // ` w14:paraId="..." w14:textId="..."`, each when present.
    void write(TextSink&) const;

private:
    struct AsRead {
        Typed<LongHex> para_id;
        Typed<LongHex> text_id;
    };
    bool holds_values() const { return m_word & 1; }
    AsRead const* as_read() const { return m_word && !holds_values() ? reinterpret_cast<AsRead const*>(m_word) : nullptr; }
    void release();

    uint64_t m_word { 0 };
};

// A paragraph (w:p): its content in document order (runs, hyperlinks, bookmarks, revision
// marks, ...), its properties held apart, and the runtime id by which the editing model and
// the layout tell blocks apart (drawn when the record is made, never written).
struct P {
    P() = default;
    // Copies the properties from the active pool (SharingCopies) when there is one.
    P(P const&);
    P(P&&) = default;
    P& operator=(P&&) = default;

    // Drawn before the ids of the blocks inside (text boxes), also by a copy.
    BlockIdentity block_id;

private:
    // In the room the block id leaves.
    bool m_content_let_go { false };
    ParagraphIds m_ids;

public:
    // Every attribute other than the two ids, in order.
    KeptAttributes attributes;
    ElementList children;

    // w14:paraId and w14:textId, eight hexadecimal digits.
    Typed<LongHex> para_id() const { return m_ids.para_id(); }
    Typed<LongHex> text_id() const { return m_ids.text_id(); }
    void clear_ids() { m_ids.reset(); }

    // The paragraph properties (w:pPr), or null.
    PPr const* ppr() const;
    // The same for change: properties shared with other paragraphs are first copied for this one.
    PPr* ppr();
    // The properties, made empty first when there are none.
    PPr& ensure_ppr();
    void set_ppr(PPr);
    void clear_ppr() { m_ppr.reset(); }
    // Takes `properties` (a w:pPr, shared with other paragraphs) in place of its own.
    void share_ppr(SharedElement properties);
    // The shared properties; null when the paragraph holds its own or none.
    SharedElement const& shared_ppr() const { return m_ppr.shared(); }
    // The properties the paragraph holds alone, or null.
    Element const* own_ppr() const { return m_ppr.own(); }
    // The bytes its properties take beside the paragraph (a block of its own, or none when shared).
    size_t properties_block_bytes() const { return m_ppr.block_bytes(); }

    // A copy kept by the layout that let its content go, to be made again from the document
    // when it is read (its id and properties stay); a copy holds the mark too. Never read from
    // or written to a file.
    bool content_let_go() const { return m_content_let_go; }
    void let_content_go()
    {
        children = ElementList();
        m_content_let_go = true;
    }

    void add_run(R);

    // A deep copy: this paragraph and the blocks inside draw fresh ids, in document order.
    P clone_with_new_id() const { return P(*this); }
    // A copy without its content: its attributes and properties (taken as a copy takes them),
    // its id drawn afresh.
    P copy_without_content() const { return P(*this, WithoutContent {}); }

    // The two ids are read as typed fields, then held in one word.
    static P read_attributes(StartTag const& tag, ElementReader& reader);
    // The child loop; a w:pPr becomes the properties (a second one joins them).
    void read(StartTag const&, ElementReader&);
    // The ids, the other attributes, the properties, the children; never an empty element.
    stdx::ErrorOr<void> write(TextSink&) const;

private:
    struct WithoutContent { };
    P(P const&, WithoutContent);

    HeldProperties m_ppr;
};
static_assert(sizeof(P) == 48, "a paragraph is its block id, one word of ids, its attributes, its children and one word of properties");

}
