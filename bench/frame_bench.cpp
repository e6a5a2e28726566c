// Frames of the application without a window or GPU: the whole update runs and the toolkit's
// draw lists are built, on a 180-page report. Scrolling moves the view 100 points a frame with
// two pages in sight; a keystroke types one character on page 90 (edit, layout, painting).
#include "document/LoadDocx.h"
#include "docx/elements/run/T.h"
#include "platform/HeadlessToolkit.h"
#include "platform/InputQueue.h"
#include "platform/ItemRects.h"
#include "platform/MemoryCredentialStore.h"
#include "quarvel/Application.h"
#include "quarvel/FrameHost.h"
#include "rendering/Device.h"
#include "rendering/fonts/BuiltinFonts.h"
#include "rendering/fonts/GlyphAtlas.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/text/TextLayout.h"

#include "BenchmarkMain.h"
#include "LongAgreement.h"
#include "quarvel/ServiceDoubles.h"
#include "support/HostileFiles.h"
#include "NoWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

namespace {

using namespace quarvel;

class BenchDevice final : public rendering::Device {
public:
    rendering::TextureId create_texture(std::string_view, rendering::AtlasImageDelta const& image) override
    {
        sizes[++next] = { image.width, image.height };
        return next;
    }
    void update_texture(rendering::TextureId texture, rendering::AtlasImageDelta const& delta) override
    {
        if (delta.whole)
            sizes[texture] = { delta.width, delta.height };
    }
    void fill_mesh(rendering::Mesh const&, rendering::TextureId, rendering::Vec2) override { }

    std::map<rendering::TextureId, std::pair<uint32_t, uint32_t>> sizes;
    rendering::TextureId next { 0 };
};

class BenchHost final : public app::FrameHost {
public:
    std::optional<float> native_pixels_per_point() const override { return 1.0f; }
    size_t max_texture_side() const override { return 8192; }
    std::vector<app::DroppedFile> take_dropped_files() override { return {}; }
    bool has_keyboard_focus() const override { return true; }
    void request_repaint(double) override { }
    void discard_frame(std::string_view) override { }
    rendering::Device& device() override { return m_device; }
    std::optional<std::pair<uint32_t, uint32_t>> texture_size(uint64_t texture) const override
    {
        auto found = m_device.sizes.find(texture);
        return found == m_device.sizes.end() ? std::nullopt : std::optional(found->second);
    }
    void* upload_image(platform::RgbaImage const&) override { return reinterpret_cast<void*>(++m_next_image); }
    // Sheets are made, not painted: the frame draws them as the window would.
    void* paint_into_texture(ImDrawList const&, uint32_t, uint32_t, float) override { return reinterpret_cast<void*>(++m_next_image); }
    void free_image(void*) override { }

private:
    BenchDevice m_device;
    uintptr_t m_next_image { 0 };
};

enum class Opened {
    Report,
    LongAgreement,
    ThousandPageAgreement,
    // A package given as bytes.
    Package,
};

// The application with the report (or the long agreement) open and laid out.
struct Session {
    quarvel::test::HeadlessToolkit toolkit;
    platform::MemoryCredentialStore credentials;
    test::ServiceDoubles doubles;
    BenchHost host;
    NoWindow window;
    platform::InputQueue input;
    std::unique_ptr<app::Application> application;
    document::DocumentHandle document;
    app::Frame context { window, input, toolkit.fonts, nullptr, &host };

