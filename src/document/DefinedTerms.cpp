#include "document/DefinedTerms.h"

#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "document/LoweredText.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/Sections.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <iterator>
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

    // Repeats are kept: a document's are dropped when its blocks' terms are joined.
    void record(std::string const& text) { m_terms.push_back(DefinedTerm { m_start, text }); }

    bool m_open { false };
    cursor::Cursor m_start;
    std::string m_text;
    size_t m_length { 0 };
    std::vector<DefinedTerm> m_terms;
};

void collect_story(std::span<docx::Element const> list, cursor::Story const& story, TermCollector& collector)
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

namespace {

// A paragraph of runs of text alone, none of it an opening quotation mark, defines no term:
// told without building its text, as for most blocks of a long document.
bool plainly_without_terms(docx::Element const& block)
{
    auto const* paragraph = block.as<docx::P>();
    if (!paragraph)
        return false;
    for (auto const& child : paragraph->children) {
        auto const* run = child.as<docx::R>();
        if (!run)
            return false;
        for (auto const& item : run->children) {
            auto const* text = item.as<docx::T>();
            if (!text)
                return false;
            auto const view = text->text.view();
            if (view.find('"') != std::string_view::npos || view.find("\u201C") != std::string_view::npos)
                return false;
        }
    }
    return true;
}

// The terms of one top-level body block, found as the whole walk finds them there.
std::vector<DefinedTerm> block_terms(docx::Element const& block, uint64_t index)
{
    if (plainly_without_terms(block))
        return {};
    TermCollector collector;
    collect_story(std::span(&block, 1), cursor::Story::body(), collector);
    auto terms = std::move(collector).take();
    for (auto& term : terms)
        term.position.path.offsets[0] = static_cast<uint32_t>(index);
    return terms;
}

// Each term once, the first found.
std::vector<DefinedTerm> drop_repeats(std::vector<DefinedTerm> terms)
{
    std::vector<bool> repeat(terms.size(), false);
    {
        std::unordered_set<std::string_view> seen;
        seen.reserve(terms.size());
        for (size_t i = 0; i < terms.size(); ++i)
            repeat[i] = !seen.insert(terms[i].text).second;
    }
    size_t kept = 0;
    for (size_t i = 0; i < terms.size(); ++i) {
        if (repeat[i])
            continue;
        if (kept != i)
            terms[kept] = std::move(terms[i]);
        ++kept;
    }
    terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(kept), terms.end());
    return terms;
}

// A body block's terms at its index and in its section, as the whole walk numbers them: a
// paragraph nested in one that ends its section is walked after the section ended.
void place_block(TermScan::Block& block, uint64_t index, uint64_t section)
{
    for (auto& term : block.terms) {
        term.position.path.offsets[0] = static_cast<uint32_t>(index);
        term.position.section_i = section + (block.ends_section && term.position.path.depth > 0 ? 1 : 0);
    }
    block.index = index;
    block.section_i = section;
}

// The edits name body blocks alone, and nothing a block list does not say.
bool follows_blocks(rendering::EditSummary const& summary)
{
    if (summary.lays_out_everything() || summary.page_setup_changed || summary.pagination_changed)
        return false;
    for (auto const* list : { &summary.removed, &summary.inserted, &summary.changed }) {
        for (auto const& location : *list) {
            if (location.story != rendering::StoryKind::Body)
                return false;
        }
    }
    return true;
}

std::vector<uint64_t> sorted_indices(std::vector<rendering::BlockLocation> const& list)
{
    std::vector<uint64_t> indices;
    indices.reserve(list.size());
    for (auto const& location : list)
        indices.push_back(location.index);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

}

TermScan scan_terms(OpenDocument const& record)
{
    TermScan scan;
    if (record.is_pdf) {
        TermCollector collector;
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
        scan.others = std::move(collector).take();
        return scan;
    }
    if (auto const* body = cursor::story_elements(cursor::Cursor::start_of(cursor::Story::body()), record.docx)) {
        scan.blocks = body->size();
        uint64_t section = 0;
        for (size_t i = 0; i < body->size(); ++i) {
            auto const& element = (*body)[i];
            TermScan::Block block { .terms = block_terms(element, i), .ends_section = docx::ends_section(element) };
            if (block.terms.empty() && !block.ends_section)
                continue;
            place_block(block, i, section);
            if (block.ends_section)
                ++section;
            scan.body.push_back(std::move(block));
        }
    }
    TermCollector collector;
    auto stories = term_stories(record.docx);
    for (size_t s = 1; s < stories.size(); ++s) {
        if (auto const* list = cursor::story_elements(cursor::Cursor::start_of(stories[s]), record.docx))
            collect_story(*list, stories[s], collector);
    }
    scan.others = std::move(collector).take();
    return scan;
}

