// The sequence matcher on a long real document and on its worst kind of input: the first 84,000
// body tokens of docx/poi/bug65649.docx against a seeded revision (300 scattered replacements,
// deletions, insertions and 40-token moves), and 84,000 random tokens per side from an alphabet
// of three. The whole redline of that document (180 pages) against such a revision of its body,
// and of one paragraph of 40,000 words against such a revision of it (4,000 changes: one in ten words).
#include "comparison/SequenceMatcher.h"
#include "comparison/TokenPackage.h"
#include "document/Editor.h"
#include "document/Redline.h"
#include "docx/core/PartReader.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/parts/Builders.h"
#include "docx/parts/Docx.h"
#include "docx/parts/NewDocument.h"

#include "BenchmarkMain.h"
#include "comparison/Revision.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

using namespace quarvel;
using namespace quarvel::comparison;

constexpr size_t token_count = 84'000;

void BM_SequenceMatcher(benchmark::State& state)
{
    auto opened = docx::Docx::open(read_corpus_file("docx/poi/bug65649.docx"));
    if (opened.is_error()) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return;
    }
    auto package = TokenPackage::from_story(cursor::Story::body(), *opened);
    if (package.tokens.size() < token_count) {
        state.SkipWithError("docx/poi/bug65649.docx has fewer tokens than expected");
        return;
    }
    std::vector<std::string> original(package.tokens.begin(), package.tokens.begin() + token_count);
    std::vector<std::string> modified = quarvel::test::revised_tokens(original, 65649);
    size_t steps = 0;
    for (auto _ : state) {
        auto opcodes = SequenceMatcher::opcodes(original, modified);
        steps = opcodes.size();
        benchmark::DoNotOptimize(opcodes.data());
    }
    state.counters["opcodes"] = static_cast<double>(steps);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (original.size() + modified.size())));
}
BENCHMARK(BM_SequenceMatcher)->Unit(benchmark::kMillisecond);

void BM_SequenceMatcherWorst(benchmark::State& state)
{
    std::mt19937_64 random(3);
    std::vector<std::string> const alphabet = { " ", ".", "the" };
    std::vector<std::string> original;
    std::vector<std::string> modified;
    for (size_t n = 0; n < token_count; ++n) {
        original.push_back(alphabet[random() % 3]);
        modified.push_back(alphabet[random() % 3]);
    }
    size_t steps = 0;
    for (auto _ : state) {
        auto opcodes = SequenceMatcher::opcodes(original, modified);
        steps = opcodes.size();
        benchmark::DoNotOptimize(opcodes.data());
    }
    state.counters["opcodes"] = static_cast<double>(steps);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (original.size() + modified.size())));
}
BENCHMARK(BM_SequenceMatcherWorst)->Unit(benchmark::kMillisecond);

void BM_RedlineDocument(benchmark::State& state)
{
    auto opened = docx::Docx::open(read_corpus_file("docx/poi/bug65649.docx"));
    if (opened.is_error()) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return;
    }
    docx::Docx original = opened.release_value();
    auto modified = document::OpenDocument::from_docx("bug65649.docx", quarvel::test::revised_document(original, 65649));
    size_t tokens = TokenPackage::from_story(cursor::Story::body(), modified.docx).tokens.size();
    // The first build of a process also grows the heap for the copy (page faults); it is shown
    // apart, and the iterations measure the builds after it.
    auto started = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(document::build_redline(modified, original).docx.document.body.children.data());
    double first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    for (auto _ : state) {
        auto redline = document::build_redline(modified, original);
        benchmark::DoNotOptimize(redline.docx.document.body.children.data());
    }
    state.counters["tokens"] = static_cast<double>(tokens);
    state.counters["first_build_ms"] = first;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens));
}
BENCHMARK(BM_RedlineDocument)->Unit(benchmark::kMillisecond);

