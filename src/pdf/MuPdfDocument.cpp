// The only file that includes MuPDF. Its exceptions (setjmp based) stay inside the fz_try
// blocks here: no C++ object with a destructor lives in a frame a MuPDF error can jump over.

#include "pdf/ParsedPdf.h"
#include "pdf/PictureDecoder.h"

#include "stdx/DebugLog.h"
#include "stdx/Utf8.h"
#include "stdx/Wipe.h"
#include "stdx/WorkBudget.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace quarvel::pdf {

// The thread's MuPDF context, which ParsedPdf's records hold.
namespace mupdf {

// The context's allocator counts what it hands out and refuses past the limit, so that a
// hostile file fails with an out-of-memory error instead of exhausting the machine.
struct MemoryCounter {
    uint64_t in_use { 0 };
    uint64_t limit { uint64_t(1) << 30 };
    // While a context is made its blocks are counted but never refused: the library does not
    // undo a context it could make only in part.
    bool unlimited { false };

    bool refuses(size_t more) const { return !unlimited && more > limit - std::min(limit, in_use); }
};

// Each block starts with its size; 16 bytes keep the payload aligned for any type.
constexpr size_t header_size = 16;

void* counted_malloc(void* user, size_t size)
{
    auto* counter = static_cast<MemoryCounter*>(user);
    if (counter->refuses(size) || size > SIZE_MAX - header_size)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + header_size));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    counter->in_use += size;
    return block + header_size;
}

void counted_free(void* user, void* pointer)
{
    if (!pointer)
        return;
    auto* counter = static_cast<MemoryCounter*>(user);
    auto* block = static_cast<unsigned char*>(pointer) - header_size;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    counter->in_use -= size;
    std::free(block);
}

void* counted_realloc(void* user, void* pointer, size_t size)
{
    if (!pointer)
        return counted_malloc(user, size);
    if (size == 0) {
        counted_free(user, pointer);
        return nullptr;
    }
    auto* counter = static_cast<MemoryCounter*>(user);
    auto* block = static_cast<unsigned char*>(pointer) - header_size;
    size_t old_size;
    std::memcpy(&old_size, block, sizeof old_size);
    if (size > old_size && (counter->refuses(size - old_size) || size > SIZE_MAX - header_size))
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + header_size));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &size, sizeof size);
    counter->in_use = counter->in_use - old_size + size;
    return grown + header_size;
}

void log_warning(void*, char const* message)
{
    stdx::debug_log(std::string("pdf: warning: ") + message);
}

void log_error(void*, char const* message)
{
    stdx::debug_log(std::string("pdf: error: ") + message);
}

// What the documents of one thread share: the memory their contexts hold, counted against one
// limit, and the limits of their pages. Each context holds it, so it outlives them all.
struct ThreadMemory {
    MemoryCounter counter;
    size_t glyph_limit { PdfLimits {}.glyphs_per_page };
    uint64_t page_limit { PdfLimits {}.pages };
};

// One MuPDF context per document. The library's resource store compares the keys of different
// documents wrongly (a direct dictionary of one is looked up by object number in the other),
// so no two documents share a store. Page images live as textures within their own budget and
// are rendered again when they come back into view: the store keeps what the pages near the
// view share (fonts, a picture on every page), not the library's default of 256 MiB for each
// document.
constexpr size_t store_size = size_t(32) << 20;
struct Context {
    std::shared_ptr<ThreadMemory> memory;
    fz_alloc_context alloc {};
    fz_context* ctx { nullptr };
    // The document handlers (SVG for pictures) are registered once, when first needed.
    bool document_handlers { false };

    explicit Context(std::shared_ptr<ThreadMemory> shared)
        : memory(std::move(shared))
    {
        alloc = { &memory->counter, counted_malloc, counted_realloc, counted_free };
        memory->counter.unlimited = true;
        ctx = fz_new_context(&alloc, nullptr, store_size);
        memory->counter.unlimited = false;
        if (!ctx)
            return;
        fz_set_warning_callback(ctx, log_warning, nullptr);
        fz_set_error_callback(ctx, log_error, nullptr);
    }
    ~Context()
    {
        if (ctx)
            fz_drop_context(ctx);
    }
    Context(Context const&) = delete;
    Context& operator=(Context const&) = delete;
};

}

namespace {

std::shared_ptr<mupdf::ThreadMemory> const& thread_memory()
{
    thread_local std::shared_ptr<mupdf::ThreadMemory> memory = std::make_shared<mupdf::ThreadMemory>();
    return memory;
}

// A 2D affine transform in doubles, MuPDF's row-vector convention: (x, y) goes to
// (a x + c y + e, b x + d y + f).
struct Affine {
    double a { 1 }, b { 0 }, c { 0 }, d { 1 }, e { 0 }, f { 0 };

    static Affine from(fz_matrix m) { return { m.a, m.b, m.c, m.d, m.e, m.f }; }
    fz_matrix to_fz() const { return { float(a), float(b), float(c), float(d), float(e), float(f) }; }

    // This transform, then `next`.
    Affine then(Affine const& next) const
    {
        return { a * next.a + b * next.c, a * next.b + b * next.d,
            c * next.a + d * next.c, c * next.b + d * next.d,
            e * next.a + f * next.c + next.e, e * next.b + f * next.d + next.f };
    }
    void map(double x, double y, double& out_x, double& out_y) const
    {
        out_x = a * x + c * y + e;
        out_y = b * x + d * y + f;
    }
};

}

// The glyph outlines ParsedPdf keeps for its pages.
namespace mupdf {

// The outline points of a glyph in em units (end and control points), with their bounds.
struct OutlinePoints {
    std::vector<float> xy;
    float min_x { 0 }, min_y { 0 }, max_x { 0 }, max_y { 0 };
};

struct GlyphKey {
    fz_font* font;
    int gid;
    bool operator==(GlyphKey const&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(GlyphKey const& key) const { return std::hash<void*>()(key.font) * 31 + std::hash<int>()(key.gid); }
};

}

namespace {

// The points of an outline as it is walked; moves alone draw nothing and make no outline.
struct OutlineWalk {
    std::vector<float> xy;
    bool draws { false };
};

void add_point(fz_context*, void* arg, float x, float y)
{
    auto* walk = static_cast<OutlineWalk*>(arg);
    walk->xy.push_back(x);
    walk->xy.push_back(y);
}

void walk_moveto(fz_context* ctx, void* arg, float x, float y)
{
    add_point(ctx, arg, x, y);
}

void walk_lineto(fz_context* ctx, void* arg, float x, float y)
{
    static_cast<OutlineWalk*>(arg)->draws = true;
    add_point(ctx, arg, x, y);
}

void walk_curveto(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2, float x3, float y3)
{
    static_cast<OutlineWalk*>(arg)->draws = true;
    add_point(ctx, arg, x1, y1);
    add_point(ctx, arg, x2, y2);
    add_point(ctx, arg, x3, y3);
}

void walk_quadto(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2)
{
    static_cast<OutlineWalk*>(arg)->draws = true;
    add_point(ctx, arg, x1, y1);
    add_point(ctx, arg, x2, y2);
}

void walk_rectto(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2)
{
    static_cast<OutlineWalk*>(arg)->draws = true;
    add_point(ctx, arg, x1, y1);
    add_point(ctx, arg, x2, y1);
    add_point(ctx, arg, x2, y2);
    add_point(ctx, arg, x1, y2);
}

fz_path_walker const point_walker = {
    walk_moveto,
    walk_lineto,
    walk_curveto,
    nullptr, // closepath
    walk_quadto,
    walk_quadto, // curvetov: the first control point is the current point
    walk_quadto, // curvetoy: the second control point is the end point
    walk_rectto,
};

// What the pen needs of a font: its place among the page's fonts, and its ascent and descent.
struct FontMetrics {
    fz_font* font;
    float ascent;
    float descent;
};

// The ascent and descent of a font of the page's resources, as its dictionary states them.
using StatedFont = FontMetrics;

// The collecting device's state, reached from the derived fz_device.
struct Collector {
    fz_context* ctx { nullptr };
    std::vector<PageGlyph>* glyphs { nullptr };
    std::unordered_map<mupdf::GlyphKey, mupdf::OutlinePoints, mupdf::GlyphKeyHash>* outlines { nullptr };
    std::vector<fz_font*>* kept_fonts { nullptr };
    fz_cookie* cookie { nullptr };
    // Page space: user space mirrored about the page's displayed height.
    Affine mirror;
    std::vector<FontMetrics> fonts;
    // The fonts of the page's resources, each kept until the page is read.
    std::vector<StatedFont> stated;
    size_t glyph_limit { 0 };
    bool capped { false };
    bool out_of_memory { false };

