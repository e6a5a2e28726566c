// Edit transactions on a large document (docx/poi/bug65649.docx, 180 pages): a character and a
// line break typed mid-body through the transaction (history present, edit summary made),
// undoing the last of 200 typed characters (a replay of 199 from the base copy), an undo with
// the base read from the package, the base copy itself, the loading of the package as the
// loader does it, and a recovery copy of the edited document brought up to date (snapshot
// under the lock, package written, synced; the snapshot is the model copy measured on its own),
// and the models a shown document holds.
#include "document/DocumentServer.h"
#include "document/Editor.h"
#include "document/LoadDocx.h"
#include "document/RecoveryWriter.h"
#include "stdx/Channel.h"

#include "BenchmarkMain.h"
#include "LongAgreement.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

using namespace quarvel;
using namespace quarvel::document;

std::shared_ptr<std::string const> const& large_bytes()
{
    static auto const bytes = std::make_shared<std::string const>(read_corpus_file("docx/poi/bug65649.docx"));
    return bytes;
}

std::optional<DocumentHandle> large_document(benchmark::State& state)
{
    auto loaded = load_docx("bug65649.docx", large_bytes());
    if (loaded.is_error()) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return std::nullopt;
    }
    auto handle = DocumentHandle::make(loaded.release_value());
    handle.write()->layout.emplace();
    return handle;
}

// The caret in the middle of the body: its middle paragraph, after its first character.
cursor::Cursor middle(OpenDocument const& document)
{
    cursor::Cursor caret;
    caret.path.offsets[0] = static_cast<uint32_t>(document.docx.document.body.children.size() / 2);
    caret.char_i = 1;
    return caret;
}

void BM_LoadDocx(benchmark::State& state)
{
    for (auto _ : state) {
        auto loaded = load_docx("bug65649.docx", large_bytes());
        benchmark::DoNotOptimize(loaded.is_error());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large_bytes()->size()));
}
BENCHMARK(BM_LoadDocx)->Unit(benchmark::kMillisecond);

void BM_ModelCopy(benchmark::State& state)
{
    auto handle = large_document(state);
    if (!handle)
        return;
    for (auto _ : state) {
        auto copy = handle->read()->docx.clone();
        benchmark::DoNotOptimize(copy.document.body.children.data());
    }
}
BENCHMARK(BM_ModelCopy)->Unit(benchmark::kMillisecond);

cursor::EditRequest typed(cursor::EditOp::Payload payload)
{
    return cursor::EditRequest(cursor::EditTarget::caret({}), cursor::EditOp(std::move(payload)));
}

