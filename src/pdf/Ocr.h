#pragma once

#include "pdf/PageImage.h"
#include "pdf/PageGlyph.h"
#include "pdf/ParsedPdf.h"
#include "rendering/typesetting/PageLayout.h"
#include "stdx/ErrorOr.h"

#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quarvel::pdf {

// A text recognition engine. None exists on this platform: creating one always fails.
class OcrEngine {
public:
    static stdx::ErrorOr<OcrEngine> create();
    stdx::ErrorOr<std::vector<PageGlyph>> recognize(PageImage const&);

private:
    OcrEngine() = default;
};

// The loading thread's registry of parsed PDF documents, keyed by path (compared component by
// component), and its recognition engine. Used by that thread only.
class Ocr {
public:
    // An empty registry; the engine is absent where the platform has none, and that is no error.
    static Ocr create();

    bool has_engine() const { return m_engine.has_value(); }

    // Stores the document under the path, dropping any stored under an equal path.
    void store(std::filesystem::path const&, ParsedPdf);
    // Takes the document out; put it back with store().
    std::optional<ParsedPdf> take(std::filesystem::path const&);
    ParsedPdf* find(std::filesystem::path const&);
    ParsedPdf const* find(std::filesystem::path const&) const;
    // Drops the document stored under the path (its last open document closed, or the folder
    // was reset); false when none was.
    bool evict(std::filesystem::path const&);
    void evict_all() { m_documents.clear(); }
    size_t size() const { return m_documents.size(); }

    // A page image for the view: nothing when no document is registered under the path, an
    // error for a page past the end or a failed render.
    std::optional<stdx::ErrorOr<PageImage>> render_page(std::filesystem::path const&, uint64_t page);

    // The recognised text of a page as paragraph blocks: the page is rendered and read by the
    // engine; without one, a failed render or a failed recognition the glyph list is empty.
    // Nothing when the path is not registered or the page is past the end.
    std::optional<std::vector<rendering::LayoutBlock>> recognize_page(std::filesystem::path const&, uint64_t page);

private:
    struct PathHash {
        size_t operator()(std::filesystem::path const& path) const { return std::filesystem::hash_value(path); }
    };

    std::unordered_map<std::filesystem::path, ParsedPdf, PathHash> m_documents;
    std::optional<OcrEngine> m_engine;
};

}