    // Marked content with an ActualText entry reads as that text in place of the glyphs drawn
    // within it (a glyph the font lacks, a ligature the file spells out), as pdftotext reads
    // it; a span within the span is part of it.
    struct ActualText {
        size_t first_glyph;
        size_t depth;
        std::u32string text;
    };
    std::optional<ActualText> actual_text;
    size_t marked_depth { 0 };
    // The run processor's own marked-content operators, which ours call on.
    void (*run_BMC)(fz_context*, pdf_processor*, char const*) { nullptr };
    void (*run_BDC)(fz_context*, pdf_processor*, char const*, pdf_obj*, pdf_obj*) { nullptr };
    void (*run_EMC)(fz_context*, pdf_processor*) { nullptr };
};

struct CollectingDevice {
    fz_device super;
    Collector* collector;
};

mupdf::OutlinePoints const* outline_points(Collector& collector, fz_font* font, int gid)
{
    auto found = collector.outlines->find({ font, gid });
    if (found != collector.outlines->end())
        return &found->second;
    mupdf::OutlinePoints points;
    OutlineWalk walk;
    fz_context* ctx = collector.ctx;
    fz_path* path = nullptr;
    fz_var(path);
    bool failed = false;
    fz_try(ctx)
    {
        path = fz_outline_glyph(ctx, font, gid, fz_identity);
        if (path)
            fz_walk_path(ctx, path, &point_walker, &walk);
    }
    fz_always(ctx)
    {
        fz_drop_path(ctx, path);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    if (!failed && walk.draws)
        points.xy = std::move(walk.xy);
    for (size_t i = 0; i < points.xy.size(); i += 2) {
        if (i == 0) {
            points.min_x = points.max_x = points.xy[0];
            points.min_y = points.max_y = points.xy[1];
            continue;
        }
        points.min_x = std::min(points.min_x, points.xy[i]);
        points.max_x = std::max(points.max_x, points.xy[i]);
        points.min_y = std::min(points.min_y, points.xy[i + 1]);
        points.max_y = std::max(points.max_y, points.xy[i + 1]);
    }
    // One reference for each font whose outlines are kept, taken with its first outline.
    auto& kept = *collector.kept_fonts;
    if (std::find(kept.begin(), kept.end(), font) == kept.end())
        kept.push_back(fz_keep_font(ctx, font));
    return &collector.outlines->emplace(mupdf::GlyphKey { font, gid }, std::move(points)).first->second;
}

// The advance box: origin to advance along the baseline, 500 units above it and 50 below, at
// least one point each way. Units are those of `glyph_space`.
rendering::Rect advance_box(Affine const& glyph_space, double advance)
{
    double ox, oy, ax, ay, px, py, bx, by;
    glyph_space.map(0, 0, ox, oy);
    glyph_space.map(advance, 0, ax, ay);
    glyph_space.map(0, 500, px, py);
    glyph_space.map(0, -50, bx, by);
    double min_x = std::min(ox, ax);
    double max_x = std::max(ox, ax);
    double min_y = std::min({ oy, py, by });
    double max_y = std::max({ oy, py, by });
    max_x = std::max(max_x, min_x + 1);
    max_y = std::max(max_y, min_y + 1);
    return { float(min_x), float(min_y), float(max_x), float(max_y) };
}

rendering::Rect outline_box(mupdf::OutlinePoints const& points, Affine const& em_space)
{
    if (points.xy.empty())
        return { 0, 0, 0, 0 };
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    auto take = [&](double x, double y) {
        double px, py;
        em_space.map(x, y, px, py);
        min_x = std::min(min_x, px);
        max_x = std::max(max_x, px);
        min_y = std::min(min_y, py);
        max_y = std::max(max_y, py);
    };
    if (em_space.b == 0 && em_space.c == 0) {
        // Without rotation or skew the mapped bounds are the bounds of the mapped points.
        take(points.min_x, points.min_y);
        take(points.max_x, points.max_y);
    } else {
        for (size_t i = 0; i < points.xy.size(); i += 2)
            take(points.xy[i], points.xy[i + 1]);
    }
    return { float(min_x), float(min_y), float(max_x), float(max_y) };
}

// The advance the font gives for a glyph, in em units: the file's width for it where the file
// gives widths (as the text was set with them), else the font program's; false when neither
// can say.
bool glyph_advance(fz_context* ctx, fz_font* font, int gid, int wmode, float& advance)
{
    if (!wmode && !font->t3procs && font->width_table && gid >= 0) {
        advance = float(gid < font->width_count ? font->width_table[gid] : font->width_default) / 1000.0f;
        return true;
    }
    bool ok = true;
    fz_try(ctx)
    {
        advance = fz_advance_glyph(ctx, font, gid, wmode);
    }
    fz_catch(ctx)
    {
        ok = false;
    }
    return ok;
}

uint32_t glyph_character(int ucs)
{
    if (ucs <= 0 || ucs == 0xFFFD || ucs > 0x10FFFF || (ucs >= 0xD800 && ucs <= 0xDFFF))
        return 0xA0;
    return static_cast<uint32_t>(ucs);
}

// The direction of text whose glyph space maps to the page by `m`, as quarter turns clockwise.
uint8_t text_rotation(Affine const& m)
{
    if (std::fabs(m.a * m.d) > std::fabs(m.b * m.c))
        return (m.a > 0 || m.d < 0) ? 0 : 2;
    return m.c > 0 ? 1 : 3;
}

// The font's place among the page's fonts, with its ascent and descent (the usual 0.95 and
// -0.35 ems where the font says nothing believable).
FontMetrics const& font_metrics(Collector& collector, fz_font* font, uint16_t& index)
{
    for (size_t i = 0; i < collector.fonts.size(); ++i) {
        if (collector.fonts[i].font == font) {
            index = static_cast<uint16_t>(std::min<size_t>(i, UINT16_MAX));
            return collector.fonts[i];
        }
    }
    // As the page's resources state it; a font drawn elsewhere (a form's, an annotation's) as
    // the font program says.
    float ascent = 0, descent = 0;
    auto stated = std::find_if(collector.stated.begin(), collector.stated.end(), [&](StatedFont const& entry) { return entry.font == font; });
    if (stated != collector.stated.end()) {
        ascent = stated->ascent;
        descent = stated->descent;
    } else {
        ascent = fz_font_ascender(collector.ctx, font);
        descent = fz_font_descender(collector.ctx, font);
    }
    if (!(ascent > 0 && ascent < 3))
        ascent = 0.95f;
    if (!(descent < 0 && descent > -3))
        descent = -0.35f;
    index = static_cast<uint16_t>(std::min<size_t>(collector.fonts.size(), UINT16_MAX));
    collector.fonts.push_back({ font, ascent, descent });
    return collector.fonts.back();
}

// The pen of a glyph whose glyph space (ems) maps to the page by `em_space`.
void set_pen(PageGlyph& glyph, Affine const& em_space, float advance, bool vertical)
{
    double x, y;
    em_space.map(0, 0, x, y);
    glyph.origin = { float(x), float(y) };
    // A vertical font's pen moves down its glyph space.
    if (vertical)
        glyph.advance = { float(-em_space.c * advance), float(-em_space.d * advance) };
    else
        glyph.advance = { float(em_space.a * advance), float(em_space.b * advance) };
    glyph.font_size = float(std::hypot(em_space.c, em_space.d));
    glyph.rotation = text_rotation(em_space);
    if (vertical)
        glyph.rotation = uint8_t((glyph.rotation + 1) & 3);
    glyph.vertical = vertical;
    glyph.has_pen = true;
}

// The characters [first, end) of one glyph (a ligature), `whole`, share its box and its advance
// in equal parts, in the direction of its advance.
void share_ligature(std::vector<PageGlyph>& glyphs, size_t first, PageGlyph const& whole)
{
    size_t const count = glyphs.size() - first;
    float const width = whole.rect.max_x - whole.rect.min_x;
    bool const backwards = whole.advance.x < 0;
    for (size_t k = 0; k < count; ++k) {
        PageGlyph& part = glyphs[first + k];
        float const share = 1.0f / float(count);
        float const from = float(backwards ? count - 1 - k : k) * share;
        part.rect.min_x = whole.rect.min_x + width * from;
        part.rect.max_x = whole.rect.min_x + width * (from + share);
        part.origin = { whole.origin.x + whole.advance.x * float(k) * share, whole.origin.y + whole.advance.y * float(k) * share };
        part.advance = { whole.advance.x * share, whole.advance.y * share };
        part.continues = k > 0;
    }
}

// The letters of a Latin ligature character (the presentation forms ff, fi, fl, ffi, ffl,
// long s t and st), read as the letters they join so that search and copy find the words.
std::u32string_view ligature_letters(uint32_t c)
{
    switch (c) {
    case 0xFB00:
        return U"ff";
    case 0xFB01:
        return U"fi";
    case 0xFB02:
        return U"fl";
    case 0xFB03:
        return U"ffi";
    case 0xFB04:
        return U"ffl";
    case 0xFB05:
        return U"\u017Ft";
    case 0xFB06:
        return U"st";
    default:
        return {};
    }
}

void collect(fz_context* ctx, fz_device* device, fz_text const* text, fz_matrix ctm)
{
    Collector& collector = *reinterpret_cast<CollectingDevice*>(device)->collector;
    if (collector.capped || collector.out_of_memory)
        return;
    Affine const to_page = Affine::from(ctm).then(collector.mirror);
    auto& glyphs = *collector.glyphs;
    try {
        for (fz_text_span const* span = text->head; span; span = span->next) {
            fz_font* font = span->font;
            bool const type3 = font->t3procs != nullptr;
            bool const vertical = span->wmode != 0;
            uint16_t font_index = 0;
            FontMetrics const metrics = font_metrics(collector, font, font_index);
            // The first character of the glyph the items without a glyph belong to, and the
            // glyph as drawn.
            std::optional<size_t> glyph_start;
            PageGlyph whole;
            for (int i = 0; i < span->len; ++i) {
                fz_text_item const& item = span->items[i];
                uint32_t character = glyph_character(item.ucs);
                if (character == 0x0A || character == 0x0D) {
                    if (item.gid >= 0)
                        glyph_start.reset();
                    continue;
                }
                if (glyphs.size() >= collector.glyph_limit) {
                    collector.capped = true;
                    collector.cookie->abort = 1;
                    return;
                }
                // The second and later characters of one glyph (a ligature) come as items
                // without a glyph: each keeps a share of the glyph.
                if (item.gid < 0) {
                    if (!glyph_start)
                        continue;
                    PageGlyph part = whole;
                    part.character = character;
                    glyphs.push_back(part);
                    share_ligature(glyphs, *glyph_start, whole);
                    continue;
                }
                fz_matrix trm = span->trm;
                trm.e = item.x;
                trm.f = item.y;
                Affine const em_space = Affine::from(trm).then(to_page);
                PageGlyph glyph;
                glyph.character = character;
                float advance = 0;
                bool const has_advance = glyph_advance(ctx, font, item.gid, span->wmode, advance);
                if (type3) {
                    glyph.rect = advance_box(Affine::from(font->t3matrix).then(em_space), 100);
                } else if (is_white_space(character) && has_advance) {
                    glyph.rect = advance_box(Affine { 0.001, 0, 0, 0.001, 0, 0 }.then(em_space), advance * 1000.0);
                } else {
                    glyph.rect = outline_box(*outline_points(collector, font, item.gid), em_space);
                }
                set_pen(glyph, em_space, has_advance ? advance : 0, vertical);
                glyph.ascent = metrics.ascent;
                glyph.descent = metrics.descent;
                glyph.font = font_index;
                glyph_start = glyphs.size();
                whole = glyph;
                std::u32string_view const letters = ligature_letters(character);
                if (letters.empty()) {
                    glyphs.push_back(glyph);
                    continue;
                }
                for (char32_t letter : letters) {
                    glyph.character = letter;
                    glyphs.push_back(glyph);
                }
                share_ligature(glyphs, *glyph_start, whole);
            }
        }
    } catch (std::bad_alloc const&) {
        collector.out_of_memory = true;
        collector.cookie->abort = 1;
    }
}

void fill_text(fz_context* ctx, fz_device* device, fz_text const* text, fz_matrix ctm, fz_colorspace*, float const*, float, fz_color_params)
{
    collect(ctx, device, text, ctm);
}

void stroke_text(fz_context* ctx, fz_device* device, fz_text const* text, fz_stroke_state const*, fz_matrix ctm, fz_colorspace*, float const*, float, fz_color_params)
{
    collect(ctx, device, text, ctm);
}

void ignore_text(fz_context* ctx, fz_device* device, fz_text const* text, fz_matrix ctm)
{
    collect(ctx, device, text, ctm);
}

// The collector of the page whose content is being run on this thread, for the marked-content
// operators (which reach the processor, not the device).
thread_local Collector* marked_collector = nullptr;

// The interpreter gathers the glyphs of a text object and hands them to the device later; an
// identity transform hands over those gathered so far and changes nothing else.
void hand_over_shown_text(fz_context* ctx, pdf_processor* processor)
{
    processor->op_cm(ctx, processor, 1, 0, 0, 1, 0, 0);
}

// The actual text in place of the glyphs drawn since its span began: one glyph a character,
// each with its share of the drawn glyphs' box and advance. A span that drew nothing reads as
// nothing; one whose text is empty hides what it drew.
void put_actual_text(Collector& collector)
{
    Collector::ActualText span = std::move(*collector.actual_text);
    collector.actual_text.reset();
    auto& glyphs = *collector.glyphs;
    if (span.first_glyph >= glyphs.size())
        return;
    PageGlyph whole = glyphs[span.first_glyph];
    for (size_t i = span.first_glyph + 1; i < glyphs.size(); ++i) {
        whole.rect.min_x = std::min(whole.rect.min_x, glyphs[i].rect.min_x);
        whole.rect.min_y = std::min(whole.rect.min_y, glyphs[i].rect.min_y);
        whole.rect.max_x = std::max(whole.rect.max_x, glyphs[i].rect.max_x);
        whole.rect.max_y = std::max(whole.rect.max_y, glyphs[i].rect.max_y);
    }
    PageGlyph const& last = glyphs.back();
    whole.advance = { last.origin.x + last.advance.x - whole.origin.x, last.origin.y + last.advance.y - whole.origin.y };
    glyphs.resize(span.first_glyph);
    for (char32_t character : span.text) {
        if (character == 0x0A || character == 0x0D)
            continue;
        if (glyphs.size() >= collector.glyph_limit) {
            collector.capped = true;
            collector.cookie->abort = 1;
            break;
        }
        PageGlyph part = whole;
        part.character = character;
        glyphs.push_back(part);
    }
    if (glyphs.size() > span.first_glyph)
        share_ligature(glyphs, span.first_glyph, whole);
}

void begin_marked(fz_context* ctx, pdf_processor* processor, char const* tag)
{
    Collector& collector = *marked_collector;
    ++collector.marked_depth;
    collector.run_BMC(ctx, processor, tag);
}

void begin_marked_with_properties(fz_context* ctx, pdf_processor* processor, char const* tag, pdf_obj* raw, pdf_obj* cooked)
{
    Collector& collector = *marked_collector;
    pdf_obj* actual = collector.actual_text ? nullptr : pdf_dict_get(ctx, cooked, PDF_NAME(ActualText));
    if (pdf_is_string(ctx, actual)) {
        hand_over_shown_text(ctx, processor);
        std::string_view const utf8 = pdf_to_text_string(ctx, actual);
        try {
            Collector::ActualText span { collector.glyphs->size(), collector.marked_depth, {} };
            for (size_t at = 0; at < utf8.size();) {
                auto decoded = stdx::decode_utf8(utf8, at);
                span.text.push_back(decoded ? decoded->code_point : U'\uFFFD');
                at += decoded ? decoded->length : 1;
            }
            collector.actual_text = std::move(span);
        } catch (std::bad_alloc const&) {
            collector.out_of_memory = true;
            collector.cookie->abort = 1;
        }
    }
    ++collector.marked_depth;
    collector.run_BDC(ctx, processor, tag, raw, cooked);
}

void end_marked(fz_context* ctx, pdf_processor* processor)
{
    Collector& collector = *marked_collector;
    if (collector.marked_depth > 0)
        --collector.marked_depth;
    if (collector.actual_text && collector.actual_text->depth == collector.marked_depth) {
        hand_over_shown_text(ctx, processor);
        try {
            put_actual_text(collector);
        } catch (std::bad_alloc const&) {
            collector.out_of_memory = true;
            collector.cookie->abort = 1;
        }
    }
    collector.run_EMC(ctx, processor);
}

}

// The standard fonts' ascents and descents in ems, for fonts named after them.
struct StandardMetrics {
    char const* family;
    float ascent;
    float descent;
};
constexpr StandardMetrics standard_metrics[] = {
    { "Arial", 0.718f, -0.207f },
    { "Helvetica", 0.718f, -0.207f },
    { "Times", 0.683f, -0.217f },
    { "Courier", 0.629f, -0.157f },
    { "Symbol", 1.010f, -0.293f },
    { "ZapfDingbats", 0.820f, -0.143f },
};

// A font's ascent and descent as its dictionary states them, as pdftotext takes them: the
// descriptor's where they are believable, those of the standard font it is named after when
// the file does not embed it, else 0.95 and -0.35 ems. Throws as the library does.
FontMetrics stated_metrics(fz_context* ctx, pdf_obj* font)
{
    FontMetrics metrics { nullptr, 0.95f, -0.35f };
    pdf_obj* owner = font;
    bool const composite = pdf_name_eq(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)), PDF_NAME(Type0));
    if (composite)
        owner = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
    pdf_obj* descriptor = pdf_dict_get(ctx, owner, PDF_NAME(FontDescriptor));
    bool const embedded = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile)) || pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2)) || pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3));
    bool standard = false;
    if (!composite) {
        std::string_view name = pdf_to_name(ctx, pdf_dict_get(ctx, font, PDF_NAME(BaseFont)));
        // A subset's name starts with six capitals and a plus sign.
        if (name.size() > 7 && name[6] == '+')
            name.remove_prefix(7);
        for (auto const& entry : standard_metrics) {
            if (name.starts_with(entry.family)) {
                metrics.ascent = entry.ascent;
                metrics.descent = entry.descent;
                standard = true;
                break;
            }
        }
    }
    if (standard && !embedded)
        return metrics;
    if (pdf_obj* ascent = pdf_dict_get(ctx, descriptor, PDF_NAME(Ascent)); pdf_is_number(ctx, ascent)) {
        float const value = std::fabs(pdf_to_real(ctx, ascent) / 1000);
        if (value != 0 && value < 3)
            metrics.ascent = value;
    }
    if (pdf_obj* descent = pdf_dict_get(ctx, descriptor, PDF_NAME(Descent)); pdf_is_number(ctx, descent)) {
        float const value = -std::fabs(pdf_to_real(ctx, descent) / 1000);
        if (value != 0 && value > -3)
            metrics.descent = value;
    }
    return metrics;
}

