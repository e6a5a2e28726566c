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
    // the steady state one pass with no search.
    void scan_open(std::span<DocumentHandle const> open);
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

private:
    struct Results {
        DocumentHandle document;
        std::vector<DefinedTerm> terms;
        rendering::MonotonicTime stamp;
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
};

}
