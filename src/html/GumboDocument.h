#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace quarvel::html {

// A tree of HTML as gumbo parses it, every node of it in one arena that is freed whole:
// gumbo frees its trees node by node, recursively, which a deep tree cannot afford. Parse
// errors are not collected. Tags of many attributes keep only those the tree is read for.
class GumboDocument {
public:
    // `html` must be valid UTF-8 and outlive the document.
    explicit GumboDocument(std::string_view html);
    ~GumboDocument();

    GumboDocument(GumboDocument const&) = delete;
    GumboDocument& operator=(GumboDocument const&) = delete;

    // The document node: the doctype, comments around the html element, and that element.
    GumboInternalNode const* document() const;

    // Bytes the parse took from the arena.
    size_t arena_bytes() const { return m_arena.used; }

private:
    struct Arena {
        std::vector<std::unique_ptr<std::byte[]>> blocks;
        std::byte* cursor { nullptr };
        size_t left { 0 };
        size_t next_block { 64u << 10 };
        size_t used { 0 };

        void* allocate(size_t size);
    };

    static void* allocate(void* arena, size_t size);
    static void release(void*, void*);

    Arena m_arena;
    // The HTML with its tags of many attributes thinned, when it had any.
    std::string m_thinned;
    GumboInternalOutput* m_output { nullptr };
};

}
