// Search and defined terms on a large Russian document (docx/poi/bug65649.docx: 15,935
// paragraphs, 285,000 characters of body text): a case-insensitive search of the body (the
// index built, lower-cased, every "контракт" found), the defined-term scan of body, notes and
// headers (and again after a typed key, in the edited block), and the term matcher (the document's terms and 2,000 of its phrases) over the
// whole body text.
#include "document/DefinedTerms.h"
#include "document/Editor.h"
#include "document/LoadDocx.h"
#include "document/Search.h"
#include "stdx/MultiPatternMatcher.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using namespace quarvel;
using namespace quarvel::document;

std::optional<DocumentHandle> large_document(benchmark::State& state)
{
    static auto const bytes = std::make_shared<std::string const>(read_corpus_file("docx/poi/bug65649.docx"));
    auto loaded = load_docx("bug65649.docx", bytes);
    if (loaded.is_error()) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return std::nullopt;
    }
    return DocumentHandle::make(loaded.release_value());
}

SearchIndex body_index(DocumentHandle const& handle)
{
    SearchIndex index;
    build_search_index(cursor::Story::body(), handle.read()->docx.document.body.children, index);
    return index;
}

void BM_SearchBody(benchmark::State& state)
{
    auto handle = large_document(state);
    if (!handle)
        return;
    SearchState search;
    size_t matches = 0;
    for (auto _ : state) {
        auto results = search.search(*handle, "\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x82\xD1\x80\xD0\xB0\xD0\xBA\xD1\x82"); // Контракт
        matches = results.matches.size();
        benchmark::DoNotOptimize(results);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["characters"] = static_cast<double>(body_index(*handle).size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(body_index(*handle).size()));
}
BENCHMARK(BM_SearchBody)->Unit(benchmark::kMillisecond);

void BM_DefinedTermScan(benchmark::State& state)
{
    auto handle = large_document(state);
    if (!handle)
        return;
    size_t found = 0;
    for (auto _ : state) {
        auto terms = collect_defined_terms(*handle->read());
        found = terms.size();
        benchmark::DoNotOptimize(terms);
    }
    state.counters["terms"] = static_cast<double>(found);
}
BENCHMARK(BM_DefinedTermScan)->Unit(benchmark::kMillisecond);

// The whole scan of a paste of `state.range(0)` short paragraphs ("0", "1", ...) with one
// definition among them, as it runs once such a paste is in.
void BM_DefinedTermScanPasted(benchmark::State& state)
{
    size_t const paragraphs = static_cast<size_t>(state.range(0));
    std::string text;
    for (size_t n = 0; n < paragraphs; ++n)
        text += n == paragraphs / 2 ? "The \"Escrow Agent\" holds.\n" : std::to_string(n) + "\n";
    auto record = OpenDocument::blank();
    Editor editor;
    if (apply_locked(editor, record, cursor::EditRequest(cursor::EditTarget::caret(cursor::Cursor::start_of(cursor::Story::body())), cursor::EditOp(cursor::edit::InsertText { text })))
        != ApplyOutcome::Applied) {
        state.SkipWithError("the paste did not go in");
        return;
    }
    size_t found = 0;
    for (auto _ : state) {
        auto scan = scan_terms(record);
        found = scan.body.size();
        benchmark::DoNotOptimize(scan);
    }
    state.counters["blocks_kept"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paragraphs));
}
BENCHMARK(BM_DefinedTermScanPasted)->ArgName("paragraphs")->Arg(200'000)->Unit(benchmark::kMillisecond);

// The scan again after a key typed in one paragraph in the middle of the body: that block is
// read again, the others kept and the terms joined.
void BM_DefinedTermRescan(benchmark::State& state)
{
    auto handle = large_document(state);
    if (!handle)
        return;
    auto record = handle->read();
    auto scan = scan_terms(*record);
    rendering::EditSummary typed;
    typed.changed.push_back(rendering::BlockLocation { .index = scan.blocks / 2 });
    size_t found = 0;
    for (auto _ : state) {
        if (!rescan_terms(scan, *record, typed)) {
            state.SkipWithError("the typed key was not followed");
            return;
        }
        auto terms = joined_terms(scan);
        found = terms.size();
        benchmark::DoNotOptimize(terms);
    }
    state.counters["terms"] = static_cast<double>(found);
    state.counters["blocks"] = static_cast<double>(scan.blocks);
}
BENCHMARK(BM_DefinedTermRescan)->Unit(benchmark::kMillisecond);

void BM_DefinedTermMatch(benchmark::State& state)
{
    auto handle = large_document(state);
    if (!handle)
        return;
    std::string const text = body_index(*handle).text;
    std::vector<std::string> patterns;
    for (auto& term : collect_defined_terms(*handle->read()))
        patterns.push_back(std::move(term.text));
    // 2,000 phrases of the document, taken evenly over the text: two words each (runs of
    // characters other than spaces and line ends) with one space between them.
    size_t const wanted = 2000;
    size_t const step = text.size() / wanted;
    for (size_t i = 0, at = 0; i < wanted; ++i) {
        at = std::max(at, i * step);
        std::optional<std::string> phrase;
        while (!phrase) {
            size_t const gap = text.find_first_of(" \n", at);
            if (gap == std::string::npos)
                break;
            size_t const start = gap + 1;
            size_t const middle = text.find_first_of(" \n", start);
            at = start;
            if (middle == std::string::npos || middle == start || text[middle] != ' ')
                continue;
            size_t const end = std::min(text.find_first_of(" \n", middle + 1), text.size());
            if (end == middle + 1)
                continue;
            phrase = text.substr(start, end - start);
            at = end;
        }
        if (!phrase)
            break;
        patterns.push_back(std::move(*phrase));
    }
    auto matcher = stdx::MultiPatternMatcher::build(patterns);
    if (matcher.is_error()) {
        state.SkipWithError("the matcher could not be built");
        return;
    }
    std::vector<stdx::MultiPatternMatcher::Match> found;
    for (auto _ : state) {
        matcher->find_all(text, found);
        benchmark::DoNotOptimize(found.data());
    }
    size_t const matches = found.size();
    state.counters["patterns"] = static_cast<double>(patterns.size());
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DefinedTermMatch)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
