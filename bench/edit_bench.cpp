// The edit appliers on a large document (docx/poi/bug65649.docx, 15,935 body paragraphs): a
// selection of 500 paragraphs deleted, 10,000 characters deleted out of one paragraph, bold
// toggled over the whole body, a 1 MB HTML fragment pasted, and a 5 MB table fragment whose
// first cell has 50,000 attributes pasted. Each iteration works on a
// fresh copy of the document, made outside the timing; the copies cost far more than the
// edits, so the iterations are few and fixed.
#include "cursor/DecisionTape.h"
#include "cursor/EditOp.h"
#include "cursor/ElementText.h"
#include "docx/parts/Docx.h"
#include "docx/core/PartReader.h"
#include "html/HtmlReader.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace quarvel;
using namespace quarvel::cursor;

// Callers must return at once on null, since the state has already been marked as skipped by then.
// The pointer is to shared, const data, so a benchmark that edits has to clone it first.
docx::Docx const* large_document(benchmark::State& state)
{
    // Opened once, on the first call, and kept for the whole run. A failed open is kept too, as
    // null, so later benchmarks skip as well without reading the file again.
    static std::unique_ptr<docx::Docx> const document = [] {
        auto opened = docx::Docx::open(read_corpus_file("docx/poi/bug65649.docx"));
        return opened.is_error() ? nullptr : std::make_unique<docx::Docx>(opened.release_value());
    }();
    if (!document)
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
    return document.get();
}

// The index counts the body's direct children, and the rest of the cursor keeps its defaults.
Cursor paragraph_start(uint32_t index)
{
    Cursor cursor;
    cursor.path.offsets[0] = index;
    return cursor;
}

// Runs `edit` on a fresh copy per iteration; `items` counted per iteration.
template<typename Edit>
void on_copies(benchmark::State& state, docx::Docx const& source, int64_t items, Edit const& edit)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the copy can be destroyed at a chosen moment, while the clock is
        // stopped, rather than at the end of the scope.
        auto document = std::make_unique<docx::Docx>(source.clone());
        state.ResumeTiming();
        edit(*document);
        // Makes the edited body count as used, so the compiler cannot drop the work that produced
        // it.
        benchmark::DoNotOptimize(document->document.body.children.data());
        state.PauseTiming();
        // Tearing down a document this large would otherwise be timed along with the edit.
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_DeleteRange(benchmark::State& state)
{
    auto const* source = large_document(state);
    if (!source)
        return;
    // Starting halfway leaves room for the 500 that follow: with 15,935 children the range runs
    // from 7967 to the start of 8467, which itself stays outside it.
    uint32_t const first = static_cast<uint32_t>(source->document.body.children.size() / 2);
    on_copies(state, *source, 500, [&](docx::Docx& document) {
        Cursor start = paragraph_start(first);
        Cursor end = paragraph_start(first + 500);
        // Built inside the callback because the call below moves from it, so each iteration needs
        // a new one.
        EditRequest request(EditTarget::range(start, end), EditOp(edit::DeleteForward {}));
        auto tape = DecisionTape::recording();
        EditOp::apply_to_range(std::move(request), document, start, end, Identity {}, tape);
    });
}

void BM_DeleteInLongParagraph(benchmark::State& state)
{
    auto const* large = large_document(state);
    if (!large)
        return;
    // One paragraph made long: 12,000 characters in runs of 60.
    static docx::Docx const source = [&] {
        // The static is initialised once. Working on a clone keeps the document shared by the
        // other benchmarks unchanged.
        docx::Docx document = large->clone();
        // 200 runs of 60 letters give 12,000 characters. Odd runs are italic, so neighbouring runs
        // differ in their properties.
        std::string runs;
        for (int i = 0; i < 200; ++i)
            runs += std::string("<w:r>") + (i % 2 ? "<w:rPr><w:i/></w:rPr>" : "") + "<w:t>" + std::string(60, static_cast<char>('a' + i % 26)) + "</w:t></w:r>";
        // Index 100 must agree with the paragraph the cursors below point at.
        document.document.body.children[100] = docx::parse_fixed_element("<w:p>" + runs + "</w:p>");
        return document;
    }();
    on_copies(state, source, 10000, [&](docx::Docx& document) {
        Cursor start = paragraph_start(100);
        // Both ends fall inside a run: 1000 is 40 characters into run 16 (16 × 60 = 960), and
        // 11000 is 20 into run 183 (183 × 60 = 10,980). The edit therefore has to cut runs as well
        // as remove whole ones.
        start.char_i = 1000;
        Cursor end = start;
        end.char_i = 11000;
        EditRequest request(EditTarget::range(start, end), EditOp(edit::DeleteForward {}));
        auto tape = DecisionTape::recording();
        EditOp::apply_to_range(std::move(request), document, start, end, Identity {}, tape);
    });
}