void BM_ApplyKeystroke(benchmark::State& state)
{
    auto handle = large_document(state);
    if (!handle)
        return;
    Editor editor;
    {
        auto document = handle->write();
        document->cursor = middle(*document);
    }
    // The history's base copy is made by the first edit, before the measured ones.
    (void)apply_locked(editor, *handle->write(), typed(cursor::edit::InsertText { "a" }));
    for (auto _ : state) {
        auto outcome = apply_locked(editor, *handle->write(), typed(cursor::edit::InsertText { "a" }));
        benchmark::DoNotOptimize(outcome);
        if (!handle->read()->layout->edit_summary)
            state.SkipWithError("no edit summary");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyKeystroke)->Unit(benchmark::kMicrosecond);

void BM_ApplyLineBreak(benchmark::State& state)
{
    auto handle = large_document(state);
    if (!handle)
        return;
    Editor editor;
    auto& document = *handle->write();
    document.cursor = middle(document);
    // The history's base copy is made by the first edit, before the measured ones.
    (void)apply_locked(editor, document, typed(cursor::edit::InsertLineBreak {}));
    for (auto _ : state) {
        auto outcome = apply_locked(editor, document, typed(cursor::edit::InsertLineBreak {}));
        benchmark::DoNotOptimize(outcome);
        if (!document.layout->edit_summary)
            state.SkipWithError("no edit summary");
    }
}
BENCHMARK(BM_ApplyLineBreak)->Unit(benchmark::kMicrosecond);

void BM_Undo(benchmark::State& state)
{
    auto handle = large_document(state);
    if (!handle)
        return;
    Editor editor;
    auto& document = *handle->write();
    document.cursor = middle(document);
    for (int i = 0; i < 200; ++i)
        (void)apply_locked(editor, document, typed(cursor::edit::InsertText { "a" }));
    if (document.history->position() != 200)
        state.SkipWithError("the characters were not typed");
    for (auto _ : state) {
        undo(document);
        state.PauseTiming();
        redo(document);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond);

// The first undo of a document as the loader hands it over, whose history's base is read
// again from the package's bytes (and held from then on); with 1, a later undo, which finds
// the base held.
void BM_UndoBaseFromPackage(benchmark::State& state)
{
    bool const later = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto handle = large_document(state);
        if (!handle)
            return;
        Editor editor;
        auto& document = *handle->write();
        document.spare_base = BaseModel::from_package(large_bytes());
        document.cursor = middle(document);
        (void)apply_locked(editor, document, typed(cursor::edit::InsertText { "a" }));
        if (later) {
            undo(document);
            redo(document);
        }
        state.ResumeTiming();
        undo(document);
        state.PauseTiming();
        if (document.history->position() != 0)
            state.SkipWithError("the character was not undone");
        handle.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoBaseFromPackage)->ArgName("later")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One flush of the recovery writer after an edit: what a signal's end or the interval costs
// for a 180-page document, off the window's thread.
void BM_RecoveryCopy(benchmark::State& state)
{
    auto handle = large_document(state);
    if (!handle)
        return;
    auto const folder = std::filesystem::temp_directory_path() / ("quarvel-recovery-bench-" + std::to_string(::getpid()));
    auto run = RecoveryRun::create(folder.string(), "bench", 1);
    if (run.is_error()) {
        state.SkipWithError(run.error().chain().c_str());
        return;
    }
    RecoveryWriter writer(run.release_value(), RecoveryWriterOptions { std::chrono::hours(1), {} });
    Editor editor;
    {
        auto document = handle->write();
        document->cursor = middle(*document);
    }
    for (auto _ : state) {
        state.PauseTiming();
        (void)apply_locked(editor, *handle->write(), typed(cursor::edit::InsertText { "a" }));
        writer.track(std::vector { *handle });
        state.ResumeTiming();
        if (!writer.flush(std::chrono::steady_clock::now() + std::chrono::seconds(60)))
            state.SkipWithError("the copy was not written");
    }
    writer.finish();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecoveryCopy)->Unit(benchmark::kMillisecond);

size_t heap_in_use()
{
    auto const info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A document to show as the loader hands it over, its turns taken on this thread.
std::unique_ptr<OpenDocument> loaded_to_show(std::string path, std::shared_ptr<std::string const> bytes)
{
    auto requests = stdx::Channel<ServerRequest>::make();
    auto answers = stdx::Channel<ServerResponse>::make();
    ServerOptions options;
    options.reader_threads = 0;
    DocumentServer server(std::move(requests.second), std::move(answers.first), std::move(options));
    (void)requests.first.send(request::Open { std::move(path), std::move(bytes), true });
    for (int turns = 0; turns < 64 && server.turn(); ++turns) { }
    while (auto answer = answers.second.try_receive()) {
        if (auto* loaded = std::get_if<response::Loaded>(&*answer))
            return std::move(loaded->document);
    }
    return nullptr;
}

// The models a shown document holds, in MB of heap: as the loader hands it over (the model and
// its history's base), after a character typed mid-body, and after that is undone (the base
// then read from the package and held), with the time of that first undo; bug65649 (180 pages)
// and the 1,000-page agreement.
void BM_LoadedModels(benchmark::State& state)
{
    bool const agreement = state.range(0) == 1;
    std::shared_ptr<std::string const> bytes = large_bytes();
    if (agreement) {
        auto source = docx::Docx::open(read_corpus_file(long_agreement_source));
        if (source.is_error()) {
            state.SkipWithError("cannot open the agreement in the corpus");
            return;
        }
        auto model = source.release_value();
        repeat_body(model, thousand_page_agreement_copies);
        auto saved = model.save_to_bytes();
        if (saved.is_error()) {
            state.SkipWithError("the agreement did not save");
            return;
        }
        bytes = std::make_shared<std::string const>(saved.release_value());
    }
    auto megabytes = [](size_t bytes) { return benchmark::Counter(static_cast<double>(bytes) / 1e6); };
    for (auto _ : state) {
        size_t const before = heap_in_use();
        auto record = loaded_to_show(agreement ? "agreement.docx" : "bug65649.docx", bytes);
        if (!record) {
            state.SkipWithError("the document did not load");
            return;
        }
        size_t const loaded = heap_in_use() - before;
        auto handle = DocumentHandle::make(std::move(*record));
        record.reset();
        Editor editor;
        {
            auto document = handle.write();
            document->layout.emplace();
            document->cursor = middle(*document);
        }
        (void)apply_locked(editor, *handle.write(), typed(cursor::edit::InsertText { "a" }));
        size_t const edited = heap_in_use() - before;
        auto const undo_start = std::chrono::steady_clock::now();
        undo(*handle.write());
        std::chrono::duration<double, std::milli> const undo_time = std::chrono::steady_clock::now() - undo_start;
        size_t const undone = heap_in_use() - before;
        if (handle.read()->history->position() != 0)
            state.SkipWithError("the character was not undone");
        state.counters["loaded_mb"] = megabytes(loaded);
        state.counters["edited_mb"] = megabytes(edited);
        state.counters["undone_mb"] = megabytes(undone);
        state.counters["first_undo_ms"] = benchmark::Counter(undo_time.count());
    }
    state.counters["source_mb"] = megabytes(bytes->size());
}
BENCHMARK(BM_LoadedModels)->ArgName("agreement")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