// The fonts of a resource dictionary with their stated metrics, each kept, into `out` up to
// its capacity (whose room is taken beforehand: nothing here may throw but the library).
void state_fonts(fz_context* ctx, pdf_document* document, pdf_obj* resources, std::vector<StatedFont>& out)
{
    pdf_obj* fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
    int const count = pdf_dict_len(ctx, fonts);
    for (int i = 0; i < count && out.size() < out.capacity(); ++i) {
        pdf_obj* dictionary = pdf_dict_get_val(ctx, fonts, i);
        pdf_font_desc* font = nullptr;
        fz_var(font);
        fz_try(ctx)
        {
            FontMetrics metrics = stated_metrics(ctx, dictionary);
            font = pdf_load_font(ctx, document, resources, dictionary);
            metrics.font = fz_keep_font(ctx, font->font);
            out.push_back(metrics);
        }
        fz_always(ctx)
        {
            pdf_drop_font(ctx, font);
        }
        fz_catch(ctx)
        {
            // A font that does not load is not drawn either.
        }
    }
}

PdfBox read_box(fz_context* ctx, pdf_obj* page, pdf_obj* name, bool& present)
{
    pdf_obj* array = pdf_dict_get_inheritable(ctx, page, name);
    present = pdf_is_array(ctx, array) && pdf_array_len(ctx, array) >= 4;
    if (!present)
        return {};
    fz_rect rect = pdf_to_rect(ctx, array);
    return { rect.x0, rect.y0, rect.x1, rect.y1 };
}

