#pragma once

#include "docx/parts/Docx.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::test {

// What saving an edited document showed.
struct CleanSaveReport {
    // The saved bytes.
    std::string bytes;
    // One line per problem found; empty for a clean save.
    std::vector<std::string> problems;

    bool clean() const { return problems.empty(); }
    std::string to_string() const;
};

// The check every editing test makes of an edited document: saved to bytes, every XML part is
// well-formed to xmllint (when installed); no part breaks a schema rule that the same part of
// `unedited_save` (the document saved before the edit; empty: none) did not break already; the
// save reopens without diagnostics and saves again byte for byte; every r:... attribute of a
// part resolves in that part's relationships; every entry has a content type; footnote,
// endnote, comment and bookmark ids are unique and every note and comment reference has its
// record; the text of every story reopened equals the edited document's.
CleanSaveReport check_clean_save(docx::Docx const& edited, std::string_view unedited_save = {});

}
