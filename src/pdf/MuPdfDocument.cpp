// The only file that includes MuPDF. Its exceptions (setjmp based) stay inside the fz_try
// blocks here: no C++ object with a destructor lives in a frame a MuPDF error can jump over.

#include "pdf/ParsedPdf.h"
#include "pdf/PictureDecoder.h"

#include "stdx/DebugLog.h"
#include "stdx/Wipe.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace quarvel::pdf {

// The thread's MuPDF context, which ParsedPdf's records hold.
namespace mupdf {

// The context's allocator counts what it hands out and refuses past the limit, so that a
// hostile file fails with an out-of-memory error instead of exhausting the machine.
struct MemoryCounter {
    uint64_t in_use { 0 };
    uint64_t limit { uint64_t(1) << 30 };
};

// Each block starts with its size; 16 bytes keep the payload aligned for any type.
constexpr size_t header_size = 16;

void* counted_malloc(void* user, size_t size)
{
    auto* counter = static_cast<MemoryCounter*>(user);
    if (size > counter->limit - std::min(counter->limit, counter->in_use) || size > SIZE_MAX - header_size)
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
    if (size > old_size && (size - old_size > counter->limit - std::min(counter->limit, counter->in_use) || size > SIZE_MAX - header_size))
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

// One MuPDF context per thread. Documents hold it, so it outlives every document opened in it
// whichever is dropped first at thread exit.
struct ThreadContext {
    MemoryCounter counter;
    fz_alloc_context alloc {};
    fz_context* ctx { nullptr };
    size_t glyph_limit { 1'000'000 };
    // The document handlers (SVG for pictures) are registered once, when first needed.
    bool document_handlers { false };

    ThreadContext()
    {
        alloc = { &counter, counted_malloc, counted_realloc, counted_free };
        ctx = fz_new_context(&alloc, nullptr, FZ_STORE_DEFAULT);
        if (!ctx)
            return;
        fz_set_warning_callback(ctx, log_warning, nullptr);
        fz_set_error_callback(ctx, log_error, nullptr);
    }
    ~ThreadContext()
    {
        if (ctx)
            fz_drop_context(ctx);
    }
    ThreadContext(ThreadContext const&) = delete;
    ThreadContext& operator=(ThreadContext const&) = delete;
};

}

namespace {

std::shared_ptr<mupdf::ThreadContext> const& thread_context()
{
    thread_local std::shared_ptr<mupdf::ThreadContext> context = std::make_shared<mupdf::ThreadContext>();
    return context;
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

// The collecting device's state, reached from the derived fz_device.
struct Collector {
    fz_context* ctx { nullptr };
    std::vector<PageGlyph>* glyphs { nullptr };
    std::unordered_map<mupdf::GlyphKey, mupdf::OutlinePoints, mupdf::GlyphKeyHash>* outlines { nullptr };
    std::vector<fz_font*>* kept_fonts { nullptr };
    fz_cookie* cookie { nullptr };
    // Page space: user space mirrored about the page's displayed height.
    Affine mirror;
    size_t glyph_limit { 0 };
    bool over_limit { false };
    bool out_of_memory { false };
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
    collector.kept_fonts->push_back(fz_keep_font(ctx, font));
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

// The advance the font gives for a glyph, in em units; false when it cannot say.
bool glyph_advance(fz_context* ctx, fz_font* font, int gid, int wmode, float& advance)
{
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

void collect(fz_context* ctx, fz_device* device, fz_text const* text, fz_matrix ctm)
{
    Collector& collector = *reinterpret_cast<CollectingDevice*>(device)->collector;
    if (collector.over_limit || collector.out_of_memory)
        return;
    Affine const to_page = Affine::from(ctm).then(collector.mirror);
    try {
        for (fz_text_span const* span = text->head; span; span = span->next) {
            fz_font* font = span->font;
            bool const type3 = font->t3procs != nullptr;
            for (int i = 0; i < span->len; ++i) {
                fz_text_item const& item = span->items[i];
                // The second and later characters of one glyph come as items without a glyph.
                if (item.gid < 0)
                    continue;
                uint32_t character = glyph_character(item.ucs);
                if (character == 0x0A || character == 0x0D)
                    continue;
                if (collector.glyphs->size() >= collector.glyph_limit) {
                    collector.over_limit = true;
                    collector.cookie->abort = 1;
                    return;
                }
                fz_matrix trm = span->trm;
                trm.e = item.x;
                trm.f = item.y;
                Affine const em_space = Affine::from(trm).then(to_page);
                PageGlyph glyph;
                glyph.character = character;
                if (type3) {
                    glyph.rect = advance_box(Affine::from(font->t3matrix).then(em_space), 100);
                } else if (is_white_space(character)) {
                    float advance = 0;
                    if (!glyph_advance(ctx, font, item.gid, span->wmode, advance))
                        glyph.rect = outline_box(*outline_points(collector, font, item.gid), em_space);
                    else
                        glyph.rect = advance_box(Affine { 0.001, 0, 0, 0.001, 0, 0 }.then(em_space), advance * 1000.0);
                } else {
                    glyph.rect = outline_box(*outline_points(collector, font, item.gid), em_space);
                }
                collector.glyphs->push_back(glyph);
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

PdfBox read_box(fz_context* ctx, pdf_obj* page, pdf_obj* name, bool& present)
{
    pdf_obj* array = pdf_dict_get_inheritable(ctx, page, name);
    present = pdf_is_array(ctx, array) && pdf_array_len(ctx, array) >= 4;
    if (!present)
        return {};
    fz_rect rect = pdf_to_rect(ctx, array);
    return { rect.x0, rect.y0, rect.x1, rect.y1 };
}

PageBoxes read_boxes(fz_context* ctx, pdf_page* page)
{
    PageBoxes boxes;
    bool present = false;
    boxes.media_box = read_box(ctx, page->obj, PDF_NAME(MediaBox), present);
    // As the library itself does, a page without a media box is US Letter.
    if (!present)
        boxes.media_box = { 0, 0, 612, 792 };
    boxes.crop_box = read_box(ctx, page->obj, PDF_NAME(CropBox), present);
    if (!present)
        boxes.crop_box = boxes.media_box;
    boxes.rotation = normalised_rotation(pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Rotate))));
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

}

struct ParsedPdf::Impl {
    std::shared_ptr<mupdf::ThreadContext> context;
    std::string bytes;
    pdf_document* document { nullptr };
    uint64_t page_count { 0 };
    std::unordered_map<mupdf::GlyphKey, mupdf::OutlinePoints, mupdf::GlyphKeyHash> outlines;
    std::vector<fz_font*> kept_fonts;

    ~Impl()
    {
        fz_context* ctx = context->ctx;
        for (fz_font* font : kept_fonts)
            fz_drop_font(ctx, font);
        if (document)
            pdf_drop_document(ctx, document);
    }
};

PdfLimits thread_limits()
{
    auto const& context = thread_context();
    return { context->counter.limit, context->glyph_limit };
}

void set_thread_limits(PdfLimits limits)
{
    auto const& context = thread_context();
    context->counter.limit = limits.memory_bytes;
    context->glyph_limit = limits.glyphs_per_page;
}

uint64_t thread_memory_in_use()
{
    return thread_context()->counter.in_use;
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
    impl->context = thread_context();
    impl->bytes = std::move(bytes);
    fz_context* ctx = impl->context->ctx;
    if (!ctx)
        return ParseFailure { ParseFailure::Kind::Invalid, std::move(impl->bytes) };
    std::string password_text(password);

    fz_stream* stream = nullptr;
    pdf_document* document = nullptr;
    int locked = 0;
    int pages = 0;
    bool failed = false;
    fz_var(stream);
    fz_var(document);
    fz_var(locked);
    fz_var(pages);
    fz_var(failed);
    fz_try(ctx)
    {
        stream = fz_open_memory(ctx, reinterpret_cast<unsigned char const*>(impl->bytes.data()), impl->bytes.size());
        document = pdf_open_document_with_stream(ctx, stream);
        if (pdf_needs_password(ctx, document) && !pdf_authenticate_password(ctx, document, password_text.c_str()))
            locked = 1;
        else
            pages = pdf_count_pages(ctx, document);
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    stdx::wipe(password_text);
    if (failed || locked) {
        if (document)
            pdf_drop_document(ctx, document);
        return ParseFailure { locked ? ParseFailure::Kind::NeedsPassword : ParseFailure::Kind::Invalid, std::move(impl->bytes) };
    }
    impl->document = document;
    impl->page_count = pages > 0 ? static_cast<uint64_t>(pages) : 0;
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
    pdf_page* page = nullptr;
    fz_var(page);
    fz_var(boxes);
    fz_try(ctx)
    {
        page = pdf_load_page(ctx, m_impl->document, static_cast<int>(index));
        boxes = read_boxes(ctx, page);
    }
    fz_always(ctx)
    {
        fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    }
    fz_catch(ctx)
    {
        boxes = {};
    }
    return boxes;
}

PageText ParsedPdf::collect_text(uint64_t index)
{
    fz_context* ctx = m_impl->context->ctx;
    PageText result;
    if (index >= m_impl->page_count) {
        result.complete = false;
        return result;
    }
    fz_cookie cookie {};
    Collector collector;
    collector.ctx = ctx;
    collector.glyphs = &result.glyphs;
    collector.outlines = &m_impl->outlines;
    collector.kept_fonts = &m_impl->kept_fonts;
    collector.cookie = &cookie;
    collector.glyph_limit = m_impl->context->glyph_limit;

    pdf_page* page = nullptr;
    CollectingDevice* device = nullptr;
    PageBoxes boxes;
    bool failed = false;
    fz_var(page);
    fz_var(device);
    fz_var(boxes);
    fz_try(ctx)
    {
        page = pdf_load_page(ctx, m_impl->document, static_cast<int>(index));
        boxes = read_boxes(ctx, page);
        collector.mirror = { 1, 0, 0, -1, 0, display_size(boxes).y };
        device = fz_new_derived_device(ctx, CollectingDevice);
        device->collector = &collector;
        device->super.fill_text = fill_text;
        device->super.stroke_text = stroke_text;
        device->super.ignore_text = ignore_text;
        fz_run_page(ctx, reinterpret_cast<fz_page*>(page), &device->super, run_matrix(ctx, page, {}), &cookie);
        fz_close_device(ctx, &device->super);
    }
    fz_always(ctx)
    {
        if (device)
            fz_drop_device(ctx, &device->super);
        fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    result.boxes = boxes;
    if (failed || collector.over_limit || collector.out_of_memory) {
        if (collector.over_limit)
            stdx::debug_log("pdf: page " + std::to_string(index) + " paints too many glyphs; its text is left out");
        else
            stdx::debug_log("pdf: page " + std::to_string(index) + " could not be interpreted; its text is left out");
        result.glyphs.clear();
        result.glyphs.shrink_to_fit();
        result.complete = false;
    }
    return result;
}

stdx::ErrorOr<PageImage> ParsedPdf::render(uint64_t index)
{
    fz_context* ctx = m_impl->context->ctx;
    if (index >= m_impl->page_count)
        return stdx::Report("page " + std::to_string(index) + " not found");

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
        loaded.page = pdf_load_page(ctx, m_impl->document, static_cast<int>(index));
        boxes = read_boxes(ctx, loaded.page);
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

namespace {

// Whether the bytes look like an SVG document rather than an image.
bool looks_like_svg(std::string_view bytes)
{
    std::string_view const head = bytes.substr(0, std::min<size_t>(bytes.size(), 1024));
    return head.find("<svg") != std::string_view::npos;
}

}

stdx::ErrorOr<platform::RgbaImage> decode_picture_with_mupdf(std::string_view bytes, uint64_t max_pixels, uint32_t max_side)
{
    auto const& context = thread_context();
    fz_context* ctx = context->ctx;
    if (!ctx)
        return stdx::Report("no MuPDF context");
    if (bytes.empty())
        return stdx::Report("no picture bytes");
    bool const svg = looks_like_svg(bytes);
    fz_buffer* buffer = nullptr;
    fz_stream* stream = nullptr;
    fz_document* document = nullptr;
    fz_page* page = nullptr;
    fz_image* image = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_pixmap* rgba = nullptr;
    fz_var(buffer);
    fz_var(stream);
    fz_var(document);
    fz_var(page);
    fz_var(image);
    fz_var(pixmap);
    fz_var(rgba);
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
            if (!context->document_handlers) {
                fz_register_document_handlers(ctx);
                context->document_handlers = true;
            }
            stream = fz_open_buffer(ctx, buffer);
            document = fz_open_document_with_stream(ctx, "image/svg+xml", stream);
            page = fz_load_page(ctx, document, 0);
            fz_rect const bounds = fz_bound_page(ctx, page);
            float const w = bounds.x1 - bounds.x0;
            float const h = bounds.y1 - bounds.y0;
            float scale = 1;
            if (w > 0 && h > 0 && std::max(w, h) > float(max_side))
                scale = float(max_side) / std::max(w, h);
            too_large = !(w > 0 && h > 0) || double(w * scale) * double(h * scale) > double(max_pixels);
            if (!too_large)
                pixmap = fz_new_pixmap_from_page(ctx, page, fz_scale(scale, scale), fz_device_rgb(ctx), 1);
        } else {
            image = fz_new_image_from_buffer(ctx, buffer);
            too_large = image->w <= 0 || image->h <= 0 || uint64_t(image->w) * uint64_t(image->h) > max_pixels;
            if (!too_large)
                pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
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
    if (failed || result.pixels.empty())
        return stdx::Report("MuPDF could not read the picture");
    return result;
}

}
