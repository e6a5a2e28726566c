#pragma once

#include "cursor/Cursor.h"
#include "document/OpenDocument.h"
#include "stdx/ErrorOr.h"
#include "stdx/MultiPatternMatcher.h"

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::document {

// A term a document defines in quotation marks: where its opening mark stands and the text.
struct DefinedTerm {
    cursor::Cursor position;
    std::string text;

    bool operator==(DefinedTerm const&) const = default;
};

// The terms of a document's text: a quotation in straight or curly double quotes, within one
// paragraph (or laid-out block), of 2 to 70 characters holding an ASCII letter and no stop
// word, each text once; "Lender(s)" gives "Lender" and "Lenders".
std::vector<DefinedTerm> collect_defined_terms(OpenDocument const&);

// The quotations of a document that define terms, block by block, before the repeats are
// dropped: each top-level body block's, then those of the other stories (a PDF's all there).
struct TermScan {
    struct Block {
        std::vector<DefinedTerm> terms;
        uint64_t index { 0 };
        uint64_t section_i { 0 };
        bool ends_section { false };
    };
    // Only the blocks that define a term or end a section, in order: a body of plain
    // paragraphs keeps nothing per paragraph.
    std::vector<Block> body;
    // How many top-level body blocks were read.
    uint64_t blocks { 0 };
    std::vector<DefinedTerm> others;
};
TermScan scan_terms(OpenDocument const&);
// Brings a scan up to date after the edits summed up in `edits`: the body blocks they put in or
// changed are read again, the others renumbered. False (the scan left half done) when the edits
// reach beyond the body's blocks or do not fit the scan: a whole scan is then needed.
bool rescan_terms(TermScan&, OpenDocument const&, rendering::EditSummary const& edits);
// The terms of a scan, each text once, the first found: what collect_defined_terms gives.
std::vector<DefinedTerm> joined_terms(TermScan const&);

// Adds an edit that took the document's change count from `count_before` to the one it has
// now to the edits waiting for the next scan (`OpenDocument::term_edits`).
void note_term_edit(OpenDocument&, uint64_t count_before, rendering::EditSummary const&);
// What note_term_edit needs of an edit's summary: a copy, or past the blocks a scan follows one
// by one, only that the next scan reads the whole document (a large paste's list goes uncopied).
rendering::EditSummary term_edit_of(rendering::EditSummary const&);

// The defined terms of every open document and one matcher over all of them, rebuilt when some
// document's terms changed. Main thread only.
class DefinedTerms {
public:
    using Clock = std::function<rendering::MonotonicTime()>;
    static constexpr std::chrono::milliseconds quiet_period { 100 };

    explicit DefinedTerms(Clock = {});

    // Finds the document's terms again when its content changed and has then been still for
    // 100 ms; true when it did. Terms that changed drop the document's uses found (and mark the
    // matcher changed); the same terms keep them. Generated documents are not scanned.
    bool scan(DocumentHandle const&);
    // Forgets the results of documents no longer open.
    void retain(std::span<DocumentHandle const> open);
    // Per frame: scan of every open document (at one instant), then retain of the list; in
    // the steady state one pass with no search. A document `arriving` names (a paste going in
    // a piece a frame) keeps its results and is scanned once its content is in.
    using Arriving = std::function<bool(DocumentHandle const&)>;
    void scan_open(std::span<DocumentHandle const> open, Arriving const& arriving = {});
    // The matcher over every term found; on failure there is none.
    stdx::ErrorOr<void> build_matcher();

    bool changed() const { return m_changed; }
    // An open document changed since its terms were found: a scan waits for it to be still.
    bool waiting() const;
    // When the first of those has been still for `quiet_period`; nothing when none waits.
    std::optional<rendering::MonotonicTime> next_scan() const;
    std::vector<DefinedTerm> const* terms_of(DocumentHandle const&) const;

    struct Occurrence {
        DocumentHandle document;
        DefinedTerm term;
    };
    stdx::MultiPatternMatcher const* matcher() const { return m_matcher ? &*m_matcher : nullptr; }
    // Grows with every build of the matcher.
    uint64_t matcher_generation() const { return m_matcher_generation; }
    // The definitions behind a pattern of the matcher, in the order gathered.
    std::span<Occurrence const> occurrences(uint32_t pattern) const;
    // How many scans read a whole document; the others read the blocks its edits touched.
    uint64_t whole_scans() const { return m_whole_scans; }

private:
    struct Results {
        DocumentHandle document;
        std::vector<DefinedTerm> terms;
        rendering::MonotonicTime stamp;
        // The scan behind `terms`, of the model at `change_count`.
        TermScan scan;
        uint64_t change_count { 0 };
        // Found among the open documents by the running scan_open.
        bool open { false };
    };
    // scan at a given instant, the document's results already looked up.
    bool scan_at(DocumentHandle const&, std::vector<Results>::iterator existing, rendering::MonotonicTime now);

    Clock m_clock;
    std::vector<Results> m_results;
    std::optional<stdx::MultiPatternMatcher> m_matcher;
    std::vector<std::vector<Occurrence>> m_occurrences;
    bool m_changed { false };
    uint64_t m_matcher_generation { 0 };
    uint64_t m_whole_scans { 0 };
};

}