bool rescan_terms(TermScan& scan, OpenDocument const& record, rendering::EditSummary const& edits)
{
    if (record.is_pdf || !follows_blocks(edits))
        return false;
    auto const* body = cursor::story_elements(cursor::Cursor::start_of(cursor::Story::body()), record.docx);
    if (!body)
        return false;
    // Removals name the blocks as the scan found them, insertions and changes as they stand.
    auto const removed = sorted_indices(edits.removed);
    auto const inserted = sorted_indices(edits.inserted);
    auto const changed = sorted_indices(edits.changed);
    if (!removed.empty() && removed.back() >= scan.blocks)
        return false;
    uint64_t const kept = scan.blocks - removed.size();
    for (size_t j = 0; j < inserted.size(); ++j) {
        if (inserted[j] > kept + j)
            return false;
    }
    if (kept + inserted.size() != body->size())
        return false;
    if (!changed.empty() && changed.back() >= body->size())
        return false;
    constexpr uint64_t unplaced = ~uint64_t(0);
    // The blocks kept move to where they stand now; those removed or changed go, and those
    // put in or changed are read again.
    std::vector<TermScan::Block> moved;
    moved.reserve(scan.body.size());
    rendering::MovedIndices moves(removed, inserted);
    for (auto& block : scan.body) {
        auto const now = moves.after(block.index);
        if (!now || std::binary_search(changed.begin(), changed.end(), *now))
            continue;
        if (block.index != *now) {
            block.index = *now;
            block.section_i = unplaced;
        }
        moved.push_back(std::move(block));
    }
    std::vector<uint64_t> stale;
    stale.reserve(inserted.size() + changed.size());
    std::set_union(inserted.begin(), inserted.end(), changed.begin(), changed.end(), std::back_inserter(stale));
    std::vector<TermScan::Block> read;
    for (uint64_t index : stale) {
        TermScan::Block block { .terms = block_terms((*body)[index], index), .index = index, .section_i = unplaced, .ends_section = docx::ends_section((*body)[index]) };
        if (!block.terms.empty() || block.ends_section)
            read.push_back(std::move(block));
    }
    scan.body.clear();
    scan.body.reserve(moved.size() + read.size());
    std::merge(std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()),
        std::back_inserter(scan.body), [](TermScan::Block const& a, TermScan::Block const& b) { return a.index < b.index; });
    scan.blocks = body->size();
    // The sections are counted again; a block read again or moved is placed anew.
    uint64_t section = 0;
    for (auto& block : scan.body) {
        if (block.section_i != section)
            place_block(block, block.index, section);
        if (block.ends_section)
            ++section;
    }
    return true;
}

std::vector<DefinedTerm> joined_terms(TermScan const& scan)
{
    size_t count = scan.others.size();
    for (auto const& block : scan.body)
        count += block.terms.size();
    std::vector<DefinedTerm> terms;
    terms.reserve(count);
    for (auto const& block : scan.body)
        terms.insert(terms.end(), block.terms.begin(), block.terms.end());
    terms.insert(terms.end(), scan.others.begin(), scan.others.end());
    return drop_repeats(std::move(terms));
}

std::vector<DefinedTerm> collect_defined_terms(OpenDocument const& record)
{
    return joined_terms(scan_terms(record));
}

namespace {

// Past this many blocks a whole scan costs less than following them.
constexpr size_t most_term_blocks = 4096;

rendering::EditSummary whole_scan_summary()
{
    rendering::EditSummary summary;
    summary.styles_or_anywhere = true;
    return summary;
}

size_t blocks_named(rendering::EditSummary const& summary)
{
    return summary.removed.size() + summary.inserted.size() + summary.changed.size();
}

}

rendering::EditSummary term_edit_of(rendering::EditSummary const& summary)
{
    return blocks_named(summary) > most_term_blocks ? whole_scan_summary() : summary;
}

void note_term_edit(OpenDocument& record, uint64_t count_before, rendering::EditSummary const& summary)
{
    uint64_t const count = record.change_count();
    auto& edits = record.term_edits;
    if (!edits || edits->to != count_before) {
        edits = OpenDocument::TermEdits { count_before, count, summary };
    } else {
        edits->summary = edits->summary.then(summary);
        edits->to = count;
    }
    auto& joined = edits->summary;
    if (blocks_named(joined) > most_term_blocks)
        joined = whole_scan_summary();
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

void DefinedTerms::scan_open(std::span<DocumentHandle const> open, Arriving const& arriving)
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
        if (arriving && arriving(handle))
            continue;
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
    TermScan scan;
    uint64_t count = 0;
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
        count = record->change_count();
        // The edits since the scan before, when they are all known, are read alone.
        auto const& edits = record->term_edits;
        bool rescanned = false;
        if (existing != m_results.end() && edits && edits->from == existing->change_count && edits->to == count) {
            scan = std::move(existing->scan);
            rescanned = rescan_terms(scan, *record, edits->summary);
        }
        if (!rescanned) {
            scan = scan_terms(*record);
            ++m_whole_scans;
        }
        terms = joined_terms(scan);
    }
    {
        // The next edits are summed up from this scan on, unless one came meanwhile.
        auto record = handle.write();
        if (!record->term_edits || record->term_edits->to == count)
            record->term_edits = OpenDocument::TermEdits { count, count, {} };
    }
    if (existing != m_results.end()) {
        existing->stamp = stamp;
        existing->scan = std::move(scan);
        existing->change_count = count;
        // An edit that left the terms as they were keeps the uses found: they follow the
        // text until the canvas stands still (refresh_annotations).
        if (existing->terms == terms)
            return true;
        existing->terms = std::move(terms);
    } else {
        m_results.push_back(Results { handle, std::move(terms), stamp, std::move(scan), count });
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
