#pragma once

#include "docx/parts/Docx.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarvel::rendering {

struct LayoutContext;

// The faces a document embeds (font table entries with embed references), each registered
// under a name made from a hash of its bytes, so that a face stays with the documents that
// embed it: another document's face of the same family name, or the system's, is never
// replaced.
class EmbeddedFonts {
public:
    // Font files past this size are not read.
    static constexpr uint64_t max_font_size = 32u << 20;

    // Reads, de-obfuscates and registers every embedded face FreeType can open; the same
    // bytes register once. A face that cannot be read or opened is passed over.
    static EmbeddedFonts load(LayoutContext&, docx::Docx const&);

    // The registered name of the face a run of font `lower_name` (lower case) takes: the bold,
    // italic or bold italic face asked for when the document embeds it, else the nearest one
    // it embeds under that family; nothing when the document embeds no face of that name.
    std::optional<std::string_view> registered_name(std::string_view lower_name, bool bold, bool italic) const;

    bool empty() const { return m_names.empty(); }
    size_t size() const { return m_names.size(); }

    // Remembers that the face loaded as `lower_load_name` ("foo sans bold") is registered as
    // `registered`; the first face of a name stays.
    void add(std::string lower_load_name, std::string registered);

private:
    std::unordered_map<std::string, std::string> m_names;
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
