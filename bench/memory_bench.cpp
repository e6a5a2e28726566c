// The memory a document's layout holds, in bytes per laid-out page, on a real report (178
// pages) and on a 1,000-page agreement: in all, and for each part, released one after the
// other (the canvas's items, the rendered pages, the paginated, shaped, framed, numbered and
// styled stages, then the laid-out texts the font sets keep for the next layout: the rows'
// glyphs), and the glyph and block records of the rendered pages kept (the others are rendered
// when read). Heap bytes in use as the allocator counts them; the fonts' glyphs are
// filled by a layout before the one measured, so that they stay out of it.
#include "cursor/Canvas.h"
#include "document/Editor.h"
#include "document/Statistics.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "docx/parts/Docx.h"
#include "docx/parts/NewDocument.h"
#include "docx/parts/Sections.h"
#include "rendering/DocumentLayout.h"
#include "rendering/DormantPages.h"
#include "rendering/EditApplier.h"
#include "rendering/EditSummary.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/typesetting/PageLayout.h"

#include "BenchmarkMain.h"
#include "LongAgreement.h"
#include "ModelCensus.h"
#include "StageCensus.h"
#include "support/FirstText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace quarvel;

size_t heap_in_use()
{
    auto const info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The report, or the 1,000-page agreement made from its source; nothing (the run skipped) when
// the corpus lacks the file.
std::optional<docx::Docx> open_measured(benchmark::State& state, bool agreement)
{
    std::string const path = agreement ? long_agreement_source : "docx/poi/bug65649.docx";
    auto opened = docx::Docx::open(read_corpus_file(path));
    if (opened.is_error()) {
        state.SkipWithError(("cannot open " + path + " in the corpus").c_str());
        return std::nullopt;
    }
    auto document = opened.release_value();
    if (agreement)
        repeat_body(document, thousand_page_agreement_copies);
    return document;
}

// What the rendered pages' records take, by part: the glyphs, and the blocks themselves.
struct RenderedParts {
    size_t glyphs { 0 };
    size_t glyph_bytes { 0 };
    size_t blocks { 0 };
    size_t block_bytes { 0 };

    void add(std::vector<rendering::LayoutBlock> const& blocks_of)
    {
        block_bytes += blocks_of.capacity() * sizeof(rendering::LayoutBlock);
        for (auto const& block : blocks_of) {
            ++blocks;
            glyphs += block.glyphs.size();
            glyph_bytes += block.glyphs.capacity() * sizeof(rendering::LayoutGlyph);
            add(block.children);
        }
    }
    void add(rendering::PageLayout const& page)
    {
        add(page.header);
        add(page.body);
        add(page.footer);
        for (auto const* notes : { &page.footnotes, &page.endnotes }) {
            for (auto const& note : *notes)
                add(note.blocks);
        }
    }
};

using test::first_text;

// Types over the first text of the top-level block nearest the body's middle that has one,
// and tells the layout which block changed, as the editor does; false when none has text.
bool type_in_middle(rendering::DocumentLayout& layout, docx::Docx& document)
{
    auto& body = document.document.body.children;
    for (size_t index = body.size() / 2; index < body.size(); ++index) {
        auto* text = first_text(body[index]);
        if (!text)
            continue;
        text->text = "Typed " + text->text.str();
        uint64_t section = 0;
        for (size_t i = 0; i < index; ++i)
            section += docx::ends_section(body[i]) ? 1 : 0;
        layout.edit_summary = rendering::EditSummary { {}, {}, { rendering::BlockLocation { rendering::StoryKind::Body, {}, section, index } } };
        return true;
    }
    return false;
}

// The text caches of every font set emptied.
void clear_text_caches(rendering::LayoutContext& context)
{
    for (auto& [key, slot] : context.font_sets) {
        std::lock_guard lock(slot->mutex);
        slot->text_cache.clear();
    }
}

// Lets the layout's stages go one by one, from the canvas's items to the text caches, and
// counts the heap each gave back, divided by `units`; the heap in use after the last.
size_t count_stages_freed(benchmark::State& state, rendering::LayoutContext& context, rendering::DocumentLayout& layout, cursor::Canvas& canvas, double units)
{
    size_t at = heap_in_use();
    auto freed_by = [&](auto&& release) {
        release();
        size_t const now = heap_in_use();
        size_t const freed = at > now ? at - now : 0;
        at = now;
        return static_cast<double>(freed) / units;
    };
    state.counters["canvas_items"] = freed_by([&] { canvas.forget(); });
    state.counters["rendered"] = freed_by([&] {
        layout.rendered_pages.clear();
        layout.page_origins.clear();
    });
    state.counters["paginated"] = freed_by([&] { layout.package.take_paginated(); });
    state.counters["shaped"] = freed_by([&] { layout.package.invalidate_shaped(); });
    state.counters["framed"] = freed_by([&] { layout.package.invalidate_framed(); });
    state.counters["numbered"] = freed_by([&] { layout.package.invalidate_numbered(); });
    state.counters["styled"] = freed_by([&] { layout.package.clear_stages(); });
    state.counters["texts"] = freed_by([&] { clear_text_caches(context); });
    return at;
}

// `state.range(0)`: 0 for the report, 1 for the 1,000-page agreement.
void BM_LayoutMemory(benchmark::State& state)
{
    bool const agreement = state.range(0) == 1;
    auto context = rendering::LayoutContext::with_builtin_fonts();
    for (auto _ : state) {
        size_t const unopened = heap_in_use();
        auto opened = open_measured(state, agreement);
        if (!opened)
            return;
        auto document = std::move(*opened);
        size_t const model = heap_in_use() - unopened;
        {
            rendering::DocumentLayout warm;
            cursor::Canvas canvas;
            rendering::LayoutPackage::update_until_paginated(context, warm, document, canvas, 8192);
        }
        clear_text_caches(context);
        size_t const before = heap_in_use();
        rendering::DocumentLayout layout;
        cursor::Canvas canvas;
        rendering::LayoutPackage::update_until_paginated(context, layout, document, canvas, 8192);
        size_t const pages = canvas.pages().size();
        if (pages == 0) {
            state.SkipWithError("the document did not lay out");
            return;
        }
        size_t const held = heap_in_use() - before;
        // The pages whose blocks are kept (the others are rendered when read).
        RenderedParts parts;
        size_t kept = 0;
        for (auto const& page : layout.rendered_pages) {
            if (!page->is_rendered())
                continue;
            parts.add(*page->layout());
            ++kept;
        }
        auto per_page = [&](size_t value) { return static_cast<double>(value) / static_cast<double>(pages); };
        state.counters["rendered_kept"] = static_cast<double>(kept);
        state.counters["rendered_glyphs"] = per_page(parts.glyphs);
        state.counters["rendered_glyph_bytes"] = per_page(parts.glyph_bytes);
        state.counters["rendered_blocks"] = per_page(parts.blocks);
        state.counters["rendered_block_bytes"] = per_page(parts.block_bytes);
        (void)count_stages_freed(state, context, layout, canvas, static_cast<double>(pages));
        state.counters["bytes_per_page"] = static_cast<double>(held) / static_cast<double>(pages);
        state.counters["model_per_page"] = static_cast<double>(model) / static_cast<double>(pages);
        state.counters["pages"] = static_cast<double>(pages);
    }
}
BENCHMARK(BM_LayoutMemory)->ArgName("agreement")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the walks over every page cost once lines may shed their glyphs (`state.range(1)`: 1
// when they do), on the 1,000-page agreement laid out as the window does: counting the pages'
// items for a fresh canvas (`count_ms`), rendering every page once and letting it go, as any
// export does (`render_ms`), and the word count, which renders them so on several threads
// (`words_ms`), then counts again after typing in the middle: only the pages the edit laid
// out (`words_after_edit_ms`).
void BM_WholeDocumentWalks(benchmark::State& state)
{
    bool const shed = state.range(1) == 1;
    auto context = rendering::LayoutContext::with_builtin_fonts();
    for (auto _ : state) {
        auto opened = open_measured(state, state.range(0) == 1);
        if (!opened)
            return;
        auto document = std::move(*opened);
        rendering::DocumentLayout warm;
        cursor::Canvas warm_canvas;
        rendering::LayoutPackage::update_until_paginated(context, warm, document, warm_canvas, 8192);
        for (auto& [key, slot] : context.font_sets)
            slot->shed_glyphs = shed;
        rendering::DocumentLayout layout;
        cursor::Canvas canvas;
        rendering::LayoutPackage::update_until_paginated(context, layout, document, canvas, 8192);
        auto const pages = canvas.pages();
        using Clock = std::chrono::steady_clock;
        auto const counted_from = Clock::now();
        cursor::Canvas fresh;
        fresh.set_pages(std::vector<cursor::SharedPage>(pages.begin(), pages.end()), rendering::monotonic_now());
        fresh.rebuild_items();
        auto const rendered_from = Clock::now();
        size_t blocks = 0;
        for (auto const& page : pages)
            blocks += page->transient_layout()->body.size();
        auto const counted_words_from = Clock::now();
        document::WordCountCache kept;
        auto const statistics = document::document_statistics(canvas, kept);
        auto const end = Clock::now();
        benchmark::DoNotOptimize(blocks);
        // Typed in a paragraph in the middle, laid out again: the kept count counts the pages
        // the edit laid out.
        if (!type_in_middle(layout, document)) {
            state.SkipWithError("no text to type in");
            return;
        }
        rendering::LayoutPackage::update_until_paginated(context, layout, document, canvas, 8192);
        auto const counted_again_from = Clock::now();
        auto const again = document::document_statistics(canvas, kept);
        auto const counted_again = Clock::now();
        state.counters["words"] = static_cast<double>(statistics.words);
        state.counters["words_after_edit"] = static_cast<double>(again.words);
        state.counters["count_ms"] = std::chrono::duration<double, std::milli>(rendered_from - counted_from).count();
        state.counters["render_ms"] = std::chrono::duration<double, std::milli>(counted_words_from - rendered_from).count();
        state.counters["words_ms"] = std::chrono::duration<double, std::milli>(end - counted_words_from).count();
        state.counters["words_after_edit_ms"] = std::chrono::duration<double, std::milli>(counted_again - counted_again_from).count();
        state.counters["pages"] = static_cast<double>(pages.size());
    }
}
BENCHMARK(BM_WholeDocumentWalks)->ArgNames({ "agreement", "shed" })->Args({ 1, 0 })->Args({ 1, 1 })->Iterations(1)->Unit(benchmark::kMillisecond);

// The framed, shaped and paginated stages' heap by part, in bytes per page (`bytes_` counters,
// slack past vectors' sizes in `slack_`) and records per page (`records_`).
void BM_StageCensus(benchmark::State& state)
{
    bool const agreement = state.range(0) == 1;
    auto context = rendering::LayoutContext::with_builtin_fonts();
    for (auto _ : state) {
        auto opened = open_measured(state, agreement);
        if (!opened)
            return;
        auto document = std::move(*opened);
        rendering::DocumentLayout layout;
        cursor::Canvas canvas;
        rendering::LayoutPackage::update_until_paginated(context, layout, document, canvas, 8192);
        auto const* paginated = layout.package.paginated();
        if (!paginated || paginated->pages.empty()) {
            state.SkipWithError("the document did not lay out");
            return;
        }
        double const pages = static_cast<double>(paginated->pages.size());
        auto report = [&](char const* stage, bench::StageCensus const& census) {
            for (auto const& [name, part] : census.parts) {
                std::string key = std::string(stage) + " " + name;
                for (auto& c : key) {
                    if (c == ' ')
                        c = '_';
                }
                if (part.bytes)
                    state.counters["bytes_" + key] = static_cast<double>(part.bytes) / pages;
                if (part.slack)
                    state.counters["slack_" + key] = static_cast<double>(part.slack) / pages;
                state.counters["records_" + key] = static_cast<double>(part.records) / pages;
            }
            state.counters[std::string("total_") + stage] = static_cast<double>(census.total()) / pages;
        };
        std::unordered_set<void const*> cached;
        for (auto& [key, slot] : context.font_sets) {
            for (auto const& [text_key, entry] : slot->text_cache) {
                if (entry.cut) {
                    for (auto const& row : entry.cut->rows)
                        cached.insert(row.get());
                }
            }
        }
        bench::StageCensus framed;
        framed.framed(paginated->shaped.framed);
        report("framed", framed);
        bench::StageCensus shaped;
        shaped.cached_texts = cached;
        shaped.shaped(paginated->shaped);
        report("shaped", shaped);
        bench::StageCensus pages_census;
        pages_census.cached_texts = cached;
        pages_census.paginated(*paginated);
        report("paginated", pages_census);
        // The pages' body paragraphs and containers placed whole (copies of shaped nodes that
        // differ only by where they stand) and those cut: their records and lists, without texts.
        bench::StageCensus whole;
        bench::StageCensus cut;
        for (auto const& page : paginated->pages) {
            for (auto const& node : page.body) {
                auto const* paragraph = node.as_paragraph();
                auto const* container = node.as_container();
                if (paragraph || container)
                    ((paragraph ? paragraph->is_split : container->is_split) ? cut : whole).node(node);
                else if (node.as_placed())
                    whole.node(node);
            }
        }
        auto without_texts = [&](bench::StageCensus const& census) {
            size_t bytes = 0;
            for (auto const& [name, part] : census.parts) {
                if (name.find("row texts") == std::string::npos)
                    bytes += part.bytes;
            }
            return static_cast<double>(bytes) / pages;
        };
        state.counters["paginated_whole_nodes"] = static_cast<double>(whole.parts["node paragraph"].records + whole.parts["node container"].records) / pages;
        state.counters["paginated_whole_node_bytes"] = without_texts(whole);
        state.counters["paginated_cut_nodes"] = static_cast<double>(cut.parts["node paragraph"].records + cut.parts["node container"].records) / pages;
        state.counters["paginated_cut_node_bytes"] = without_texts(cut);
    }
}
BENCHMARK(BM_StageCensus)->ArgName("agreement")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The element model by part, in bytes per page of its layout: as read from the file (the
// 1,000-page agreement saved and read again, as the program opens it), and a clone of it
// (the loader's spare copy): what the clone takes on the heap, and what of it its own parts.
// `state.range(0)`: 0 for the report, 1 for the agreement.
void BM_ModelCensus(benchmark::State& state)
{
    bool const agreement = state.range(0) == 1;
    auto context = rendering::LayoutContext::with_builtin_fonts();
    for (auto _ : state) {
        auto made = open_measured(state, agreement);
        if (!made)
            return;
        auto saved = made->save_to_bytes();
        if (saved.is_error()) {
            state.SkipWithError("the document did not save");
            return;
        }
        made.reset();
        auto bytes = std::make_shared<std::string const>(saved.release_value());
        size_t const unopened = heap_in_use();
        auto opened = docx::Docx::open(bytes);
        if (opened.is_error()) {
            state.SkipWithError("the saved document did not open");
            return;
        }
        auto document = opened.release_value();
        size_t const model = heap_in_use() - unopened;
        size_t const before_clone = heap_in_use();
        auto clone = document.clone();
        size_t const cloned = heap_in_use() - before_clone;

        double pages = 0;
        {
            rendering::DocumentLayout layout;
            cursor::Canvas canvas;
            rendering::LayoutPackage::update_until_paginated(context, layout, document, canvas, 8192);
            pages = static_cast<double>(canvas.pages().size());
        }
        if (pages == 0) {
            state.SkipWithError("the document did not lay out");
            return;
        }
        auto per_page = [&](size_t value) { return static_cast<double>(value) / pages; };
        auto report = [&](std::string const& prefix, bench::ModelCensus const& census, size_t heap) {
            for (auto const& [name, part] : census.kinds) {
                if (per_page(part.bytes) < 100)
                    continue;
                state.counters[prefix + "bytes_" + name] = per_page(part.bytes);
                state.counters[prefix + "records_" + name] = per_page(part.records);
            }
            state.counters[prefix + "bytes_lists"] = per_page(census.lists.bytes);
            state.counters[prefix + "slack_lists"] = per_page(census.list_slack);
            state.counters[prefix + "bytes_texts"] = per_page(census.texts.bytes);
            state.counters[prefix + "records_texts"] = per_page(census.texts.records);
            state.counters[prefix + "text_chars"] = per_page(census.text_chars);
            state.counters[prefix + "bytes_kept_attributes"] = per_page(census.attributes.bytes);
            state.counters[prefix + "records_kept_attributes"] = per_page(census.attributes.records);
            state.counters[prefix + "bytes_generic_texts"] = per_page(census.generic_texts.bytes);
            state.counters[prefix + "bytes_typed_texts"] = per_page(census.typed_texts.bytes);
            state.counters[prefix + "bytes_shared_properties"] = per_page(census.shared_properties.bytes);
            state.counters[prefix + "records_shared_properties"] = per_page(census.shared_properties.records);
            state.counters[prefix + "shared_property_references"] = per_page(census.shared_references);
            state.counters[prefix + "bytes_own_properties"] = per_page(census.own_properties.bytes);
            state.counters[prefix + "bytes_shared_with_original"] = per_page(census.shared_pieces.bytes);
            state.counters[prefix + "counted"] = per_page(census.total());
            // Arena slack (pieces freed in blocks still in use, blocks' free ends), the
            // properties' holders, the parts' maps and the source bytes.
            state.counters[prefix + "rest"] = heap > census.total() ? per_page(heap - census.total()) : 0;
            state.counters[prefix + "heap"] = per_page(heap);
        };
        bench::ModelCensus original;
        original.docx(document);
        report("", original, model);
        bench::ModelCensus copy;
        copy.other_pieces = original.pieces;
        copy.docx(clone);
        report("clone_", copy, cloned);
        state.counters["source_bytes"] = per_page(bytes->size());
        state.counters["pages"] = pages;
    }
}
BENCHMARK(BM_ModelCensus)->ArgName("agreement")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// What `state.range(0)` short pasted paragraphs ("0\n1\n2...") cost, in bytes a paragraph,
// pasted into a new document a piece at a time as the window pastes them, each piece's layout
// patched and the pages laid out again: in all once the pages are there, and by part, released
// one after the other (the canvas's items, the rendered pages, the paginated, shaped, framed,
// numbered and styled stages, the rows' laid-out texts, the history, then the model).
void BM_PasteMemory(benchmark::State& state)
{
    size_t const paragraphs = static_cast<size_t>(state.range(0));
    // With `state.range(1)`, the pages away from the paste's end go dormant after each piece,
    // as the window puts the pages away from its view to sleep.
    bool const dormant = state.range(1) != 0;
    std::string text;
    text.reserve(paragraphs * 8);
    for (size_t n = 0; n < paragraphs; ++n)
        text += std::to_string(n) + "\n";
    auto context = rendering::LayoutContext::with_builtin_fonts();
    for (auto _ : state) {
        auto record = document::OpenDocument::from_docx("paste.docx", docx::new_package());
        cursor::Canvas canvas;
        auto frame = [&] {
            rendering::FontSet::prepare_frame(context, 1.0f, 8192);
            if (auto summary = std::exchange(record.layout->edit_summary, std::nullopt))
                rendering::EditApplier::apply(context, *record.layout, record.docx, std::move(*summary), canvas, 20.0f / context.base_scale, rendering::font_set_key(1.0f));
            rendering::LayoutPackage::update(context, *record.layout, record.docx, canvas, 1.0f, 1.0f);
        };
        auto lay_out = [&] {
            for (int frames = 0; frames < 8 && (record.layout->package.stage() != rendering::LayoutStage::Paginated || !canvas.has_pages() || record.layout->edit_summary); ++frames)
                frame();
        };
        record.prepared_layout();
        lay_out();
        size_t const before = heap_in_use();
        // The most the heap held after a piece was laid out, before its pages went dormant.
        size_t peak = before;
        document::Editor editor;
        for (size_t from = 0, pieces = 0; from < text.size(); ++pieces) {
            size_t const end = document::Editor::paste_piece_end(text, from, std::min(8.0, static_cast<double>(1u << std::min<size_t>(pieces, 3))));
            auto request = cursor::EditRequest(cursor::target_of(record.selection, record.cursor), cursor::EditOp(cursor::edit::InsertText { text.substr(from, end - from) }));
            auto const source = pieces == 0 ? document::EditSource::Command : end < text.size() ? document::EditSource::PastePiece : document::EditSource::LastPastePiece;
            // The blocks the later pieces put in, as the editor tells the layout of them.
            auto const to_come = document::Editor::paste_blocks_in(std::string_view(text).substr(end), false);
            document::apply_locked(editor, record, std::move(request), source, rendering::monotonic_now(), to_come);
            if (!record.layout)
                record.prepared_layout();
            lay_out();
            peak = std::max(peak, heap_in_use());
            if (auto const* paginated = dormant ? record.layout->package.paginated() : nullptr) {
                for (size_t page = 0; page + 4 < paginated->pages.size(); ++page) {
                    if (!paginated->pages[page].sleep_tried)
                        rendering::DormantPages::sleep(*record.layout, page, context, 1.0f);
                }
            }
            from = end;
        }
        if (record.docx.document.body.children.size() < paragraphs || !canvas.has_pages()) {
            state.SkipWithError("the paste did not end in laid-out pages");
            return;
        }
        size_t const held = heap_in_use() - before;
        auto per_paragraph = [&](size_t value) { return static_cast<double>(value) / static_cast<double>(paragraphs); };
        if (std::getenv("QUARVEL_PASTE_CENSUS")) {
            if (auto const* paginated = record.layout->package.paginated()) {
                bench::StageCensus shaped;
                shaped.shaped(paginated->shaped);
                for (auto const& [name, part] : shaped.parts)
                    std::printf("shaped %s: %.1f bytes, %.2f records, %.1f slack\n", name.c_str(), per_paragraph(part.bytes), per_paragraph(part.records), per_paragraph(part.slack));
                bench::StageCensus framed;
                framed.framed(paginated->shaped.framed);
                for (auto const& [name, part] : framed.parts)
                    std::printf("framed %s: %.1f bytes, %.2f records, %.1f slack\n", name.c_str(), per_paragraph(part.bytes), per_paragraph(part.records), per_paragraph(part.slack));
                bench::StageCensus pages;
                pages.paginated(*paginated);
                for (auto const& [name, part] : pages.parts)
                    std::printf("paginated %s: %.1f bytes, %.2f records, %.1f slack\n", name.c_str(), per_paragraph(part.bytes), per_paragraph(part.records), per_paragraph(part.slack));
            }
            size_t p_slack = 0, r_slack = 0;
            auto const& body = record.docx.document.body.children;
            for (auto const& element : body) {
                if (auto const* paragraph = element.as<docx::P>()) {
                    p_slack += paragraph->children.capacity() - paragraph->children.size();
                    for (auto const& child : paragraph->children) {
                        if (auto const* run = child.as<docx::R>())
                            r_slack += run->children.capacity() - run->children.size();
                    }
                }
            }
            std::printf("body slack %zu, paragraph lists' slack %.2f, runs' %.2f elements a paragraph\n", body.capacity() - body.size(), per_paragraph(p_slack), per_paragraph(r_slack));
            if (auto const* styled = record.layout->package.styled()) {
                bench::ModelCensus copy;
                copy.docx(styled->document);
                for (auto const& [name, part] : copy.kinds)
                    std::printf("styled %s: %.1f bytes, %.2f records\n", name.c_str(), per_paragraph(part.bytes), per_paragraph(part.records));
                std::printf("styled lists %.1f (slack %.1f), texts %.1f, attributes %.1f, shared properties %.1f (%zu refs), own properties %.1f\n", per_paragraph(copy.lists.bytes),
                    per_paragraph(copy.list_slack), per_paragraph(copy.texts.bytes), per_paragraph(copy.attributes.bytes), per_paragraph(copy.shared_properties.bytes), copy.shared_references,
                    per_paragraph(copy.own_properties.bytes));
            }
            bench::ModelCensus model;
            model.docx(record.docx);
            for (auto const& [name, part] : model.kinds)
                std::printf("model %s: %.1f bytes, %.2f records\n", name.c_str(), per_paragraph(part.bytes), per_paragraph(part.records));
            std::printf("model lists %.1f (slack %.1f), texts %.1f, attributes %.1f, shared properties %.1f (%zu refs), own properties %.1f\n", per_paragraph(model.lists.bytes),
                per_paragraph(model.list_slack), per_paragraph(model.texts.bytes), per_paragraph(model.attributes.bytes), per_paragraph(model.shared_properties.bytes), model.shared_references,
                per_paragraph(model.own_properties.bytes));
        }
        state.counters["pages"] = static_cast<double>(canvas.pages().size());
        size_t at = count_stages_freed(state, context, *record.layout, canvas, static_cast<double>(paragraphs));
        auto freed_by = [&](auto&& release) {
            release();
            size_t const now = heap_in_use();
            size_t const freed = at > now ? at - now : 0;
            at = now;
            return per_paragraph(freed);
        };
        state.counters["layout_rest"] = freed_by([&] { record.layout.reset(); });
        state.counters["history"] = freed_by([&] { record.history.reset(); });
        state.counters["model"] = freed_by([&] { record.docx = docx::Docx(); });
        state.counters["bytes_per_paragraph"] = per_paragraph(held);
        state.counters["peak_per_paragraph"] = per_paragraph(peak - before);
    }
}
BENCHMARK(BM_PasteMemory)->ArgNames({ "paragraphs", "dormant" })->Args({ 200'000, 0 })->Args({ 200'000, 1 })->Args({ 1'000'000, 1 })->Iterations(1)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN();