// What a tab's redline does on the window's thread: what the worker builds it from is taken
// (the same document against its revision as above, both as the loader hands them over, with the
// model as loaded beside each); with 1, the modified side has an edit in effect.
void BM_RedlineCopies(benchmark::State& state)
{
    auto opened = docx::Docx::open(read_corpus_file("docx/poi/bug65649.docx"));
    if (opened.is_error()) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return;
    }
    docx::Docx original = opened.release_value();
    auto revised = quarvel::test::revised_document(original, 65649);
    auto loaded = [](std::string name, docx::Docx model) {
        auto record = document::OpenDocument::from_docx(std::move(name), std::move(model));
        record.spare_base = std::make_shared<docx::Docx const>(record.docx.clone());
        return document::DocumentHandle::make(std::move(record));
    };
    auto original_side = loaded("bug65649.docx", std::move(original));
    auto modified_side = loaded("revised.docx", std::move(revised));
    if (state.range(0) == 1) {
        document::Editor editor;
        editor.queue_request(modified_side, cursor::EditRequest(cursor::EditTarget::caret(cursor::Cursor::start_of(cursor::Story::body())), cursor::EditOp(cursor::edit::InsertText { "x" }), true));
        (void)editor.drain();
    }
    double job_ms = 0;
    for (auto _ : state) {
        auto job = document::redline_job(original_side, modified_side);
        benchmark::DoNotOptimize(job);
        state.PauseTiming();
        auto const started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(job().docx.document.body.children.data());
        job_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        state.ResumeTiming();
    }
    // What the worker then does (models copied or replayed, the comparison).
    state.counters["worker_ms"] = job_ms / double(state.iterations());
}
// A few rounds: the worker's part, timed apart, takes far longer than the window's.
BENCHMARK(BM_RedlineCopies)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);


// A document of one paragraph holding the tokens, in runs of `tokens_per_run` tokens, every
// other one italic.
docx::Docx one_paragraph(std::vector<std::string> const& tokens, size_t tokens_per_run)
{
    docx::Docx document = docx::new_blank_package();
    docx::P paragraph;
    for (size_t start = 0; start < tokens.size(); start += tokens_per_run) {
        std::string text;
        for (size_t k = start; k < std::min(tokens.size(), start + tokens_per_run); ++k)
            text += tokens[k];
        docx::R run;
        if ((start / tokens_per_run) % 2)
            run.set_rpr(docx::parse_fixed<docx::RPr>("<w:rPr><w:i/></w:rPr>"));
        run.add_text(text);
        paragraph.add_run(std::move(run));
    }
    document.document.body.children.clear();
    docx::add_paragraph(document, std::move(paragraph));
    return document;
}

void BM_RedlineLongParagraph(benchmark::State& state)
{
    std::mt19937_64 random(40'000);
    std::vector<std::string> const vocabulary = { "the", "Employee", "shall", "not", "disclose", "any", "Confidential", "Information", "to", "a", "third", "party", "without", "prior", "written", "consent", "of", "Employer", "during", "term" };
    std::vector<std::string> tokens;
    for (size_t word = 0; word < 40'000; ++word) {
        tokens.push_back(vocabulary[random() % vocabulary.size()]);
        tokens.push_back(word % 17 == 16 ? ", " : " ");
    }
    auto const tokens_per_run = static_cast<size_t>(state.range(0));
    auto original = one_paragraph(tokens, tokens_per_run);
    auto modified = document::OpenDocument::from_docx("long.docx", one_paragraph(quarvel::test::revised_tokens(tokens, 52, 4000), tokens_per_run));
    size_t changes = 0;
    for (auto _ : state) {
        auto redline = document::build_redline(modified, original);
        changes = redline.docx.document.body.children.front().as<docx::P>()->children.size();
        benchmark::DoNotOptimize(redline.docx.document.body.children.data());
    }
    state.counters["words"] = 40'000;
    state.counters["runs_after"] = static_cast<double>(changes);
}
// The paragraph in one run, and in runs of 50 tokens.
BENCHMARK(BM_RedlineLongParagraph)->Arg(1'000'000)->Arg(50)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN();
