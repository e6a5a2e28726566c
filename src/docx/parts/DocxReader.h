#pragma once

#include "docx/parts/Docx.h"

namespace quarvel::docx {

// Opens a package: the main document found through the package relationships, the other
// well-known parts through the document's relationships, headers and footers, and the
// relationships of the parts that carry their own.
class DocxReader {
public:
    explicit DocxReader(Archive archive);

    stdx::ErrorOr<Docx> read();

private:
    // The root element of an entry; nothing when it is missing (no error) or unreadable (an error).
    std::optional<Element> read_entry(std::string const& path, bool& missing);
    std::optional<Relationships> read_relationships_of(std::string const& part_path);
    void place_root(Element root, PartKind expected, std::string const& path);

    Docx m_docx;
    ReadContext m_context;
    std::optional<stdx::Report> m_damage;
};

}
