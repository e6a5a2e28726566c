#include "html/GumboDocument.h"

#include "html/HtmlScan.h"

#include <algorithm>
#include <gumbo.h>

namespace quarvel::html {

void* GumboDocument::Arena::allocate(size_t size)
{
    // Every piece aligned as malloc would align it.
    size = (size + 15) & ~size_t(15);
    if (size > left) {
        size_t block = std::max(size, next_block);
        next_block = std::min<size_t>(next_block * 2, 16u << 20);
        blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(block));
        cursor = blocks.back().get();
        left = block;
    }
    void* piece = cursor;
    cursor += size;
    left -= size;
    used += size;
    return piece;
}

void* GumboDocument::allocate(void* arena, size_t size)
{
    return static_cast<Arena*>(arena)->allocate(size);
}

void GumboDocument::release(void*, void*)
{
    // Freed with the arena.
}

namespace {

// Gumbo checks each attribute of a tag against every one before it, so a tag with many costs
// their square: such tags keep only what the reader and the tree's construction look at.
constexpr size_t max_attributes = 32;
constexpr std::string_view read_attributes[] = { "style", "type", "color", "face", "size", "encoding", "prompt" };

}

GumboDocument::GumboDocument(std::string_view html)
{
    if (auto thinned = thin_attributes(html, max_attributes, read_attributes)) {
        m_thinned = std::move(*thinned);
        html = m_thinned;
    }
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = allocate;
    options.deallocator = release;
    options.userdata = &m_arena;
    options.max_errors = 0;
    m_output = gumbo_parse_with_options(&options, html.data(), html.size());
}

GumboDocument::~GumboDocument() = default;

GumboInternalNode const* GumboDocument::document() const
{
    return m_output->document;
}

}
