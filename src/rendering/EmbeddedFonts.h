#pragma once

#include "docx/parts/Docx.h"
#include "rendering/fonts/FontData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarvel::rendering {

struct LayoutContext;

// One font file a document embeds, de-obfuscated and opened once by FreeType: the name it is
// registered under, made from a hash of its bytes, and the bytes.
struct EmbeddedFontFile {
    std::string name;
    std::shared_ptr<FontData const> data;
};

// What a document's font table embeds, read once for the document (when it opens, off the
// window's thread): each font file read and checked once, however many faces name it, and
// within a budget of bytes per document. The registry keeps a document's faces while this
// record lives.
struct EmbeddedFontFiles {
    std::vector<EmbeddedFontFile> files;
    // The registered name of each face loaded, by its lower-case load name ("foo sans bold");
    // the first face of a name stays.
    std::unordered_map<std::string, std::string> faces;
    // The bytes inflated and kept against the budget.
    uint64_t bytes { 0 };
    // Faces left out because their files would have passed the budget.
    size_t faces_over_budget { 0 };
};

// The faces a document embeds (font table entries with embed references), each registered
// under a name made from a hash of its bytes, so that a face stays with the documents that
// embed it: another document's face of the same family name, or the system's, is never
// replaced.
class EmbeddedFonts {
public:
    // Font files past this size are not read.
    static constexpr uint64_t max_font_size = 32u << 20;
    // The font bytes one document may inflate and keep, its files together.
    static constexpr uint64_t max_document_size = 64u << 20;

    EmbeddedFonts() = default;

    // Reads and de-obfuscates every file a face names, once each, and keeps those FreeType
    // can open; a file that cannot be read or opened is passed over, and files past the budget
    // are not read. Touches nothing shared: any thread may read.
    static std::shared_ptr<EmbeddedFontFiles const> read(docx::Docx const&, uint64_t max_document_bytes = max_document_size);
    // Registers the files the registry does not hold yet (marking the fonts changed), held for
    // as long as `files` lives, and gives the faces for the document's runs.
    static EmbeddedFonts register_files(LayoutContext&, std::shared_ptr<EmbeddedFontFiles const> files);
    // Both, for a document no one read before; the faces stay registered while the result
    // lives.
    static EmbeddedFonts load(LayoutContext&, docx::Docx const&);

    // The registered name of the face a run of font `lower_name` (lower case) takes: the bold,
    // italic or bold italic face asked for when the document embeds it, else the nearest one
    // it embeds under that family; nothing when the document embeds no face of that name.
    std::optional<std::string_view> registered_name(std::string_view lower_name, bool bold, bool italic) const;

    bool empty() const { return !m_files || m_files->faces.empty(); }
    size_t size() const { return m_files ? m_files->faces.size() : 0; }

private:
    std::shared_ptr<EmbeddedFontFiles const> m_files;
};

// The font file of embedded data: with a key of 32 hexadecimal digits (braces and hyphens
// of a GUID aside), the data XORed over its first 32 bytes with the key's bytes in digit
// order, else in reverse order, whichever first gives a font signature; otherwise the data as
// read.
std::string deobfuscate_font(std::string data, std::string_view font_key);

// Whether the bytes start as a TrueType, OpenType, collection or Apple font file does.
bool has_font_signature(std::string_view bytes);

// The name an embedded face's bytes are registered under.
std::string embedded_font_name(std::string_view bytes);

}
