#pragma once

#include "comparison/RedlineMarks.h"
#include "cursor/Cursor.h"
#include "docx/parts/Docx.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace quarvel::comparison {

// A part that content is copied out of or into: its entry, the attributes of its root (the
// namespaces it declares) and its relationships.
template<typename Document>
struct PartOf {
    std::string entry;
    std::conditional_t<std::is_const_v<Document>, docx::KeptAttributes const*, docx::KeptAttributes*> root_attributes { nullptr };
    std::conditional_t<std::is_const_v<Document>, docx::Relationships const*, docx::Relationships*> relationships { nullptr };

    // The part holding a story; all null when the document lacks it.
    static PartOf of(Document&, cursor::Story const&);
};
using SourcePart = PartOf<docx::Docx const>;
using TargetPart = PartOf<docx::Docx>;

// Takes over into the redline what content copied out of the original refers to, so that
// nothing in the copy points nowhere or at something else: the footnotes and endnotes it
// references (copied as deleted, under their own id when the redline has no note of it, else
// under a new one), the comments it references, the relationships of its links and pictures
// (a picture the redline's package lacks is added to it, a drawing takes a new id), and the
// namespaces its part declares.
// A reference whose target the original lacks goes.
class ReferenceImport {
public:
    ReferenceImport(docx::Docx const& original, docx::Docx& redline, BlacklineMode);

    // The marks of the redline being built.
    BlacklineMode blackline() const { return m_blackline; }

    void take_over(docx::ElementList&, SourcePart const& from, TargetPart const& to);

private:
    void take_over_references(docx::ElementList&, SourcePart const& from, TargetPart const& to);
    std::optional<int64_t> note(docx::Kind reference_kind, int64_t id);
    std::optional<int64_t> comment(int64_t id);
    std::optional<std::string> relationship(std::string_view id, SourcePart const& from, TargetPart const& to);
    std::optional<std::string> entry_in_redline(std::string const& original_entry);
    void declare_namespaces(SourcePart const& from, TargetPart const& to);
    int64_t next_drawing_id();

    docx::Docx const& m_original;
    docx::Docx& m_redline;
    BlacklineMode m_blackline;
    std::map<int64_t, int64_t> m_footnotes;
    std::map<int64_t, int64_t> m_endnotes;
    std::map<int64_t, int64_t> m_comments;
    std::optional<int64_t> m_greatest_drawing_id;
    // The pairs of part roots whose namespaces are declared already.
    std::set<std::pair<void const*, void const*>> m_declared;
    // Original entry → redline entry, for pictures taken over.
    std::map<std::string, std::string, std::less<>> m_entries;
};

}