PageBoxes read_boxes(fz_context* ctx, pdf_obj* page)
{
    PageBoxes boxes;
    bool present = false;
    boxes.media_box = read_box(ctx, page, PDF_NAME(MediaBox), present);
    // As the library itself does, a page without a media box is US Letter.
    if (!present)
        boxes.media_box = { 0, 0, 612, 792 };
    boxes.crop_box = read_box(ctx, page, PDF_NAME(CropBox), present);
    if (!present)
        boxes.crop_box = boxes.media_box;
    boxes.rotation = normalised_rotation(pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate))));
    return boxes;
}

// User space to the displayed page (y down, visible box at the origin, rotated clockwise).
Affine display_transform(PageBoxes const& boxes, double scale)
{
    PdfBox box = visible_box(boxes);
    Affine placed;
    switch (boxes.rotation) {
    case 90:
        placed = { 0, 1, 1, 0, -box.y0, -box.x0 };
        break;
    case 180:
        placed = { -1, 0, 0, 1, box.x1, -box.y0 };
        break;
    case 270:
        placed = { 0, -1, -1, 0, box.y1, box.x1 };
        break;
    default:
        placed = { 1, 0, 0, -1, -box.x0, box.y1 };
        break;
    }
    return placed.then({ scale, 0, 0, scale, 0, 0 });
}

// What to pass to the page runner so that content lands at `wanted`: the runner applies the
// library's own page transform first, which this undoes.
fz_matrix run_matrix(fz_context* ctx, pdf_page* page, Affine const& wanted)
{
    fz_matrix page_ctm;
    pdf_page_transform(ctx, page, nullptr, &page_ctm);
    return Affine::from(fz_invert_matrix(page_ctm)).then(wanted).to_fz();
}

// Runs the page's content into the device (as the library's page runner does, with the
// collector's marked-content operators), then its annotations and widgets. Throws as the
// library does; call it inside fz_try only.
void run_page_text(fz_context* ctx, pdf_document* document, pdf_page* page, fz_device* device, Collector& collector, fz_cookie* cookie)
{
    pdf_processor* processor = nullptr;
    fz_var(processor);
    fz_try(ctx)
    {
        pdf_obj* contents = pdf_page_contents(ctx, page);
        if (contents) {
            processor = pdf_new_run_processor(ctx, device, fz_identity, "View", nullptr, nullptr, cookie);
            collector.run_BMC = processor->op_BMC;
            collector.run_BDC = processor->op_BDC;
            collector.run_EMC = processor->op_EMC;
            processor->op_BMC = begin_marked;
            processor->op_BDC = begin_marked_with_properties;
            processor->op_EMC = end_marked;
            marked_collector = &collector;
            pdf_process_contents(ctx, processor, document, pdf_page_resources(ctx, page), contents, cookie);
            pdf_close_processor(ctx, processor);
        }
        // A span left open at the end of the page ends there.
        if (collector.actual_text)
            put_actual_text(collector);
        fz_matrix const ctm = run_matrix(ctx, page, {});
        fz_run_page_annots(ctx, reinterpret_cast<fz_page*>(page), device, ctm, cookie);
        fz_run_page_widgets(ctx, reinterpret_cast<fz_page*>(page), device, ctm, cookie);
    }
    fz_always(ctx)
    {
        marked_collector = nullptr;
        pdf_drop_processor(ctx, processor);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }

}

