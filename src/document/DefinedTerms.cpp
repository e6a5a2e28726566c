#include "document/DefinedTerms.h"

#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "document/LoweredText.h"
#include "docx/parts/NoteInsertion.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quarvel::document {

namespace {

constexpr std::string_view stop_words[] = { "or", "and", "section", "clause", "paragraph", "including" };
constexpr size_t longest_stop_word = 9;

// Reads quotations character by character, one paragraph (or block) at a time.
class TermCollector {
public:
    void character(char32_t c, cursor::Cursor const& at)
    {
        if (!m_open) {
            if (c == U'"' || c == U'\u201C') {
                m_open = true;
                m_start = at;
                m_text.clear();
                m_length = 0;
            }
            return;
        }
        if (c == U'"' || c == U'\u201D') {
            m_open = false;
            judge();
            return;
        }
        stdx::append_utf8(m_text, c);
        ++m_length;
    }

    // A quotation never spans paragraphs.
    void end_paragraph() { m_open = false; }

    std::vector<DefinedTerm> take() && { return std::move(m_terms); }

private:
    void judge()
    {
        if (m_length < 2 || m_length > 70)
            return;
        if (m_length <= longest_stop_word) {
            auto lowered = LoweredText::of(m_text);
            if (std::find(std::begin(stop_words), std::end(stop_words), lowered.text()) != std::end(stop_words))
                return;
        }
        bool has_letter = std::any_of(m_text.begin(), m_text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
        if (!has_letter)
            return;
        if (m_text.ends_with("(s)")) {
            std::string base = m_text.substr(0, m_text.size() - 3);
            record(base);
            record(base + "s");
        } else {
            record(m_text);
        }
    }

    void record(std::string const& text)
    {
        if (m_seen.insert(text).second)
            m_terms.push_back(DefinedTerm { m_start, text });
    }

    bool m_open { false };
    cursor::Cursor m_start;
    std::string m_text;
    size_t m_length { 0 };
    std::unordered_set<std::string> m_seen;
    std::vector<DefinedTerm> m_terms;
};

void collect_story(docx::ElementList const& list, cursor::Story const& story, TermCollector& collector)
{
    cursor::for_each_paragraph(list, story, [&](docx::P const& paragraph, std::optional<cursor::Cursor> const& start) {
        // Nested deeper than a path can name: passed over.
        if (!start)
            return;
        std::string const text = cursor::elements_text(paragraph.children);
        // A paragraph without an opening quotation mark holds no term: it is passed over
        // without reading it character by character.
        if (text.find('"') == std::string::npos && text.find("\u201C") == std::string::npos) {
            collector.end_paragraph();
            return;
        }
        cursor::Cursor at = *start;
        size_t offset = 0;
        while (offset < text.size()) {
            auto decoded = stdx::decode_utf8(text, offset);
            char32_t c = decoded ? decoded->code_point : U'\uFFFD';
            offset += decoded ? decoded->length : 1;
            // "|" stands for a picture or a reference: never part of a term, yet a character
            // of the paragraph, so later positions stay true.
            if (c != U'|')
                collector.character(c, at);
            ++at.char_i;
        }
        collector.end_paragraph();
    });
}

// Every story of a model but the comments: the body, the notes that are no separators, the
// headers and footers.
std::vector<cursor::Story> term_stories(docx::Docx const& model)
{
    std::vector<cursor::Story> stories { cursor::Story::body() };
    for (auto const* notes : { &model.footnotes.children, &model.endnotes.children }) {
        for (auto const& note : *notes) {
            if (!(note.is(docx::Kind::Footnote) || note.is(docx::Kind::Endnote)) || docx::is_separator_note(note))
                continue;
            auto id = docx::note_id(note);
            if (!id)
                continue;
            stories.push_back(note.is(docx::Kind::Footnote) ? cursor::Story::footnote(*id) : cursor::Story::endnote(*id));
        }
    }
    for (auto const& [id, part] : model.document.relationships.parts) {
        auto ref = cursor::HeaderFooterRef::from_id(id);
        if (part && part->is(docx::Kind::Hdr))
            stories.push_back(cursor::Story::header(std::move(ref)));
        else if (part && part->is(docx::Kind::Ftr))
            stories.push_back(cursor::Story::footer(std::move(ref)));
    }
    return stories;
}

}

std::vector<DefinedTerm> collect_defined_terms(OpenDocument const& record)
{
    TermCollector collector;
    if (record.is_pdf) {
        std::optional<cursor::ElementPath> paragraph;
        for (auto const& item : record.canvas.items()) {
            if (paragraph != item.cursor.path)
                collector.end_paragraph();
            paragraph = item.cursor.path;
            for (size_t g = 0; g < item.glyphs.size(); ++g) {
                if (item.glyphs[g].has_code_point())
                    collector.character(static_cast<char32_t>(item.glyphs[g].code_point), item.glyph_cursor(g));
            }
        }
        return std::move(collector).take();
    }
    for (auto const& story : term_stories(record.docx)) {
        if (auto const* list = cursor::story_elements(cursor::Cursor::start_of(story), record.docx))
            collect_story(*list, story, collector);
    }
    return std::move(collector).take();
}

DefinedTerms::DefinedTerms(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(rendering::monotonic_now))
{
}

bool DefinedTerms::waiting() const
{
    for (auto const& results : m_results) {
        if (results.open && !results.document.is_null() && results.document.read()->stamp() != results.stamp)
            return true;
    }
    return false;
}

std::optional<rendering::MonotonicTime> DefinedTerms::next_scan() const
{
    std::optional<rendering::MonotonicTime> next;
    for (auto const& results : m_results) {
        if (!results.open || results.document.is_null())
            continue;
        auto const stamp = results.document.read()->stamp();
        if (stamp != results.stamp)
            next = std::min(next.value_or(stamp + quiet_period), stamp + quiet_period);
    }
    return next;
}

bool DefinedTerms::scan(DocumentHandle const& handle)
{
    auto existing = std::find_if(m_results.begin(), m_results.end(), [&](Results const& results) { return results.document == handle; });
    return scan_at(handle, existing, m_clock());
}

void DefinedTerms::scan_open(std::span<DocumentHandle const> open)
{
    auto const now = m_clock();
    for (auto& results : m_results)
        results.open = false;
    // Results are kept in the order documents were first scanned, which is as a rule the
    // order of the list: the next entry is tried before a search.
    size_t next = 0;
    for (auto const& handle : open) {
        auto existing = m_results.end();
        if (next < m_results.size() && m_results[next].document == handle)
            existing = m_results.begin() + static_cast<std::ptrdiff_t>(next);
        else
            existing = std::find_if(m_results.begin(), m_results.end(), [&](Results const& results) { return results.document == handle; });
        bool found = existing != m_results.end();
        if (found) {
            existing->open = true;
            next = static_cast<size_t>(existing - m_results.begin()) + 1;
        }
        // A first scan appends the document's results.
        if (scan_at(handle, existing, now) && !found)
            m_results.back().open = true;
    }
    auto removed = std::erase_if(m_results, [](Results const& results) { return !results.open; });
    if (removed > 0)
        m_changed = true;
}

bool DefinedTerms::scan_at(DocumentHandle const& handle, std::vector<Results>::iterator existing, rendering::MonotonicTime now)
{
    std::vector<DefinedTerm> terms;
    rendering::MonotonicTime stamp;
    {
        // Read only: other readers (the layout, the agent) go on meanwhile.
        auto record = handle.read();
        if (record->generated)
            return false;
        stamp = record->stamp();
        if (stamp > now || now - stamp < quiet_period)
            return false;
        if (existing != m_results.end() && existing->stamp == stamp)
            return false;
        terms = collect_defined_terms(*record);
    }
    if (existing != m_results.end()) {
        existing->stamp = stamp;
        // An edit that left the terms as they were keeps the uses found: they follow the
        // text until the canvas stands still (refresh_annotations).
        if (existing->terms == terms)
            return true;
        existing->terms = std::move(terms);
    } else {
        m_results.push_back(Results { handle, std::move(terms), stamp });
    }
    handle.write()->annotations.reset();
    m_changed = true;
    return true;
}

void DefinedTerms::retain(std::span<DocumentHandle const> open)
{
    auto removed = std::erase_if(m_results, [&](Results const& results) {
        return std::find(open.begin(), open.end(), results.document) == open.end();
    });
    if (removed > 0)
        m_changed = true;
}

std::vector<DefinedTerm> const* DefinedTerms::terms_of(DocumentHandle const& handle) const
{
    for (auto const& results : m_results) {
        if (results.document == handle)
            return &results.terms;
    }
    return nullptr;
}

std::span<DefinedTerms::Occurrence const> DefinedTerms::occurrences(uint32_t pattern) const
{
    if (pattern >= m_occurrences.size())
        return {};
    return m_occurrences[pattern];
}

stdx::ErrorOr<void> DefinedTerms::build_matcher()
{
    m_changed = false;
    ++m_matcher_generation;
    std::vector<std::string> patterns;
    std::vector<std::vector<Occurrence>> occurrences;
    std::unordered_map<std::string_view, uint32_t> index;
    for (auto const& results : m_results) {
        for (auto const& term : results.terms) {
            auto [found, added] = index.try_emplace(term.text, static_cast<uint32_t>(patterns.size()));
            if (added) {
                patterns.push_back(term.text);
                occurrences.emplace_back();
            }
            occurrences[found->second].push_back(Occurrence { results.document, term });
        }
    }
    auto matcher = stdx::MultiPatternMatcher::build(patterns);
    if (matcher.is_error()) {
        m_matcher.reset();
        m_occurrences.clear();
        return stdx::Report("Failed to build Defined Term matcher, a limit has been exceeded.", matcher.release_error());
    }
    m_matcher = matcher.release_value();
    m_occurrences = std::move(occurrences);
    return {};
}

}
