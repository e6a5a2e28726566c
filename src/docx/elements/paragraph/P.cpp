/*
 * Packs a paragraph's two ids into one word, and reads, copies, changes and writes the paragraph
 * that holds them. Reading takes two steps: read_attributes makes the record from the start tag,
 * then read fills in the children and sets w:pPr apart in m_ppr. Changes to existing properties go
 * through own_for_change, so paragraphs sharing them are not altered.
 */
#include "docx/elements/paragraph/P.h"

#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"

#include <optional>

namespace quarvel::docx {

namespace {

// The value of an id written in its own form, below 2^31; else nothing.
std::optional<uint32_t> packable(Typed<LongHex> const& id, uint32_t limit)
{
    // A kept text means the number alone would not give back the id as it was spelled, so such an
    // id is not packed.
    if (!id.present() || !id.kept_text().empty())
        return std::nullopt;
    auto value = id.value();
    if (!value || value->value > limit)
        return std::nullopt;
    return value->value;
}

}

ParagraphIds::ParagraphIds(Typed<LongHex> para_id, Typed<LongHex> text_id)
{
    if (!para_id.present() && !text_id.present())
        return;
    // The paragraph id gets only 31 bits, because the lowest bit of the word is the tag; the text
    // id has the upper 32 bits to itself.
    auto const para = packable(para_id, 0x7fffffff);
    auto const text = packable(text_id, 0xffffffff);
    if (para && text) {
        // Paragraph id 1 and text id 2 give 0x0000000200000003: the text id from bit 32 up, the
        // paragraph id in bits 1 to 31, the tag in bit 0.
        m_word = uint64_t { *text } << 32 | uint64_t { *para } << 1 | 1;
        return;
    }
    // A lone id also ends up here, as the packed form cannot say that the other is absent. The
    // piece must have an even address, since a clear lowest bit is what marks the word as a
    // pointer.
    m_word = reinterpret_cast<uint64_t>(arena_new<AsRead>(AsRead { std::move(para_id), std::move(text_id) }));
}

ParagraphIds::ParagraphIds(ParagraphIds const& other)
    : m_word(other.m_word)
{
    // Without a piece of its own, the copy would share the pointer and both destructors would free
    // it.
    if (auto const* held = other.as_read())
        m_word = reinterpret_cast<uint64_t>(arena_new<AsRead>(*held));
}

void ParagraphIds::release()
{
    if (auto const* held = as_read())
        arena_delete(const_cast<AsRead*>(held));
    // Zero makes a repeated release do nothing, which matters because the destructor also runs
    // after reset.
    m_word = 0;
}

Typed<LongHex> ParagraphIds::para_id() const
{
    // The shift drops the tag but moves the lowest bit of the text id into bit 31, which the mask
    // clears. With both ids 1, the word 0x0000000100000003 shifts to 0x80000001 and masks to 1.
    if (holds_values())
        return Typed<LongHex>::of(LongHex { static_cast<uint32_t>(m_word >> 1) & 0x7fffffff });
    auto const* held = as_read();
    return held ? held->para_id : Typed<LongHex>();
}

Typed<LongHex> ParagraphIds::text_id() const
{
    if (holds_values())
        return Typed<LongHex>::of(LongHex { static_cast<uint32_t>(m_word >> 32) });
    auto const* held = as_read();
    return held ? held->text_id : Typed<LongHex>();
}

void ParagraphIds::write(TextSink& sink) const
{
    if (!m_word)
        return;
    para_id().write(sink, "w14:paraId");
    text_id().write(sink, "w14:textId");
}

namespace {

// The attributes of a paragraph's start tag as the typed fields take them.
struct ParagraphAttributesAsRead {
    Typed<LongHex> para_id;
    Typed<LongHex> text_id;
    KeptAttributes attributes;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w14:paraId", self.para_id);
        visit("w14:textId", self.text_id);
    }
};

}

P P::read_attributes(StartTag const& tag, ElementReader& reader)
{
    P record;
    if (tag.raw_attributes.empty())
        return record;
    ParagraphAttributesAsRead read;
    read_fields(tag, reader, read);
    record.m_ids = ParagraphIds(std::move(read.para_id), std::move(read.text_id));
    record.attributes = std::move(read.attributes);
    return record;
}

// Members are initialized in the order they are declared, so the block id is settled before the
// children are copied.
P::P(P const& other)
    : block_id(other.block_id)
    , m_content_let_go(other.m_content_let_go)
    , m_ids(other.m_ids)
    , attributes(other.attributes)
    , children(other.children)
    , m_ppr(other.m_ppr)
{
}

// The children and the let-go mark keep their defaults, so the copy is empty without claiming that
// its content was let go.
P::P(P const& other, WithoutContent)
    : block_id(other.block_id)
    , m_ids(other.m_ids)
    , attributes(other.attributes)
    , m_ppr(other.m_ppr)
{
}

PPr const* P::ppr() const
{
    Element const* properties = m_ppr.get();
    return properties ? properties->as<PPr>() : nullptr;
}

// Calling this overload just to look can cost a copy of shared properties; the const one leaves
// them shared.
PPr* P::ppr()
{
    Element* properties = m_ppr.own_for_change();
    return properties ? properties->as<PPr>() : nullptr;
}

PPr& P::ensure_ppr()
{
    Element* properties = m_ppr.own_for_change();
    if (!properties) {
        m_ppr.set_own(Element::make<PPr>());
        properties = m_ppr.own_for_change();
    }
    return *properties->as<PPr>();
}

void P::set_ppr(PPr properties)
{
    m_ppr.set_own(Element::make<PPr>(std::move(properties)));
}

void P::share_ppr(SharedElement properties)
{
    m_ppr.share(std::move(properties));
}

void P::add_run(R run)
{
    children.push_back(Element::make<R>(std::move(run)));
}

void P::read(StartTag const& tag, ElementReader& reader)
{
    read_properties_and_children(tag, reader, Kind::P, Kind::PPr, m_ppr, children, [](Element& held, Element& later) {
        held.as<PPr>()->absorb(std::move(*later.as<PPr>()));
    });
}

stdx::ErrorOr<void> P::write(TextSink& sink) const
{
    write_start(sink, "w:p");
    m_ids.write(sink);
    attributes.write(sink);
    return write_properties_and_children(sink, Kind::P, m_ppr.get(), m_ppr.as_read(), children);
}

}