namespace {

// What a walk of the page tree found: its pages, counted as they are met (the counts the tree
// states are not trusted).
struct PageTreeWalk {
    enum class Outcome : uint8_t {
        Walked,
        TooManyPages,
        // Nested deeper than any real file (a cycle among them) or repeating its nodes past
        // four per page.
        Malformed,
    };
    Outcome outcome { Outcome::Walked };
    uint64_t pages { 0 };
};

constexpr int max_tree_depth = 256;
constexpr uint64_t pages_walked_between_clears = 4096;

// The kids arrays on the way down a page tree, each kept by the walk while it stands here.
struct PageTreeFrames {
    struct Frame {
        pdf_obj* kids;
        int next;
        int count;
    };
    Frame frames[max_tree_depth];
    int depth { 0 };

    void push(fz_context* ctx, pdf_obj* kids)
    {
        frames[depth++] = { pdf_keep_obj(ctx, kids), 0, pdf_array_len(ctx, kids) };
    }
    void pop(fz_context* ctx) { pdf_drop_obj(ctx, frames[--depth].kids); }
    void release(fz_context* ctx)
    {
        while (depth > 0)
            pop(ctx);
    }
};

// Walks the page tree as the library reads it: a kid that is a /Pages node, or an untyped one
// with kids and no media box, is walked into; any other kid is a page. With `numbers` the
// pages' object numbers are written there (0 for a page that is no indirect object). Throws as
// the library does, leaving frames for release(); call it inside fz_try only. With `nodes` the
// tree's nodes are kept there, a reference each: every page reads its node for what it
// inherits, and the library's cache lets go of the pages between them.
PageTreeWalk walk_page_tree(fz_context* ctx, pdf_document* document, uint64_t max_pages, int* numbers, PageTreeFrames& path, std::vector<pdf_obj*>* nodes = nullptr,
    std::vector<rendering::Vec2>* sizes = nullptr)
{
    PageTreeWalk walk;
    pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, document), "Root/Pages");
    if (!pdf_is_dict(ctx, root))
        return walk;
    uint64_t const max_nodes = 4 * max_pages + 1024;
    uint64_t met = 0;
    if (nodes)
        nodes->push_back(pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, root)));
    path.push(ctx, pdf_dict_get(ctx, root, PDF_NAME(Kids)));
    while (path.depth > 0) {
        auto& top = path.frames[path.depth - 1];
        if (top.next >= top.count) {
            path.pop(ctx);
            continue;
        }
        pdf_obj* kid = pdf_array_get(ctx, top.kids, top.next++);
        if (++met > max_nodes) {
            walk.outcome = PageTreeWalk::Outcome::Malformed;
            break;
        }
        pdf_obj* type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
        bool const node = type ? pdf_name_eq(ctx, type, PDF_NAME(Pages)) : pdf_dict_get(ctx, kid, PDF_NAME(Kids)) && !pdf_dict_get(ctx, kid, PDF_NAME(MediaBox));
        if (node) {
            if (path.depth == max_tree_depth) {
                walk.outcome = PageTreeWalk::Outcome::Malformed;
                break;
            }
            if (nodes)
                nodes->push_back(pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, kid)));
            path.push(ctx, pdf_dict_get(ctx, kid, PDF_NAME(Kids)));
            continue;
        }
        if (walk.pages == max_pages) {
            walk.outcome = PageTreeWalk::Outcome::TooManyPages;
            break;
        }
        if (numbers)
            numbers[walk.pages] = pdf_to_num(ctx, kid);
        // The page's size while its dictionary is at hand (A4 for one whose boxes cannot be
        // read).
        if (sizes) {
            PageBoxes boxes;
            fz_var(boxes);
            fz_try(ctx)
            {
                boxes = read_boxes(ctx, pdf_resolve_indirect(ctx, kid));
            }
            fz_catch(ctx)
            {
                boxes = {};
            }
            sizes->push_back(display_size(boxes));
        }
        // The pages met so far go from the library's cache (the kids arrays on the way are
        // kept): a long tree never holds all of them at once.
        if (++walk.pages % pages_walked_between_clears == 0)
            pdf_clear_xref(ctx, document);
    }
    path.release(ctx);
    return walk;
}

int by_object(void const* a, void const* b)
{
    int const left = static_cast<pdf_rev_page_map const*>(a)->object;
    int const right = static_cast<pdf_rev_page_map const*>(b)->object;
    return (left > right) - (left < right);
}

// Gives the library the page map of the walked tree, so that a page is found by its number
// at once (without it every lookup walks the tree by the counts it states). The tree's own
// count is left as it stands: editing the document would start an incremental section, and
// nothing the program asks of the library reads it once the map is there. Throws as the
// library does; call it inside fz_try only.
void set_page_map(fz_context* ctx, pdf_document* document, int* numbers, int pages)
{
    auto* reverse = static_cast<pdf_rev_page_map*>(fz_malloc(ctx, sizeof(pdf_rev_page_map) * size_t(std::max(pages, 1))));
    for (int i = 0; i < pages; ++i)
        reverse[i] = { i, numbers[i] };
    std::qsort(reverse, size_t(pages), sizeof *reverse, by_object);
    document->map_page_count = pages;
    document->fwd_page_map = numbers;
    document->rev_page_map = reverse;
    document->page_map_nesting = 1;
}

// Looking a page up in the page map, the library keeps a reference to the page object that it
// never gives back, so that the object outlives its document. These look the page up and give
// back whatever reference beyond their own the library took. Both throw as the library does.

// The page's object with a reference of the caller's (nothing for a page with no number).
pdf_obj* load_page_object(fz_context* ctx, pdf_document* document, int index)
{
    if (!document->fwd_page_map || index < 0 || index >= document->map_page_count || document->fwd_page_map[index] <= 0)
        return nullptr;
    return pdf_load_object(ctx, document, document->fwd_page_map[index]);
}

pdf_page* load_page(fz_context* ctx, pdf_document* document, int index)
{
    pdf_obj* object = load_page_object(ctx, document, index);
    int const before = object ? pdf_obj_refs(ctx, object) : 0;
    pdf_page* page = nullptr;
    fz_var(page);
    fz_try(ctx)
    {
        page = pdf_load_page(ctx, document, index);
    }
    fz_always(ctx)
    {
        // A page loaded anew holds one reference to its object; a page that failed, none.
        int const kept = page && page->obj == object ? 1 : 0;
        if (object && pdf_obj_refs(ctx, object) > before + kept)
            pdf_drop_obj(ctx, object);
        pdf_drop_obj(ctx, object);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return page;
}

}

struct ParsedPdf::Impl {
    std::unique_ptr<mupdf::Context> context;
    std::string bytes;
    pdf_document* document { nullptr };
    uint64_t page_count { 0 };
    std::unordered_map<mupdf::GlyphKey, mupdf::OutlinePoints, mupdf::GlyphKeyHash> outlines;
    std::vector<fz_font*> kept_fonts;
    // The page tree's nodes, a reference each.
    std::vector<pdf_obj*> tree_nodes;
    // The pages' display sizes, read as the tree was walked.
    std::vector<rendering::Vec2> page_sizes;

    // The outlines of the glyphs of at most this many fonts are kept; past it, all go before
    // the next page is read.
    static constexpr size_t max_kept_fonts = 64;

