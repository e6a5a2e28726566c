#include "docx/core/PartReader.h"
#include "docx/core/TextSink.h"
#include "xml/AttributeIterator.h"
#include "xml/Reader.h"

#include "BenchmarkMain.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One entry of a zip archive, inflated; empty when it cannot be read.
std::string read_zip_entry(std::filesystem::path const& archive_path, char const* entry)
{
    int error = 0;
    zip_t* archive = zip_open(archive_path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    std::string bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, entry, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t* file = zip_fopen(archive, entry, 0)) {
            bytes.resize(stat.size);
            zip_int64_t const got = zip_fread(file, bytes.data(), stat.size);
            if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size)
                bytes.clear();
            zip_fclose(file);
        }
    }
    zip_discard(archive);
    return bytes;
}

// word/document.xml of a large test document (12.6 MB), read once.
std::string const& large_document()
{
    static std::string const bytes = read_zip_entry(std::filesystem::path(QUARVEL_CORPUS_DEFAULT) / "docx/poi/bug65649.docx", "word/document.xml");
    return bytes;
}

void BM_Tokenize(benchmark::State& state)
{
    std::string const& input = large_document();
    if (input.empty()) {
        state.SkipWithError("cannot read word/document.xml of docx/poi/bug65649.docx in the corpus");
        return;
    }
    for (auto _ : state) {
        quarvel::xml::Reader reader(input);
        uint64_t events = 0;
        for (;;) {
            quarvel::xml::Event event = reader.next();
            benchmark::DoNotOptimize(event);
            if (event.kind == quarvel::xml::EventKind::EndOfInput)
                break;
            ++events;
        }
        if (reader.has_failed()) {
            state.SkipWithError("the document did not tokenize");
            return;
        }
        state.counters["events"] = static_cast<double>(events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);

// The same part read into typed records, to set beside the tokenizer: building the model is
// what it costs beyond reading the XML. Dropping the tree is not timed; one untimed read first
// brings the allocator's pages in.
void parse_document(benchmark::State& state, quarvel::docx::RepeatedElements repeated)
{
    std::string const& xml = large_document();
    if (xml.empty()) {
        state.SkipWithError("cannot read word/document.xml of docx/poi/bug65649.docx in the corpus");
        return;
    }
    auto parse = [&](std::optional<quarvel::docx::Element>& root) {
        quarvel::docx::ReadContext context;
        context.repeated_elements = repeated;
        root = quarvel::docx::read_part_element(xml, context);
        return root && context.diagnostics.empty();
    };
    std::optional<quarvel::docx::Element> root;
    if (!parse(root)) {
        state.SkipWithError("the document part did not read cleanly");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(parse(root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
void BM_ParseDocument(benchmark::State& state)
{
    parse_document(state, quarvel::docx::RepeatedElements::Copied);
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

// The same with every element read, none copied from an earlier one with the same bytes.
void BM_ParseDocumentReadingEveryElement(benchmark::State& state)
{
    parse_document(state, quarvel::docx::RepeatedElements::ReadAgain);
}
BENCHMARK(BM_ParseDocumentReadingEveryElement)->Unit(benchmark::kMillisecond);

// The main document part of every .docx in the corpus ($QUARVEL_CORPUS, else the shared one)
// but the large one above, read once: documents of every kind, repeating less.
std::vector<std::string> const& corpus_documents()
{
    static std::vector<std::string> const documents = [] {
        std::vector<std::string> found;
        for (auto const& path : quarvel::test::files_with_extension(quarvel::test::corpus_dir(), ".docx")) {
            if (path.filename() == "bug65649.docx")
                continue;
            std::string xml = read_zip_entry(path, "word/document.xml");
            if (!xml.empty())
                found.push_back(std::move(xml));
        }
        return found;
    }();
    return documents;
}

void parse_corpus(benchmark::State& state, quarvel::docx::RepeatedElements repeated)
{
    auto const& documents = corpus_documents();
    if (documents.empty()) {
        state.SkipWithError("no documents in the corpus");
        return;
    }
    int64_t bytes = 0;
    for (auto const& xml : documents)
        bytes += static_cast<int64_t>(xml.size());
    std::vector<std::optional<quarvel::docx::Element>> roots(documents.size());
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& root : roots)
            root.reset();
        state.ResumeTiming();
        for (size_t i = 0; i < documents.size(); ++i) {
            quarvel::docx::ReadContext context;
            context.repeated_elements = repeated;
            roots[i] = quarvel::docx::read_part_element(documents[i], context);
        }
    }
    state.counters["documents"] = static_cast<double>(documents.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void BM_ParseCorpusDocuments(benchmark::State& state)
{
    parse_corpus(state, quarvel::docx::RepeatedElements::Copied);
}
BENCHMARK(BM_ParseCorpusDocuments)->Unit(benchmark::kMillisecond);

void BM_ParseCorpusDocumentsReadingEveryElement(benchmark::State& state)
{
    parse_corpus(state, quarvel::docx::RepeatedElements::ReadAgain);
}
BENCHMARK(BM_ParseCorpusDocumentsReadingEveryElement)->Unit(benchmark::kMillisecond);

// A copy of the document part's model, to set beside its parse.
void BM_CloneDocumentPart(benchmark::State& state)
{
    std::string const& xml = large_document();
    quarvel::docx::ReadContext context;
    auto root = xml.empty() ? std::nullopt : quarvel::docx::read_part_element(xml, context);
    if (!root) {
        state.SkipWithError("cannot read word/document.xml of docx/poi/bug65649.docx in the corpus");
        return;
    }
    std::optional<quarvel::docx::Element> copy = root->clone();
    for (auto _ : state) {
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
        copy = root->clone();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_CloneDocumentPart)->Unit(benchmark::kMillisecond);

// The tokenizer with every attribute of every tag walked, as the element readers do: each start
// tag classed once for its end and its attributes.
void BM_TokenizeWithAttributes(benchmark::State& state)
{
    std::string const& input = large_document();
    if (input.empty()) {
        state.SkipWithError("cannot read word/document.xml of docx/poi/bug65649.docx in the corpus");
        return;
    }
    for (auto _ : state) {
        quarvel::xml::Reader reader(input);
        uint64_t attributes = 0;
        for (;;) {
            quarvel::xml::Event event = reader.next_classed();
            if (event.kind == quarvel::xml::EventKind::EndOfInput)
                break;
            if (event.kind != quarvel::xml::EventKind::StartTag && event.kind != quarvel::xml::EventKind::EmptyTag)
                continue;
            quarvel::xml::AttributeIterator it(event.data, reader.classed_attributes());
            quarvel::xml::RawAttribute attribute;
            while (it.next(attribute)) {
                benchmark::DoNotOptimize(attribute);
                ++attributes;
            }
        }
        state.counters["attributes"] = static_cast<double>(attributes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_TokenizeWithAttributes)->Unit(benchmark::kMillisecond);

// The element reader over the whole part, then the writer back into one buffer. Dropping the
// tree is not timed; one untimed run first brings the allocator's pages in.
void BM_ReadWriteGeneric(benchmark::State& state)
{
    std::string const& input = large_document();
    if (input.empty()) {
        state.SkipWithError("cannot read word/document.xml of docx/poi/bug65649.docx in the corpus");
        return;
    }
    auto read_and_write = [&](std::optional<quarvel::docx::Element>& root) -> size_t {
        quarvel::docx::ReadContext context;
        root = quarvel::docx::read_part_element(input, context);
        if (!root || !context.diagnostics.empty())
            return 0;
        quarvel::docx::TextSink sink;
        (void)root->write(sink);
        return sink.buffer().size();
    };
    std::optional<quarvel::docx::Element> root;
    if (read_and_write(root) == 0) {
        state.SkipWithError("the document did not read cleanly");
        return;
    }
    size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
        written = read_and_write(root);
        benchmark::DoNotOptimize(written);
    }
    state.counters["written"] = static_cast<double>(written);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_ReadWriteGeneric)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
