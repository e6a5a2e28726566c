#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::test {

enum class SchemaRule : uint8_t {
    ChildOutOfOrder,   // "child w:jc out of order after w:ind"
    UnexpectedChild,   // "unexpected child w:foo"
    TooManyChildren,   // "w:pgSz occurs 2 times, at most 1"
    MissingChild,      // "required child w:tblGrid missing before w:tr"
    MissingAttribute,  // "required attribute w:val missing"
};

// One rule an XML part breaks.
struct SchemaViolation {
    // The element concerned, with sibling indices where several siblings share its name:
    // "/w:document/w:body/w:p[12]/w:pPr". For child rules this is the parent.
    std::string path;
    SchemaRule kind { SchemaRule::UnexpectedChild };
    // The child or attribute the rule is about ("w:jc", "w:val", "w:tblPr, w:tblGrid").
    std::string subject;
    // The whole rule as a sentence.
    std::string rule;

    // Path, kind and subject: what stays the same when only the neighbours of the offending
    // child change (an out-of-order child is the same fault after whichever sibling it lands).
    std::string key() const;
    // "path: rule".
    std::string to_string() const;

    bool operator==(SchemaViolation const&) const = default;
};

// Checks XML parts against the content models of the schema data files: for each element of
// a described namespace, its children follow its content model (order, choices, maximum
// occurrences, required children) and its required attributes are present.
//
// Namespaces are told apart by the conventional prefixes the data files use (w, a, wp, v, o,
// w14, ...). Elements of other prefixes are passed over, with their attributes; a described
// element below one of them is checked as a root by its name. The content of an mc:Choice
// whose Requires names an undescribed prefix is passed over whole. An element whose name fits
// several types passes when one of them fits its attributes and children.
class SchemaChecker {
public:
    // Loads every .json file of `folder`.
    static stdx::ErrorOr<SchemaChecker> load(std::filesystem::path const& folder);
    // The checker of schemas_dir(), loaded on first use and kept for the process.
    static stdx::ErrorOr<SchemaChecker> const& shared();

    SchemaChecker(SchemaChecker&&) noexcept;
    SchemaChecker& operator=(SchemaChecker&&) noexcept;
    ~SchemaChecker();

    // The violations of one part, in document order; an error when it is not well-formed.
    stdx::ErrorOr<std::vector<SchemaViolation>> check(std::string_view xml) const;

    // Whether elements of `prefix` ("w", "wps") are described.
    bool describes(std::string_view prefix) const;
    // Number of element types loaded.
    size_t type_count() const;

    class Model;

private:
    explicit SchemaChecker(std::unique_ptr<Model>);

    std::unique_ptr<Model> m_model;
};

}
