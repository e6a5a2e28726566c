// A keystroke in a long document: one character typed into a paragraph, then the layout update
// until the canvas has its pages again. The document is a generated 300-page contract, and
// beside it a real one with large tables (a keystroke in a cell of its largest table). And a
// paste of 4 MB of plain text (50,000 paragraphs) into the contract's middle, through the edit
// transaction, then the updates until the pages are laid out.
#include "cursor/Canvas.h"
#include "cursor/ops/Sections.h"
#include "document/Editor.h"
#include "docx/core/PartReader.h"
#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/numbering/Num.h"
#include "docx/elements/numbering/Numbering.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "docx/elements/table/Tbl.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/Builders.h"
#include "docx/parts/NewDocument.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/Sections.h"
#include "rendering/DocumentLayout.h"
#include "rendering/EditApplier.h"
#include "rendering/LayoutContext.h"
#include "rendering/PageCollector.h"
#include "support/ClauseNumbering.h"
#include "rendering/fonts/FontSet.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>
#include <string>

namespace {

using namespace quarvel;

std::string const field_paragraph_xml(std::string_view label, std::string_view field)
{
    return "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t xml:space=\"preserve\">" + std::string(label)
        + "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + std::string(field)
        + " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

void fill_part(docx::Docx& document, docx::HeaderFooterSide side, std::string const& paragraph_xml)
{
    auto const in_force = docx::references_in_force(document);
    auto const& id = in_force.front().id(side, docx::ST_HdrFtr::Default);
    auto* part = document.header_footer(id);
    if (auto* root = part ? docx::as_part_root(*part) : nullptr) {
        root->children.clear();
        root->children.push_back(docx::parse_fixed_element(paragraph_xml));
    }
}

std::string clause_text(size_t n)
{
    static char const* const sentences[] = {
        "The Supplier shall deliver the Goods to the Premises on the Delivery Date and in accordance with the Specification.",
        "Any notice given under this Agreement shall be in writing and delivered by hand or sent by recorded delivery.",
        "Neither party shall be liable for any failure or delay in performing its obligations where caused by Force Majeure.",
        "The Customer shall pay each invoice within thirty days of its date, without set-off, deduction or counterclaim.",
    };
    std::string text;
    for (size_t i = 0; i < 2 + n % 3; ++i)
        text += std::string(sentences[(n + i) % 4]) + " ";
    return text;
}

std::string table_xml(size_t n)
{
    std::string xml = "<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:bottom w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
    for (size_t row = 0; row < 6; ++row) {
        xml += "<w:tr>";
        for (size_t column = 0; column < 3; ++column)
            xml += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>Schedule " + std::to_string(n) + " item " + std::to_string(row * 3 + column) + "</w:t></w:r></w:p></w:tc>";
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

// About 300 pages: numbered clauses on three levels, a footnote every fifth paragraph, a
// table every ten pages, a header with PAGE and a footer with NUMPAGES.
docx::Docx contract()
{
    docx::Docx document = docx::new_package();
    test::add_clause_numbering(document);
    document.document.body.children.clear();

    cursor::create_header_footer_part(document, cursor::HeaderFooterKind::Header, docx::ST_HdrFtr::Default, 0);
    cursor::create_header_footer_part(document, cursor::HeaderFooterKind::Footer, docx::ST_HdrFtr::Default, 0);
    fill_part(document, docx::HeaderFooterSide::Header, field_paragraph_xml("Master Services Agreement, page ", "PAGE"));
    fill_part(document, docx::HeaderFooterSide::Footer, field_paragraph_xml("Pages: ", "NUMPAGES"));

    for (size_t n = 0; n < 2700; ++n) {
        if (n % 90 == 89) {
            document.document.body.children.push_back(docx::parse_fixed_element(table_xml(n)));
            continue;
        }
        size_t const level = n % 7 == 0 ? 0 : n % 3 == 0 ? 2 : 1;
        auto paragraph = docx::parse_fixed<docx::P>("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"1\"/></w:numPr><w:spacing w:after=\"120\"/></w:pPr><w:r><w:t>"
            + clause_text(n) + "</w:t></w:r></w:p>");
        if (n % 5 == 4) {
            int64_t const id = docx::add_footnote(document.footnotes, INT64_MAX);
            for (auto& note : document.footnotes.children) {
                if (docx::note_id(note) != id)
                    continue;
                if (auto* children = note.children_mut(); children && !children->empty()) {
                    if (auto* note_paragraph = children->front().as<docx::P>())
                        note_paragraph->children.push_back(docx::parse_fixed_element("<w:r><w:t xml:space=\"preserve\"> See the schedule to clause " + std::to_string(n) + ".</w:t></w:r>"));
                }
            }
            auto run = docx::Element::make<docx::R>();
            docx::add_footnote_reference(*run.as<docx::R>(), id);
            paragraph.children.push_back(std::move(run));
        }
        docx::add_paragraph(document, std::move(paragraph));
    }
    return document;
}

struct Laid {
    docx::Docx docx;
    rendering::LayoutContext context { rendering::LayoutContext::with_builtin_fonts() };
    rendering::DocumentLayout layout;
    rendering::PageCollector canvas;

    void frame()
    {
        rendering::FontSet::prepare_frame(context, 1.0f, 8192);
        rendering::LayoutPackage::update(context, layout, docx, canvas, 1.0f, 1.0f);
    }
};

// Types one character after another into the text of body block `index` (found in its first
// text), each followed by the update that lays the pages out again.
void run_keystrokes(benchmark::State& state, Laid& laid, uint64_t index)
{
    auto& body = laid.docx.document.body.children;
    // The edit service names the paragraph typed in when it lies inside the block.
    std::vector<uint64_t> within;
    docx::Element* paragraph = nullptr;
    if (index < body.size()) {
        within = docx::first_text_paragraph_path(body[index]);
        paragraph = &body[index];
        for (auto child : within)
            paragraph = &(*paragraph->children_mut())[child];
    }
    docx::T* text = paragraph ? first_text(*paragraph) : nullptr;
    if (!text) {
        state.SkipWithError("no text to type into");
        return;
    }
    uint64_t section = 0;
    for (uint64_t i = 0; i < index; ++i)
        section += docx::ends_section(body[i]) ? 1 : 0;
    size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A character that keeps the line count most of the time, as typing does.
        std::string typed = text->text.str();
        typed.insert(typed.begin() + static_cast<std::ptrdiff_t>(typed.size() / 2), 'x');
        text->text = typed;
        laid.layout.edit_summary = rendering::EditSummary { {}, {}, { rendering::BlockLocation { rendering::StoryKind::Body, {}, section, index, within } } };
        rendering::FontSet::prepare_frame(laid.context, 1.0f, 8192);
        state.ResumeTiming();
        rendering::LayoutPackage::update(laid.context, laid.layout, laid.docx, laid.canvas, 1.0f, 1.0f);
        pages = laid.canvas.pages.size();
        benchmark::DoNotOptimize(laid.canvas.pages.data());
        if (laid.layout.package.stage() != rendering::LayoutStage::Paginated || !laid.canvas.has_pages()) {
            state.SkipWithError("the keystroke did not end in pages");
            return;
        }
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The text under `element` that reads `wanted` whole, with the child indices down to its
// paragraph.
docx::T* find_text(docx::Element& element, std::string_view wanted, std::vector<uint64_t>& path)
{
    auto* children = element.children_mut();
    if (!children)
        return nullptr;
    if (element.is(docx::Kind::P)) {
        auto* text = first_text(element);
        return text && text->text.str() == wanted ? text : nullptr;
    }
    for (size_t i = 0; i < children->size(); ++i) {
        path.push_back(i);
        if (auto* found = find_text((*children)[i], wanted, path))
            return found;
        path.pop_back();
    }
    return nullptr;
}

// The top-level block that starts on page `page` (from 1), by the pagination's page starts.
std::optional<uint64_t> block_on_page(rendering::DocumentLayout const& layout, size_t page)
{
    auto const* paginated = layout.package.paginated();
    if (!paginated || page == 0 || page > paginated->starts.size())
        return std::nullopt;
    return paginated->starts[page - 1].node + 1;
}

// On page `state.range(0)`: the first page (no page starts before the edit), or page 150.
void BM_KeystrokeRepaginate(benchmark::State& state)
{
    auto laid = std::make_unique<Laid>();
    laid->docx = contract();
    for (int frame = 0; frame < 4 && !laid->canvas.has_pages(); ++frame)
        laid->frame();
    auto const page = static_cast<size_t>(state.range(0));
    auto index = page == 1 ? std::optional<uint64_t>(0) : block_on_page(laid->layout, page);
    if (!index) {
        state.SkipWithError("the contract has too few pages");
        return;
    }
    state.counters["page"] = static_cast<double>(page);
    run_keystrokes(state, *laid, *index);
}
BENCHMARK(BM_KeystrokeRepaginate)->Arg(1)->Arg(150)->Unit(benchmark::kMillisecond);

// The same in a cell of the largest table of a real document (15,935 paragraphs).
void BM_KeystrokeInLargeTable(benchmark::State& state)
{
    auto opened = docx::Docx::open(read_corpus_file("docx/poi/bug65649.docx"));
    if (opened.is_error()) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return;
    }
    auto laid = std::make_unique<Laid>();
    laid->docx = opened.release_value();
    for (int frame = 0; frame < 4 && !laid->canvas.has_pages(); ++frame)
        laid->frame();
    auto const& body = laid->docx.document.body.children;
    std::optional<uint64_t> largest;
    size_t largest_rows = 0;
    for (uint64_t i = 0; i < body.size(); ++i) {
        auto const* table = body[i].as<docx::Tbl>();
        if (!table)
            continue;
        size_t const rows = static_cast<size_t>(std::count_if(table->children.begin(), table->children.end(), [](docx::Element const& child) { return child.is(docx::Kind::Tr); }));
        if (rows > largest_rows) {
            largest_rows = rows;
            largest = i;
        }
    }
    if (!largest) {
        state.SkipWithError("the document has no table");
        return;
    }
    state.counters["rows"] = static_cast<double>(largest_rows);
    if (state.range(0) == 0) {
        run_keystrokes(state, *laid, *largest);
        return;
    }
    // The narrow cell that reads "4 148,19": three letters wrap it and make its row taller,
    // every other key, and taking them out again makes it shorter.
    std::vector<uint64_t> within;
    docx::T* text = find_text(laid->docx.document.body.children[*largest], "4 148,19", within);
    if (!text) {
        state.SkipWithError("no cell reads 4 148,19");
        return;
    }
    std::string const original = text->text.str();
    uint64_t section = 0;
    for (uint64_t i = 0; i < *largest; ++i)
        section += docx::ends_section(body[i]) ? 1 : 0;
    bool wrapped = false;
    for (auto _ : state) {
        state.PauseTiming();
        wrapped = !wrapped;
        text->text = wrapped ? original + "aaa" : original;
        laid->layout.edit_summary = rendering::EditSummary { {}, {}, { rendering::BlockLocation { rendering::StoryKind::Body, {}, section, *largest, within } } };
        rendering::FontSet::prepare_frame(laid->context, 1.0f, 8192);
        state.ResumeTiming();
        rendering::LayoutPackage::update(laid->context, laid->layout, laid->docx, laid->canvas, 1.0f, 1.0f);
        benchmark::DoNotOptimize(laid->canvas.pages.data());
        if (laid->layout.package.stage() != rendering::LayoutStage::Paginated || !laid->canvas.has_pages()) {
            state.SkipWithError("the keystroke did not end in pages");
            return;
        }
    }
    state.counters["pages"] = static_cast<double>(laid->canvas.pages.size());
}
// 0: a key in the table's first cell that keeps its row's height most of the time; 1: keys in
// a cell that make its row taller and shorter in turn.
BENCHMARK(BM_KeystrokeInLargeTable)->ArgName("row_grows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Lines of clause text, 80 bytes each with their line feeds: 50,000 make 4 MB.
std::string pasted_plain_text(size_t lines)
{
    std::string text;
    text.reserve(lines * 81);
    for (size_t n = 0; n < lines; ++n) {
        std::string line = std::to_string(n) + ". " + clause_text(n);
        line.resize(79, '.');
        text += line;
        text += '\n';
    }
    return text;
}

// `state.range(0)` lines of plain text pasted at the start of a clause halfway down the
// contract (numbered, with footnotes before and after it), as the frame applies it: the edit
// transaction, the patch of the layout's stages from its summary (restyled, relabelled,
// reframed and reshaped), then the frames until the window's canvas has the pages again
// (paginated, page-count fields filled, pages rendered, the canvas's items). Each is counted on
// its own.
void BM_PastePlainText(benchmark::State& state)
{
    std::string const text = pasted_plain_text(static_cast<size_t>(state.range(0)));
    size_t pages = 0;
    double edit_ms = 0;
    double patch_ms = 0;
    double pages_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto laid = std::make_unique<Laid>();
        laid->docx = contract();
        for (int frame = 0; frame < 4 && !laid->canvas.has_pages(); ++frame)
            laid->frame();
        auto record = document::OpenDocument::from_docx("contract.docx", std::move(laid->docx));
        record.layout = std::move(laid->layout);
        record.cursor.path.offsets[0] = static_cast<uint16_t>(record.docx.document.body.children.size() / 2);
        document::Editor editor;
        // The window's canvas, built from the pages before the paste.
        cursor::Canvas canvas;
        canvas.set_pages(laid->canvas.pages, rendering::monotonic_now());
        canvas.rebuild_items();
        rendering::FontSet::prepare_frame(laid->context, 1.0f, 8192);
        state.ResumeTiming();
        auto const started = std::chrono::steady_clock::now();
        document::apply_locked(editor, record, cursor::EditRequest(cursor::EditTarget::caret(record.cursor), cursor::EditOp(cursor::edit::InsertText { text })));
        auto const edited = std::chrono::steady_clock::now();
        if (auto summary = std::exchange(record.layout->edit_summary, std::nullopt))
            rendering::EditApplier::apply(laid->context, *record.layout, record.docx, std::move(*summary), canvas, 20.0f / laid->context.base_scale, rendering::font_set_key(1.0f));
        auto const patched = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 6 && (record.layout->package.stage() != rendering::LayoutStage::Paginated || !canvas.has_pages()); ++frame) {
            if (frame > 0)
                rendering::FontSet::prepare_frame(laid->context, 1.0f, 8192);
            rendering::LayoutPackage::update(laid->context, *record.layout, record.docx, canvas, 1.0f, 1.0f);
        }
        auto const laid_out = std::chrono::steady_clock::now();
        state.PauseTiming();
        edit_ms += std::chrono::duration<double, std::milli>(edited - started).count();
        patch_ms += std::chrono::duration<double, std::milli>(patched - edited).count();
        pages_ms += std::chrono::duration<double, std::milli>(laid_out - patched).count();
        if (record.layout->edit_kept != rendering::LayoutStage::Shaped || record.layout->package.stage() != rendering::LayoutStage::Paginated || !canvas.has_pages()) {
            state.SkipWithError("the paste did not end in patched pages");
            return;
        }
        pages = canvas.pages().size();
        // The fixture goes as it came, untimed: the pages, the document and its history, the
        // layout context with its text cache.
        record.layout.reset();
        canvas.forget();
        editor = document::Editor();
        record.docx = docx::Docx();
        laid.reset();
        state.ResumeTiming();
    }
    auto const runs = static_cast<double>(state.iterations());
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["edit_ms"] = edit_ms / runs;
    state.counters["patch_ms"] = patch_ms / runs;
    state.counters["pages_ms"] = pages_ms / runs;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PastePlainText)->Arg(50'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}

QUARVEL_BENCHMARK_MAIN();