    // The library keeps every object it parsed for the document's life: a page tree of many
    // pages would hold all of them. Past this many pages read, the objects nothing else holds
    // go, to be parsed again from the bytes when a page needs them.
    static constexpr uint32_t pages_between_clears = 256;
    uint32_t pages_since_clear { 0 };

    // Before a page is read: drops the cached objects once enough pages were read since.
    void page_read()
    {
        if (++pages_since_clear < pages_between_clears)
            return;
        clear_objects();
    }
    void clear_objects()
    {
        pages_since_clear = 0;
        fz_context* ctx = context->ctx;
        fz_try(ctx)
        {
            pdf_clear_xref(ctx, document);
        }
        fz_catch(ctx)
        {
        }
    }

    void forget_outlines()
    {
        for (fz_font* font : kept_fonts)
            fz_drop_font(context->ctx, font);
        kept_fonts.clear();
        outlines.clear();
    }

    void drop_tree_nodes()
    {
        for (pdf_obj* node : tree_nodes)
            pdf_drop_obj(context->ctx, node);
        tree_nodes.clear();
    }

    ~Impl()
    {
        fz_context* ctx = context->ctx;
        forget_outlines();
        drop_tree_nodes();
        if (document) {
            if (document->page_map_nesting > 0)
                pdf_drop_page_tree(ctx, document);
            pdf_drop_document(ctx, document);
        }
    }
};

PdfLimits thread_limits()
{
    auto const& memory = thread_memory();
    return { memory->counter.limit, memory->glyph_limit, memory->page_limit };
}

void set_thread_limits(PdfLimits limits)
{
    auto const& memory = thread_memory();
    memory->counter.limit = limits.memory_bytes;
    memory->glyph_limit = limits.glyphs_per_page;
    memory->page_limit = limits.pages;
}

uint64_t thread_memory_in_use()
{
    return thread_memory()->counter.in_use;
}

ParsedPdf::ParsedPdf(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

ParsedPdf::ParsedPdf(ParsedPdf&&) noexcept = default;
ParsedPdf& ParsedPdf::operator=(ParsedPdf&&) noexcept = default;
ParsedPdf::~ParsedPdf() = default;

std::variant<ParsedPdf, ParseFailure> ParsedPdf::parse(std::string bytes, std::string_view password)
{
    auto impl = std::make_unique<Impl>();
    impl->context = std::make_unique<mupdf::Context>(thread_memory());
    impl->bytes = std::move(bytes);
    fz_context* ctx = impl->context->ctx;
    if (!ctx)
        return ParseFailure { ParseFailure::Kind::Invalid, std::move(impl->bytes) };
    std::string password_text(password);
    uint64_t const page_limit = std::min<uint64_t>(impl->context->memory->page_limit, INT_MAX);

    fz_stream* stream = nullptr;
    pdf_document* document = nullptr;
    int* numbers = nullptr;
    int locked = 0;
    bool failed = false;
    PageTreeWalk walk;
    PageTreeFrames path;
    fz_var(stream);
    fz_var(document);
    fz_var(numbers);
    fz_var(locked);
    fz_var(failed);
    fz_var(walk);
    fz_var(path);
    fz_try(ctx)
    {
        stream = fz_open_memory(ctx, reinterpret_cast<unsigned char const*>(impl->bytes.data()), impl->bytes.size());
        document = pdf_open_document_with_stream(ctx, stream);
        if (pdf_needs_password(ctx, document) && !pdf_authenticate_password(ctx, document, password_text.c_str())) {
            locked = 1;
        } else {
            // Pages are counted as the tree is walked, never taken from its counts.
            walk = walk_page_tree(ctx, document, page_limit, nullptr, path);
            if (walk.outcome == PageTreeWalk::Outcome::Walked && walk.pages > 0) {
                numbers = static_cast<int*>(fz_malloc(ctx, sizeof(int) * walk.pages));
                impl->page_sizes.reserve(walk.pages);
                walk = walk_page_tree(ctx, document, walk.pages, numbers, path, &impl->tree_nodes, &impl->page_sizes);
                set_page_map(ctx, document, numbers, static_cast<int>(walk.pages));
                numbers = nullptr;
            }
        }
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx)
    {
        path.release(ctx);
        fz_free(ctx, numbers);
        failed = true;
    }
    stdx::wipe(password_text);
    if (failed || locked || walk.outcome != PageTreeWalk::Outcome::Walked) {
        impl->drop_tree_nodes();
        if (document) {
            if (document->page_map_nesting > 0)
                pdf_drop_page_tree(ctx, document);
            pdf_drop_document(ctx, document);
        }
        if (locked)
            return ParseFailure { ParseFailure::Kind::NeedsPassword, std::move(impl->bytes) };
        if (failed)
            return ParseFailure { ParseFailure::Kind::Invalid, std::move(impl->bytes) };
        std::string reason = walk.outcome == PageTreeWalk::Outcome::TooManyPages
            ? "the PDF has more than " + std::to_string(page_limit) + " pages, more than one document may hold"
            : "the PDF's page tree is malformed: it nests or repeats its pages past any real document";
        return ParseFailure { ParseFailure::Kind::TooLarge, std::move(impl->bytes), std::move(reason) };
    }
    impl->document = document;
    impl->page_count = walk.pages;
    // The walk parsed every node and page of the tree.
    impl->clear_objects();
    return ParsedPdf(std::move(impl));
}

uint64_t ParsedPdf::page_count() const
{
    return m_impl->page_count;
}

std::string_view ParsedPdf::bytes() const
{
    return m_impl->bytes;
}

PageBoxes ParsedPdf::page_boxes(uint64_t index) const
{
    fz_context* ctx = m_impl->context->ctx;
    PageBoxes boxes;
    pdf_obj* page = nullptr;
    fz_var(boxes);
    fz_var(page);
    if (index >= m_impl->page_count)
        return boxes;
    m_impl->page_read();
    fz_try(ctx)
    {
        page = load_page_object(ctx, m_impl->document, static_cast<int>(index));
        boxes = read_boxes(ctx, page);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, page);
    }
    fz_catch(ctx)
    {
        boxes = {};
    }
    return boxes;
}

rendering::Vec2 ParsedPdf::page_size(uint64_t index) const
{
    if (index < m_impl->page_sizes.size())
        return m_impl->page_sizes[index];
    return display_size(page_boxes(index));
}

