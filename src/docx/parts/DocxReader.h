#pragma once

#include "docx/parts/Docx.h"

#include <map>
#include <set>

namespace quarvel::docx {

// Opens a package: the main document found through the package relationships, the other
// well-known parts through the document's relationships, headers and footers, and the
// relationships of the parts that carry their own. Each entry is read and parsed once, within
// the model's memory budget.
class DocxReader {
public:
    DocxReader(Archive archive, Docx::OpenLimits const& limits);

    stdx::ErrorOr<Docx> read();

private:
    // The root element of an entry; nothing when it is missing (no error), unreadable (an
    // error), read already, or past the budget (which ends the opening).
    std::optional<Element> read_entry(std::string const& path, bool& missing);
    std::optional<Relationships> read_relationships_of(std::string const& part_path);
    void place_root(Element root, PartKind expected, std::string const& path);
    void read_headers_and_footers(std::string const& document_path);
    // What a save would not write back: entries that cannot be copied, repeated names.
    void check_entries();

    Docx m_docx;
    Docx::OpenLimits m_limits;
    ReadContext m_context;
    std::optional<stdx::Report> m_damage;
    // Set once the parsed parts would take more than the budget.
    std::optional<stdx::Report> m_refusal;
    std::uint64_t m_model_size { 0 };
    std::set<std::string, std::less<>> m_read_paths;
};

}