void BM_BoldWholeBody(benchmark::State& state)
{
    auto const* source = large_document(state);
    if (!source)
        return;
    StoryExtent extent;
    // Found once on the source and reused for each copy, which holds because a clone has the same
    // children at the same positions.
    story_extent(Cursor {}, source->document.body.children, extent);
    if (!extent.start) {
        state.SkipWithError("no paragraph");
        return;
    }
    on_copies(state, *source, static_cast<int64_t>(source->document.body.children.size()), [&](docx::Docx& document) {
        // The property element is parsed within the timed part, a small fixed cost beside the edit
        // over the whole body.
        EditRequest request(EditTarget::range(*extent.start, extent.end), EditOp(edit::ToggleRunProperties { docx::parse_fixed_element("<w:rPr><w:b/></w:rPr>") }));
        auto tape = DecisionTape::recording();
        EditOp::apply_to_range(std::move(request), document, *extent.start, extent.end, Identity {}, tape);
    });
}

std::string const& megabyte_fragment()
{
    static std::string const html = [] {
        std::string html = "<html><body>";
        // The size is tested before each append, so the text passes 1,048,576 bytes by less than
        // one paragraph, plus the closing tags.
        while (html.size() < (1u << 20))
            html += "<p>The <b>Tenant</b> shall pay the <i>rent</i> on the <u>first</u> day of each month, without deduction.</p>\n";
        return html + "</body></html>";
    }();
    return html;
}

void BM_PasteHtml(benchmark::State& state)
{
    auto const* source = large_document(state);
    if (!source)
        return;
    std::string const& html = megabyte_fragment();
    uint32_t const middle = static_cast<uint32_t>(source->document.body.children.size() / 2);
    on_copies(state, *source, 1, [&](docx::Docx& document) {
        auto tape = DecisionTape::recording();
        EditOp::apply_at_caret(EditOp(edit::PasteHtml { "", html }), document, paragraph_start(middle), Identity {}, tape);
    });
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
}

}

// A table fragment of 5 MB whose first cell carries 50,000 attributes, then its style.
std::string const& many_attributes_fragment()
{
    static std::string const html = [] {
        std::string html = "<html><body><table><tr><td";
        // The names are all distinct, data-a0 to data-a49999, and together take about 1 MB. The
        // style comes after them, so a reader must get past them all to reach it.
        for (int i = 0; i < 50000; ++i)
            html += " data-a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
        html += " style=\"font-weight:bold\">Tenant</td><td>Landlord</td></tr>\n";
        // Ordinary rows make up the rest, to just over 5,242,880 bytes.
        while (html.size() < (5u << 20))
            html += "<tr><td class=MsoNormal>The rent</td><td class=MsoNormal style=\"font-style:italic\">is due on the first day</td></tr>\n";
        return html + "</table></body></html>";
    }();
    return html;
}

// This stands outside the unnamed namespace, yet the using directives in there still reach it.
void BM_PasteManyAttributes(benchmark::State& state)
{
    auto const* source = large_document(state);
    if (!source)
        return;
    std::string const& html = many_attributes_fragment();
    uint32_t const middle = static_cast<uint32_t>(source->document.body.children.size() / 2);
    on_copies(state, *source, 1, [&](docx::Docx& document) {
        auto tape = DecisionTape::recording();
        EditOp::apply_at_caret(EditOp(edit::PasteHtml { "", html }), document, paragraph_start(middle), Identity {}, tape);
    });
    state.counters["html_bytes"] = static_cast<double>(html.size());
    // Repeats the loop bound in many_attributes_fragment, so the two must change together.
    state.counters["attributes"] = 50000;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
}

BENCHMARK(BM_DeleteRange)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_DeleteInLongParagraph)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_BoldWholeBody)->Unit(benchmark::kMillisecond)->Iterations(8);
// The share of BM_PasteHtml that reading the fragment takes.
void BM_PasteHtmlReadOnly(benchmark::State& state)
{
    // The same string BM_PasteHtml pastes, so the two times can be compared directly.
    std::string const& html = megabyte_fragment();
    for (auto _ : state)
        benchmark::DoNotOptimize(html::html_to_paragraphs(html));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
}

BENCHMARK(BM_PasteHtml)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_PasteManyAttributes)->Unit(benchmark::kMillisecond)->Iterations(4);
// No document is copied here, so the library is left to choose the number of iterations.
BENCHMARK(BM_PasteHtmlReadOnly)->Unit(benchmark::kMillisecond);

QUARVEL_BENCHMARK_MAIN()
