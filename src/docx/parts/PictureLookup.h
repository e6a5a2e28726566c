#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::docx {

class Docx;
struct ABlip;
struct Relationships;

// Finds the bytes of a picture from the relationship id a drawing names it by. The id is
// looked up in the relationships of the part that holds the drawing, and the target resolved
// from that part's folder (or from the package root for "/word/..."); a target that leaves
// the package, an external (linked) picture and a missing entry are errors.
class PictureLookup {
public:
    enum class HostPart : uint8_t {
        Document,
        HeaderFooter,
        Footnotes,
        Endnotes,
        Comments,
    };

    // The part that holds a drawing; a header or footer goes by the id of the relationship
    // that names it in the document's relationships.
    struct Host {
        HostPart part { HostPart::Document };
        std::string_view header_footer_id {};

        static Host document() { return {}; }
        static Host header_footer(std::string_view relationship_id) { return { HostPart::HeaderFooter, relationship_id }; }
        static Host footnotes() { return { HostPart::Footnotes, {} }; }
        static Host endnotes() { return { HostPart::Endnotes, {} }; }
        static Host comments() { return { HostPart::Comments, {} }; }
    };

    explicit PictureLookup(Docx const& docx)
        : m_docx(docx)
    {
    }

    // The archive entry the id (as written in r:embed, escaped form) names.
    stdx::ErrorOr<std::string> entry_of(Host, std::string_view relationship_id) const;
    // The bytes of that entry.
    stdx::ErrorOr<std::string> read(Host, std::string_view relationship_id) const;
    // The bytes of the picture a reference embeds; a linked picture is not read.
    stdx::ErrorOr<std::string> read(Host, ABlip const&) const;

private:
    struct Source {
        std::string part_path;
        Relationships const* relationships { nullptr };
    };
    stdx::ErrorOr<Source> source_of(Host) const;

    Docx const& m_docx;
};

}