PageText ParsedPdf::collect_text(uint64_t index)
{
    fz_context* ctx = m_impl->context->ctx;
    PageText result;
    if (index >= m_impl->page_count) {
        result.complete = false;
        return result;
    }
    if (m_impl->kept_fonts.size() > Impl::max_kept_fonts)
        m_impl->forget_outlines();
    m_impl->page_read();
    fz_cookie cookie {};
    Collector collector;
    collector.ctx = ctx;
    collector.glyphs = &result.glyphs;
    collector.outlines = &m_impl->outlines;
    collector.kept_fonts = &m_impl->kept_fonts;
    collector.cookie = &cookie;
    collector.glyph_limit = m_impl->context->memory->glyph_limit;
    collector.stated.reserve(64);

    pdf_page* page = nullptr;
    CollectingDevice* device = nullptr;
    PageBoxes boxes;
    bool failed = false;
    fz_var(page);
    fz_var(device);
    fz_var(boxes);
    fz_try(ctx)
    {
        page = load_page(ctx, m_impl->document, static_cast<int>(index));
        boxes = read_boxes(ctx, page->obj);
        collector.mirror = { 1, 0, 0, -1, 0, display_size(boxes).y };
        state_fonts(ctx, m_impl->document, pdf_page_resources(ctx, page), collector.stated);
        device = fz_new_derived_device(ctx, CollectingDevice);
        device->collector = &collector;
        device->super.fill_text = fill_text;
        device->super.stroke_text = stroke_text;
        device->super.ignore_text = ignore_text;
        run_page_text(ctx, m_impl->document, page, &device->super, collector, &cookie);
        fz_close_device(ctx, &device->super);
    }
    fz_always(ctx)
    {
        if (device)
            fz_drop_device(ctx, &device->super);
        fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
        for (auto const& stated : collector.stated)
            fz_drop_font(ctx, stated.font);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    result.boxes = boxes;
    result.capped = collector.capped;
    // A page broken off keeps the glyphs painted before; one cut at the glyph cap is whole as
    // far as the cap goes.
    result.complete = collector.capped || (!failed && !collector.out_of_memory);
    if (!result.complete)
        stdx::debug_log("pdf: page " + std::to_string(index) + " could not be interpreted to its end");
    return result;
}

stdx::ErrorOr<PageImage> ParsedPdf::render(uint64_t index)
{
    fz_context* ctx = m_impl->context->ctx;
    if (index >= m_impl->page_count)
        return stdx::Report("page " + std::to_string(index) + " not found");

    m_impl->page_read();
    // The page, loaded once for its boxes and its drawing, and dropped on every way out.
    struct LoadedPage {
        fz_context* ctx;
        pdf_page* page { nullptr };
        ~LoadedPage() { fz_drop_page(ctx, reinterpret_cast<fz_page*>(page)); }
    } loaded { ctx };
    PageBoxes boxes;
    bool failed = false;
    fz_var(boxes);
    fz_try(ctx)
    {
        loaded.page = load_page(ctx, m_impl->document, static_cast<int>(index));
        boxes = read_boxes(ctx, loaded.page->obj);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    if (failed)
        return stdx::Report("the rendered PDF page could not be converted into an image");

    RenderGeometry geometry = render_geometry(display_size(boxes));
    PageImage image;
    image.width = geometry.width;
    image.height = geometry.height;
    if (image.width == 0 || image.height == 0)
        return image;

    Affine const display = display_transform(boxes, geometry.scale);
    PdfBox const visible = visible_box(boxes);
    fz_cookie cookie {};
    pdf_page* const page = loaded.page;
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    fz_path* clip = nullptr;
    fz_var(pixmap);
    fz_var(device);
    fz_var(clip);
    // The pixels are drawn straight into the image's buffer, white and opaque first.
    try {
        image.pixels.assign(size_t(image.width) * image.height * 4, 255);
    } catch (std::bad_alloc const&) {
        return stdx::Report("the rendered PDF page could not be converted into an image");
    }
    unsigned char* samples = image.pixels.data();
    fz_try(ctx)
    {
        pixmap = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), int(image.width), int(image.height), nullptr, 1, int(image.width) * 4, samples);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        clip = fz_new_path(ctx);
        fz_rectto(ctx, clip, float(visible.x0), float(visible.y0), float(visible.x1), float(visible.y1));
        fz_clip_path(ctx, device, clip, 0, display.to_fz(), fz_infinite_rect);
        fz_try(ctx)
        {
            fz_run_page(ctx, reinterpret_cast<fz_page*>(page), device, run_matrix(ctx, page, display), &cookie);
        }
        fz_catch(ctx)
        {
            // What was drawn before the fault stays.
        }
        fz_pop_clip(ctx, device);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_path(ctx, clip);
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    if (failed)
        return stdx::Report("the rendered PDF page could not be converted into an image");
    // Everything is drawn over opaque white, so the image is opaque; say so exactly.
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        image.pixels[i + 3] = 255;
    return image;
}

bool looks_like_svg(std::string_view bytes)
{
    std::string_view const head = bytes.substr(0, std::min<size_t>(bytes.size(), 1024));
    return head.find("<svg") != std::string_view::npos;
}

namespace {

// Pictures are decoded in a context of the thread's own, apart from every document's store.
mupdf::Context& picture_context()
{
    thread_local mupdf::Context context(thread_memory());
    return context;
}

// A device that spends a record of the picture's budget on every call, looks at the clock and
// at its owner's stop, and hands the call on to the drawing device; past the budget it throws,
// which ends the drawing.
struct BudgetDevice {
    fz_device super;
    fz_device* target;
    stdx::WorkBudget* budget;
};

fz_device* budget_target(fz_context* ctx, fz_device* device)
{
    auto* self = reinterpret_cast<BudgetDevice*>(device);
    if (!self->budget->spend_records() || !self->budget->in_time())
        fz_throw(ctx, FZ_ERROR_GENERIC, "picture past its budget");
    return self->target;
}

void budget_fill_path(fz_context* ctx, fz_device* d, fz_path const* path, int even_odd, fz_matrix ctm, fz_colorspace* cs, float const* color, float alpha, fz_color_params params)
{
    fz_fill_path(ctx, budget_target(ctx, d), path, even_odd, ctm, cs, color, alpha, params);
}
void budget_stroke_path(fz_context* ctx, fz_device* d, fz_path const* path, fz_stroke_state const* stroke, fz_matrix ctm, fz_colorspace* cs, float const* color, float alpha,
    fz_color_params params)
{
    fz_stroke_path(ctx, budget_target(ctx, d), path, stroke, ctm, cs, color, alpha, params);
}
void budget_clip_path(fz_context* ctx, fz_device* d, fz_path const* path, int even_odd, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_path(ctx, budget_target(ctx, d), path, even_odd, ctm, scissor);
}
void budget_clip_stroke_path(fz_context* ctx, fz_device* d, fz_path const* path, fz_stroke_state const* stroke, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_stroke_path(ctx, budget_target(ctx, d), path, stroke, ctm, scissor);
}
void budget_fill_text(fz_context* ctx, fz_device* d, fz_text const* text, fz_matrix ctm, fz_colorspace* cs, float const* color, float alpha, fz_color_params params)
{
    fz_fill_text(ctx, budget_target(ctx, d), text, ctm, cs, color, alpha, params);
}
void budget_stroke_text(fz_context* ctx, fz_device* d, fz_text const* text, fz_stroke_state const* stroke, fz_matrix ctm, fz_colorspace* cs, float const* color, float alpha,
    fz_color_params params)
{
    fz_stroke_text(ctx, budget_target(ctx, d), text, stroke, ctm, cs, color, alpha, params);
}
void budget_clip_text(fz_context* ctx, fz_device* d, fz_text const* text, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_text(ctx, budget_target(ctx, d), text, ctm, scissor);
}
void budget_clip_stroke_text(fz_context* ctx, fz_device* d, fz_text const* text, fz_stroke_state const* stroke, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_stroke_text(ctx, budget_target(ctx, d), text, stroke, ctm, scissor);
}
void budget_ignore_text(fz_context* ctx, fz_device* d, fz_text const* text, fz_matrix ctm)
{
    fz_ignore_text(ctx, budget_target(ctx, d), text, ctm);
}
void budget_fill_shade(fz_context* ctx, fz_device* d, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params)
{
    fz_fill_shade(ctx, budget_target(ctx, d), shade, ctm, alpha, params);
}
void budget_fill_image(fz_context* ctx, fz_device* d, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params)
{
    auto* self = reinterpret_cast<BudgetDevice*>(d);
    if (!self->budget->spend_pixels(uint64_t(std::max(image->w, 0)) * uint64_t(std::max(image->h, 0))))
        fz_throw(ctx, FZ_ERROR_GENERIC, "picture past its budget");
    fz_fill_image(ctx, budget_target(ctx, d), image, ctm, alpha, params);
}
void budget_fill_image_mask(fz_context* ctx, fz_device* d, fz_image* image, fz_matrix ctm, fz_colorspace* cs, float const* color, float alpha, fz_color_params params)
{
    fz_fill_image_mask(ctx, budget_target(ctx, d), image, ctm, cs, color, alpha, params);
}
void budget_clip_image_mask(fz_context* ctx, fz_device* d, fz_image* image, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_image_mask(ctx, budget_target(ctx, d), image, ctm, scissor);
}
void budget_pop_clip(fz_context* ctx, fz_device* d)
{
    fz_pop_clip(ctx, reinterpret_cast<BudgetDevice*>(d)->target);
}
void budget_begin_mask(fz_context* ctx, fz_device* d, fz_rect area, int luminosity, fz_colorspace* cs, float const* colour, fz_color_params params)
{
    fz_begin_mask(ctx, budget_target(ctx, d), area, luminosity, cs, colour, params);
}
void budget_end_mask(fz_context* ctx, fz_device* d)
{
    fz_end_mask(ctx, reinterpret_cast<BudgetDevice*>(d)->target);
}
void budget_begin_group(fz_context* ctx, fz_device* d, fz_rect area, fz_colorspace* cs, int isolated, int knockout, int blendmode, float alpha)
{
    fz_begin_group(ctx, budget_target(ctx, d), area, cs, isolated, knockout, blendmode, alpha);
}
void budget_end_group(fz_context* ctx, fz_device* d)
{
    fz_end_group(ctx, reinterpret_cast<BudgetDevice*>(d)->target);
}
int budget_begin_tile(fz_context* ctx, fz_device* d, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm, int id)
{
    return fz_begin_tile_id(ctx, budget_target(ctx, d), area, view, xstep, ystep, ctm, id);
}
void budget_end_tile(fz_context* ctx, fz_device* d)
{
    fz_end_tile(ctx, reinterpret_cast<BudgetDevice*>(d)->target);
}

// The drawing device wrapped in a budget device.
fz_device* new_budget_device(fz_context* ctx, fz_device* target, stdx::WorkBudget& budget)
{
    auto* device = fz_new_derived_device(ctx, BudgetDevice);
    device->target = target;
    device->budget = &budget;
    device->super.fill_path = budget_fill_path;
    device->super.stroke_path = budget_stroke_path;
    device->super.clip_path = budget_clip_path;
    device->super.clip_stroke_path = budget_clip_stroke_path;
    device->super.fill_text = budget_fill_text;
    device->super.stroke_text = budget_stroke_text;
    device->super.clip_text = budget_clip_text;
    device->super.clip_stroke_text = budget_clip_stroke_text;
    device->super.ignore_text = budget_ignore_text;
    device->super.fill_shade = budget_fill_shade;
    device->super.fill_image = budget_fill_image;
    device->super.fill_image_mask = budget_fill_image_mask;
    device->super.clip_image_mask = budget_clip_image_mask;
    device->super.pop_clip = budget_pop_clip;
    device->super.begin_mask = budget_begin_mask;
    device->super.end_mask = budget_end_mask;
    device->super.begin_group = budget_begin_group;
    device->super.end_group = budget_end_group;
    device->super.begin_tile = budget_begin_tile;
    device->super.end_tile = budget_end_tile;
    return &device->super;
}

}

stdx::ErrorOr<platform::RgbaImage> decode_picture_with_mupdf(std::string_view bytes, uint32_t side, stdx::WorkBudget& budget)
{
    mupdf::Context& context = picture_context();
    fz_context* ctx = context.ctx;
    if (!ctx)
        return stdx::Report("no MuPDF context");
    if (bytes.empty())
        return stdx::Report("no picture bytes");
    if (side == 0)
        return stdx::Report("no room for the picture");
    bool const svg = looks_like_svg(bytes);
    fz_buffer* buffer = nullptr;
    fz_stream* stream = nullptr;
    fz_document* document = nullptr;
    fz_page* page = nullptr;
    fz_image* image = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_pixmap* rgba = nullptr;
    fz_device* draw = nullptr;
    fz_device* device = nullptr;
    fz_var(buffer);
    fz_var(stream);
    fz_var(document);
    fz_var(page);
    fz_var(image);
    fz_var(pixmap);
    fz_var(rgba);
    fz_var(draw);
    fz_var(device);
    // Filled inside the try block by plain copies only.
    int width = 0;
    int height = 0;
    unsigned char* samples = nullptr;
    int components = 0;
    bool too_large = false;
    bool failed = false;
    platform::RgbaImage result;
    fz_try(ctx)
    {
        buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
        if (svg) {
            if (!context.document_handlers) {
                fz_register_document_handlers(ctx);
                context.document_handlers = true;
            }
            stream = fz_open_buffer(ctx, buffer);
            document = fz_open_document_with_stream(ctx, "image/svg+xml", stream);
            page = fz_load_page(ctx, document, 0);
            fz_rect const bounds = fz_bound_page(ctx, page);
            float const w = bounds.x1 - bounds.x0;
            float const h = bounds.y1 - bounds.y0;
            // Drawn with its longest side `side` pixels long.
            float const scale = w > 0 && h > 0 ? float(side) / std::max(w, h) : 0;
            fz_matrix const ctm = fz_scale(scale, scale);
            fz_irect const box = fz_round_rect(fz_transform_rect(bounds, ctm));
            too_large = !(w > 0 && h > 0) || box.x1 <= box.x0 || box.y1 <= box.y0
                || !budget.spend_pixels(uint64_t(int64_t(box.x1) - box.x0) * uint64_t(int64_t(box.y1) - box.y0));
            if (!too_large) {
                pixmap = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, 1);
                fz_clear_pixmap(ctx, pixmap);
                draw = fz_new_draw_device(ctx, fz_identity, pixmap);
                device = new_budget_device(ctx, draw, budget);
                fz_run_page(ctx, page, device, ctm, nullptr);
                fz_close_device(ctx, device);
                fz_close_device(ctx, draw);
            }
        } else {
            image = fz_new_image_from_buffer(ctx, buffer);
            too_large = image->w <= 0 || image->h <= 0 || !budget.spend_pixels(uint64_t(image->w) * uint64_t(image->h));
            if (!too_large) {
                // As near the side as the image's decoder reduces it (halvings), never larger.
                int w = image->w;
                int h = image->h;
                if (std::max(w, h) > int(side)) {
                    double const scale = double(side) / std::max(w, h);
                    w = std::max(1, int(w * scale));
                    h = std::max(1, int(h * scale));
                }
                pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, &w, &h);
            }
        }
        if (pixmap) {
            if (fz_pixmap_colorspace(ctx, pixmap) != fz_device_rgb(ctx) || !fz_pixmap_alpha(ctx, pixmap)) {
                rgba = fz_convert_pixmap(ctx, pixmap, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params, 1);
            } else {
                rgba = fz_keep_pixmap(ctx, pixmap);
            }
            width = fz_pixmap_width(ctx, rgba);
            height = fz_pixmap_height(ctx, rgba);
            samples = fz_pixmap_samples(ctx, rgba);
            components = fz_pixmap_components(ctx, rgba);
            // Converting keeps an alpha only where there was one: opaque pictures come as RGB.
            if ((components != 3 && components != 4) || fz_pixmap_stride(ctx, rgba) != width * components)
                samples = nullptr;
        }
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_device(ctx, draw);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    if (!failed && samples && width > 0 && height > 0) {
        result.width = width;
        result.height = height;
        // MuPDF's alpha is premultiplied; the texture's is not.
        size_t const count = size_t(width) * size_t(height);
        if (components == 4) {
            result.pixels.assign(samples, samples + count * 4);
        } else {
            result.pixels.resize(count * 4);
            for (size_t i = 0; i < count; ++i) {
                std::copy_n(samples + i * 3, 3, result.pixels.data() + i * 4);
                result.pixels[i * 4 + 3] = 255;
            }
        }
        for (size_t i = 0; i < result.pixels.size(); i += 4) {
            unsigned const alpha = result.pixels[i + 3];
            if (alpha != 0 && alpha != 255) {
                for (size_t c = 0; c < 3; ++c)
                    result.pixels[i + c] = static_cast<unsigned char>(std::min(255u, result.pixels[i + c] * 255u / alpha));
            }
        }
    }
    fz_drop_pixmap(ctx, rgba);
    fz_drop_pixmap(ctx, pixmap);
    fz_drop_image(ctx, image);
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, document);
    fz_drop_stream(ctx, stream);
    fz_drop_buffer(ctx, buffer);
    if (too_large)
        return stdx::Report("picture too large");
    if (!budget.ok())
        return stdx::Report(std::string("picture past its budget of ") + std::string(stdx::limit_name(budget.exceeded())));
    if (failed || result.pixels.empty())
        return stdx::Report("MuPDF could not read the picture");
    return result;
}

}