    explicit Session(Opened opened = Opened::Report, std::string const& package = {})
    {
        application = app::Application::create(
            app::StartupContext {
                .services = doubles.services(credentials),
                .print = [](std::string_view) {},
                .device = &host.device(),
            },
            {});
        std::string const path = opened == Opened::Report ? "docx/poi/bug65649.docx" : opened == Opened::Package ? "package.docx" : long_agreement_source;
        auto bytes = std::make_shared<std::string const>(opened == Opened::Package ? package : read_corpus_file(path));
        auto loaded = document::load_docx(path, bytes);
        if (loaded.is_error())
            return;
        auto record = loaded.release_value();
        if (opened == Opened::LongAgreement)
            repeat_body(record.docx, long_agreement_copies);
        else if (opened == Opened::ThousandPageAgreement)
            repeat_body(record.docx, thousand_page_agreement_copies);
        // The loader makes the history's base copy off the interface thread, as for a
        // document opened in the application.
        record.spare_base = std::make_shared<docx::Docx const>(record.docx.clone());
        document = application->open_focused(std::move(record));
        for (int i = 0; i < 20 && !application->focused_document_laid_out(); ++i)
            frame();
        // Shown after the first pass that had the atlas's size.
        frame();
        frame();
    }

    void frame(ImVec2 pointer = { -1, -1 }, bool pressed = false)
    {
        toolkit.frame(pointer, pressed, [&] { application->update(context); });
        input.clear();
    }

    // Another corpus document opened beside the first, focused and laid out.
    document::DocumentHandle open_beside(std::string const& path)
    {
        auto bytes = std::make_shared<std::string const>(read_corpus_file(path));
        auto loaded = document::load_docx(path, bytes);
        if (loaded.is_error())
            return {};
        auto record = loaded.release_value();
        record.spare_base = std::make_shared<docx::Docx const>(record.docx.clone());
        auto opened = application->open_focused(std::move(record));
        for (int i = 0; i < 20 && !application->focused_document_laid_out(); ++i)
            frame();
        frame();
        frame();
        return opened;
    }

    size_t page_count() const { return document.is_null() ? 0 : document.read()->canvas.pages().size(); }
};

// The area the frame's triangles cover, each clipped to its command's rectangle by its bounds.
double covered_area(ImDrawData const& drawn)
{
    double area = 0;
    for (int l = 0; l < drawn.CmdListsCount; ++l) {
        ImDrawList const& list = *drawn.CmdLists[l];
        for (auto const& command : list.CmdBuffer) {
            for (unsigned i = 0; i + 2 < command.ElemCount; i += 3) {
                ImVec2 p[3];
                for (int k = 0; k < 3; ++k) {
                    ImVec2 v = list.VtxBuffer[int(command.VtxOffset + list.IdxBuffer[int(command.IdxOffset + i + unsigned(k))])].pos;
                    p[k] = ImVec2(std::clamp(v.x, command.ClipRect.x, command.ClipRect.z), std::clamp(v.y, command.ClipRect.y, command.ClipRect.w));
                }
                area += std::abs(double(p[1].x - p[0].x) * (p[2].y - p[0].y) - double(p[2].x - p[0].x) * (p[1].y - p[0].y)) / 2;
            }
        }
    }
    return area;
}

void BM_FrameScroll(benchmark::State& state)
{
    Session session;
    if (session.page_count() < 3) {
        state.SkipWithError("the report did not lay out");
        return;
    }
    float page_height = 0;
    {
        auto document = session.document.read();
        auto rect = document->canvas.to_view(document->canvas.pages()[0]->page_rect);
        page_height = rect.height();
    }
    // Two pages in sight, below the bars.
    session.toolkit.resize(1280, 2 * page_height + 120);
    session.frame();
    float offset = 0;
    float const end = page_height * float(session.page_count() - 3);
    double vertices = 0;
    double triangles = 0;
    double covered = 0;
    uint64_t const painted_before = session.application->textures.page_sheets.painted();
    uint64_t const meshes_before = session.application->view.row_meshes->built();
    for (auto _ : state) {
        offset += 100;
        if (offset > end)
            offset = 0;
        session.application->document_views.of(session.document).scroll_offset[1] = offset;
        session.document.write()->needs_redraw = true;
        session.frame();
        if (auto const* drawn = ImGui::GetDrawData()) {
            vertices += double(drawn->TotalVtxCount);
            triangles += double(drawn->TotalIdxCount) / 3;
            covered += covered_area(*drawn) / double(drawn->DisplaySize.x * drawn->DisplaySize.y);
        }
    }
    state.counters["pages"] = double(session.page_count());
    // What the window's renderer is handed each frame.
    state.counters["vertices_per_frame"] = vertices / double(state.iterations());
    state.counters["sheets_painted_per_frame"] = double(session.application->textures.page_sheets.painted() - painted_before) / double(state.iterations());
    // Lines whose meshes were built, not taken from the painter's cache.
    state.counters["lines_tessellated_per_frame"] = double(session.application->view.row_meshes->built() - meshes_before) / double(state.iterations());
    state.counters["triangles_per_frame"] = triangles / double(state.iterations());
    // How many times over the triangles cover the window (within their clip rectangles).
    state.counters["window_areas_per_frame"] = covered / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameScroll)->Unit(benchmark::kMillisecond);

// One character a frame at the caret. Apart from the set-up, for a profiler to watch
// (valgrind --tool=callgrind --toggle-collect='*type_keys*').
// The largest resident size of the program since its peak was last reset, in megabytes.
double peak_resident_megabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:"))
            return std::strtod(line.c_str() + 6, nullptr) / 1024;
    }
    return 0;
}

[[gnu::noinline]] void type_keys(benchmark::State& state, Session& session)
{
    for (auto _ : state) {
        session.application->editor.queue_operation(session.document, cursor::EditOp(cursor::edit::InsertText { "x" }));
        session.frame();
    }
}

// The caret's line on a page: the page's first top-level paragraph, else its first body line.
cursor::CanvasItem const* first_body_line(cursor::Canvas const& canvas, size_t page_index)
{
    // Items stand in the pages' own coordinates.
    auto const& page = canvas.pages()[page_index]->page_rect;
    cursor::CanvasItem const* chosen = nullptr;
    for (auto const& item : canvas.items()) {
        if (item.rect.min_y < page.min_y || item.rect.max_y > page.max_y || item.glyphs.empty() || item.cursor.container.kind != cursor::StoryKind::Body)
            continue;
        bool const top_level = item.cursor.path.depth == 0;
        if (!chosen || (top_level && (chosen->cursor.path.depth > 0 || item.cursor.path.offsets[0] < chosen->cursor.path.offsets[0])))
            chosen = &item;
    }
    return chosen;
}

// Typing on page `state.range(0)` (from 1; 0 for the last page with body text) of the report
// (`state.range(1)` 0), of the long agreement (1) or of the 1,000-page one (2): on page 1 of
// the report into the heading above the large tables.
void BM_FrameKeystroke(benchmark::State& state)
{
    Opened const opened = state.range(1) == 0 ? Opened::Report : state.range(1) == 1 ? Opened::LongAgreement : Opened::ThousandPageAgreement;
    Session session(opened);
    if (session.page_count() == 0) {
        state.SkipWithError("the document did not lay out");
        return;
    }
    size_t page_index = static_cast<size_t>(std::max<int64_t>(state.range(0), 1) - 1);
    if (state.range(0) == 0) {
        auto document = session.document.read();
        page_index = session.page_count() - 1;
        while (page_index > 0 && !first_body_line(document->canvas, page_index))
            --page_index;
    }
    if (session.page_count() <= page_index) {
        state.SkipWithError("the document has too few pages");
        return;
    }
    {
        // The caret in the page's first top-level paragraph (else its first body line), shown.
        auto document = session.document.write();
        auto const& canvas = document->canvas;
        auto const& page = canvas.pages()[page_index]->page_rect;
        auto const* chosen = first_body_line(canvas, page_index);
        if (!chosen) {
            state.SkipWithError("the page has no body text");
            return;
        }
        document->cursor = chosen->cursor;
        session.application->document_views.of(session.document).scroll_offset[1] = canvas.to_view(page).min_y - canvas.to_view(canvas.pages()[0]->page_rect).min_y;
        document->needs_redraw = true;
    }
    session.frame();
    session.frame();
    uint64_t const meshes_before = session.application->view.row_meshes->built();
    uint64_t const painted_before = session.application->textures.page_sheets.painted();
    type_keys(state, session);
    state.counters["lines_tessellated_per_frame"] = double(session.application->view.row_meshes->built() - meshes_before) / double(state.iterations());
    // The page sheets painted (texture uploads) per keystroke.
    state.counters["sheets_painted_per_key"] = double(session.application->textures.page_sheets.painted() - painted_before) / double(state.iterations());
    // The pages whose canvas items the last keystroke built again.
    state.counters["pages_built"] = double(session.page_count() - session.document.read()->canvas.reused_pages());
    state.counters["page"] = double(page_index + 1);
    state.counters["pages"] = double(session.page_count());
    state.SetItemsProcessed(state.iterations());
}
// Typing at the end of the report's narrow table cell that reads "4 148,19", shown: with
// `row_grows` 0 one letter a frame (the cell wraps and its row grows every dozen or so); with
// 1, three letters that wrap the cell and take its row to another line, then three deletions
// that take it back, a frame each.
void BM_FrameKeystrokeInTableCell(benchmark::State& state)
{
    Session session(Opened::Report);
    if (session.page_count() == 0) {
        state.SkipWithError("the document did not lay out");
        return;
    }
    {
        // The caret after the cell's last character; the first key brings it into view.
        auto document = session.document.write();
        auto const& body = document->docx.document.body.children;
        std::vector<uint32_t> path;
        auto find = [&](auto& self, docx::Element const& element) -> bool {
            if (element.is(docx::Kind::P)) {
                std::string text;
                auto gather = [&](auto& again, docx::Element const& inner) -> void {
                    if (auto const* run_text = inner.as<docx::T>())
                        text += run_text->text.str();
                    if (auto const inner_children = inner.children())
                        for (auto const& child : *inner_children)
                            again(again, child);
                };
                gather(gather, element);
                return text == "4 148,19";
            }
            auto const children = element.children();
            for (size_t i = 0; children && i < children->size(); ++i) {
                path.push_back(static_cast<uint32_t>(i));
                if (self(self, (*children)[i]))
                    return true;
                path.pop_back();
            }
            return false;
        };
        bool found = false;
        for (size_t i = 0; i < body.size() && !found; ++i) {
            path.assign(1, static_cast<uint32_t>(i));
            found = body[i].is(docx::Kind::Tbl) && find(find, body[i]);
        }
        if (!found) {
            state.SkipWithError("no cell reads 4 148,19");
            return;
        }
        cursor::Cursor caret = cursor::Cursor::start_of(cursor::Story::body());
        for (size_t i = 0; i < path.size(); ++i)
            caret.path.offsets[i] = path[i];
        caret.path.depth = static_cast<uint8_t>(path.size() - 1);
        caret.char_i = 7;
        caret.is_after_character = true;
        document->cursor = caret;
        document->needs_redraw = true;
    }
    session.application->editor.queue_operation(session.document, cursor::EditOp(cursor::edit::InsertText { " " }));
    session.frame();
    session.application->editor.queue_operation(session.document, cursor::EditOp(cursor::edit::DeleteBackward {}));
    session.frame();
    session.frame();
    size_t key = 0;
    for (auto _ : state) {
        if (state.range(0) == 0 || key % 2 == 0)
            session.application->editor.queue_operation(session.document, cursor::EditOp(cursor::edit::InsertText { state.range(0) == 0 ? "a" : "aaa" }));
        else
            for (int i = 0; i < 3; ++i)
                session.application->editor.queue_operation(session.document, cursor::EditOp(cursor::edit::DeleteBackward {}));
        ++key;
        session.frame();
    }
    state.counters["pages_built"] = double(session.page_count() - session.document.read()->canvas.reused_pages());
    state.counters["pages"] = double(session.page_count());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameKeystrokeInTableCell)->ArgName("row_grows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FrameKeystroke)
    ->ArgNames({ "page", "agreement" })
    ->Args({ 1, 0 })
    ->Args({ 90, 0 })
    ->Args({ 0, 0 })
    ->Args({ 1, 1 })
    ->Args({ 60, 1 })
    ->Args({ 1, 2 })
    ->Args({ 0, 2 })
    ->Unit(benchmark::kMillisecond);


// Clicks the tab of the report and of a second document in turn, as a user switches between
// them: the press, the release that asks for the focus and the frames until the tab shown is
// laid out and drawn. With `state.range(0)` 1, a font comes (as a document that uses one the
// others do not loads it) before each switch, in a frame of its own.
void BM_TabSwitch(benchmark::State& state)
{
    bool const font_between = state.range(0) == 1;
    Session session;
    if (session.page_count() < 3) {
        state.SkipWithError("the report did not lay out");
        return;
    }
    platform::ItemRects::set_recording(true);
    auto beside = session.open_beside("docx/legal/common-paper-mutual-nda.docx");
    if (beside.is_null()) {
        state.SkipWithError("the second document did not open");
        return;
    }
    document::DocumentHandle const tabs[] = { session.document, beside };
    std::string const names[] = { "tab " + session.document.read()->file_name, "tab " + beside.read()->file_name };
    size_t next = 0;
    double frames = 0;
    double slowest = 0;
    double to_focus = 0;
    bool focused = false;
    double blocks_shaped = 0;
    // The blocks the layouts of both tabs shaped so far.
    auto shaped_by_tabs = [&] {
        uint64_t shaped = 0;
        for (auto const& tab : tabs) {
            auto document = tab.read();
            shaped += document->layout ? document->layout->shaping.blocks : 0;
        }
        return shaped;
    };
    int fonts_added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto at = test::HeadlessToolkit::centre_of(names[next]);
        if (!at) {
            state.SkipWithError("the tab is not drawn");
            return;
        }
        if (font_between) {
            auto data = std::make_shared<rendering::FontData const>(rendering::FontData::borrowed(rendering::builtin_font_data(rendering::BuiltinFontFile::LiberationSerifRegular)));
            session.application->layout_context.register_font("Bench Serif " + std::to_string(++fonts_added), rendering::FontBytes { std::move(data), 0 });
            session.frame();
            session.frame();
            at = test::HeadlessToolkit::centre_of(names[next]);
            if (!at) {
                state.SkipWithError("the tab is not drawn");
                return;
            }
        }
        uint64_t const shaped_before = shaped_by_tabs();
        state.ResumeTiming();
        auto const& wanted = tabs[next];
        // The press, the release, then frames until the tab's document is shown laid out.
        for (int i = 0; i < 20; ++i) {
            auto const started = std::chrono::steady_clock::now();
            session.frame(*at, i == 0);
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
            ++frames;
            bool const shown = session.application->document_manager.is_focused(wanted);
            if (shown && !std::exchange(focused, true))
                to_focus += i + 1;
            if (i >= 1 && shown && session.application->focused_document_laid_out())
                break;
        }
        focused = false;
        next = 1 - next;
        blocks_shaped += double(shaped_by_tabs() - shaped_before);
    }
    platform::ItemRects::set_recording(false);
    state.counters["frames_per_switch"] = frames / double(state.iterations());
    // The frame of the press is the first.
    state.counters["frames_until_shown"] = to_focus / double(state.iterations());
    state.counters["slowest_frame_ms"] = slowest;
    // Blocks shaped by the switches: a document laid out before keeps its shaped text.
    state.counters["blocks_shaped_per_switch"] = blocks_shaped / double(state.iterations());
    state.counters["pages"] = double(session.page_count());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TabSwitch)->ArgName("font_between")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A document of one paragraph of `state.range(0)` thousand words (6 bytes each), scrolled 100
// points a frame through its pages: each frame paints the rows in sight, laid out again from
// the pieces that hold them rather than from the whole paragraph.
void BM_FrameLongParagraph(benchmark::State& state)
{
    std::string words;
    for (int64_t i = 0; i < state.range(0) * 1000; ++i)
        words += i % 7 == 6 ? "terms " : "party ";
    Session session(Opened::Package, quarvel::test::small_package(words));
    if (session.page_count() < 3) {
        state.SkipWithError("the paragraph did not lay out");
        return;
    }
    float page_height = 0;
    {
        auto document = session.document.read();
        page_height = document->canvas.to_view(document->canvas.pages()[0]->page_rect).height();
    }
    session.toolkit.resize(1280, 2 * page_height + 120);
    session.frame();
    float offset = 0;
    float const end = page_height * float(session.page_count() - 3);
    uint64_t const laid_out_before = rendering::text_bytes_laid_out();
    uint64_t const meshes_before = session.application->view.row_meshes->built();
    for (auto _ : state) {
        offset += 100;
        if (offset > end)
            offset = 0;
        session.application->document_views.of(session.document).scroll_offset[1] = offset;
        session.document.write()->needs_redraw = true;
        session.frame();
    }
    state.counters["pages"] = double(session.page_count());
    state.counters["paragraph_bytes"] = double(words.size());
    // The text laid out again for the rows painted, on the window's thread.
    state.counters["bytes_laid_out_per_frame"] = double(rendering::text_bytes_laid_out() - laid_out_before) / double(state.iterations());
    state.counters["lines_tessellated_per_frame"] = double(session.application->view.row_meshes->built() - meshes_before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameLongParagraph)->ArgName("thousand_words")->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// A document of one paragraph of `state.range(0)` megabytes of one letter, no space in it:
// one character a frame typed at its start (`at_end` 0) or its end (1), shown. Every row after
// the key shifts by a character, none changes its height. "peak_megabytes" is the program's
// peak resident memory while typing.
void BM_FrameKeystrokeInLongParagraph(benchmark::State& state)
{
    size_t const length = size_t(state.range(0)) << 20;
    bool const at_end = state.range(1) == 1;
    Session session(Opened::Package, quarvel::test::stored_package(std::string(length, 'a')));
    for (int i = 0; i < 2000 && !session.application->focused_document_laid_out(); ++i) {
        session.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (session.page_count() < 3) {
        state.SkipWithError("the paragraph did not lay out");
        return;
    }
    {
        auto document = session.document.write();
        auto const& canvas = document->canvas;
        cursor::Cursor caret = cursor::Cursor::start_of(cursor::Story::body());
        if (at_end) {
            caret.char_i = length - 1;
            caret.is_after_character = true;
        }
        document->cursor = caret;
        size_t const page_index = at_end ? canvas.pages().size() - 1 : 0;
        session.application->document_views.of(session.document).scroll_offset[1] = canvas.to_view(canvas.pages()[page_index]->page_rect).min_y - canvas.to_view(canvas.pages()[0]->page_rect).min_y;
        document->needs_redraw = true;
    }
    session.frame();
    session.frame();
    // The program's peak resident memory while typing, reset first (in megabytes).
    std::ofstream("/proc/self/clear_refs") << "5";
    type_keys(state, session);
    state.counters["pages"] = double(session.page_count());
    state.counters["pages_built"] = double(session.page_count() - session.document.read()->canvas.reused_pages());
    state.counters["peak_megabytes"] = peak_resident_megabytes();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameKeystrokeInLongParagraph)->ArgNames({ "megabytes", "at_end" })->Args({ 8, 0 })->Args({ 8, 1 })->Args({ 50, 0 })->Args({ 50, 1 })->Unit(benchmark::kMillisecond)->Iterations(6);

}

QUARVEL_BENCHMARK_MAIN();
