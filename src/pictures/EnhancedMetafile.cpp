// Enhanced metafiles (EMF) read record by record into an SVG document, which MuPDF draws:
// lines, shapes, polygons, paths, text and bitmaps with the pens, brushes and fonts their
// records select, through the window, viewport and world transforms. EMF+ comments, clipping
// and raster operations other than copies are passed over. Every record is read through the
// bounded reader; records, points, saved states and bitmap pixels are spent from the picture's
// budget, and a metafile past it is not drawn.
#include "pictures/Decode.h"
#include "pictures/Metafiles.h"

#include "pdf/PictureDecoder.h"
#include "stdx/Base64.h"
#include "stdx/ByteReader.h"
#include "stdx/Utf8.h"
#include "xml/Escape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>


namespace quarvel::pictures {

namespace {

using stdx::ByteReader;

// A float of a record; 0 for what is not a finite number.
float finite(float value)
{
    // An infinity or NaN in one matrix entry would otherwise spread through Transform::apply()
    // into the coordinates that follow.
    return std::isfinite(value) ? value : 0.0f;
}

struct Point {
    double x { 0 };
    double y { 0 };
};

// a b 0 / c d 0 / e f 1, as the world transform is given (eM11 eM12 eM21 eM22 eDx eDy).
struct Transform {
    double a { 1 }, b { 0 }, c { 0 }, d { 1 }, e { 0 }, f { 0 };
    // Points are row vectors: a and c make x, b and d make y, and e and f shift the result. With a
    // = 2, d = 3 and e = 10, the point (4, 5) lands on (18, 15).
    Point apply(Point p) const { return { p.x * a + p.y * c + e, p.x * b + p.y * d + f }; }
    // One transform that applies this one first and `o` after it. The order matters: doubling and
    // then moving by 10 takes x = 3 to 16, moving first and then doubling takes it to 26.
    Transform then(Transform const& o) const
    {
        return { a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f };
    }
};

// The width is in logical units and is converted when a shape is written, so it follows the
// transform in force then. Zero stands for the thinnest line, which shape() raises to one device
// unit.
struct Pen {
    bool visible { true };
    double width { 0 };
    uint32_t color { 0 };
};

struct Brush {
    bool visible { true };
    uint32_t color { 0xffffff };
};

struct Font {
    double height { 12 };
    int weight { 400 };
    bool italic { false };
    std::string face { "Arial" };
};

// An entry of the object table. `kind` says which of the three members counts; the others keep
// their defaults and select() does not read them.
struct Object {
    enum class Kind : uint8_t { Pen, Brush, Font } kind { Kind::Pen };
    Pen pen;
    Brush brush;
    Font font;
};

// What SAVEDC keeps and RESTOREDC brings back. Pen, brush and font are held by value, so they stay
// as they were when the object they came from is deleted or replaced. The object table and the
// path being recorded are outside it and are not restored. The defaults hold until a record
// changes them; map mode 1 scales by one.
struct State {
    uint32_t map_mode { 1 };
    Point window_org, window_ext { 1, 1 }, viewport_org, viewport_ext { 1, 1 };
    Transform world;
    Pen pen;
    Brush brush;
    Font font;
    uint32_t text_color { 0 };
    uint32_t text_align { 0 };
    bool even_odd { true };
    Point position;
};

// The record's colour has red in its lowest byte, so the bytes come out in reverse: 0x00804020
// becomes #204080. Seven characters and the terminator fill the buffer exactly.
std::string colour(uint32_t colorref)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colorref & 0xff, (colorref >> 8) & 0xff, (colorref >> 16) & 0xff);
    return text;
}

std::string number(double value)
{
    char text[32];
    // Three decimals, as in 2.500. A value that is not finite is written as 0.000, since SVG has
    // no number for it.
    std::snprintf(text, sizeof text, "%.3f", std::isfinite(value) ? value : 0.0);
    return text;
}

// A device-independent bitmap as an RGBA image of at most `max_width` by `max_height` pixels
// (each the average of the bitmap's pixels it covers): 1, 4, 8, 16, 24 and 32 bits a pixel,
// not compressed (16 and 32 also with bit fields), bottom-up or top-down.
std::optional<platform::RgbaImage> dib_image(std::string_view info, std::string_view bits, stdx::WorkBudget& budget, int max_width, int max_height)
{
    ByteReader header(info);
    if (!header.has(0, 40))
        return std::nullopt;
    uint32_t const header_size = header.u32le_at(0);
    int32_t const width = header.i32le_at(4);
    int32_t const signed_height = header.i32le_at(8);
    uint16_t const bit_count = static_cast<uint16_t>(header.u32le_at(14) & 0xffff);
    uint32_t const compression = header.u32le_at(16);
    uint32_t const used = header.u32le_at(32);
    if (width <= 0 || signed_height == 0 || signed_height == INT32_MIN || header_size < 40 || header_size > info.size())
        return std::nullopt;
    // The sign only tells the order of the rows and is used again below to find the source row;
    // from here on the height is positive.
    int64_t const height = std::abs(int64_t(signed_height));
    // Spent before anything is allocated, so a header that claims a huge bitmap runs into the
    // budget rather than into memory. A bitmap refused for its format further down has been paid
    // for as well.
    if (!budget.spend_pixels(uint64_t(width) * uint64_t(height)))
        return std::nullopt;
    bool const fields = compression == 3;
    if (compression != 0 && !fields)
        return std::nullopt;
    if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32)
        return std::nullopt;
    std::vector<std::array<uint8_t, 3>> palette;
    size_t colours_at = header_size;
    // Without masks of its own a 16-bit pixel holds five bits each of red, green and blue, and a
    // 32-bit one holds eight bits each with the top byte unused.
    uint32_t masks[3] = { 0x7c00, 0x03e0, 0x001f };
    if (bit_count == 32 && !fields) {
        masks[0] = 0xff0000;
        masks[1] = 0x00ff00;
        masks[2] = 0x0000ff;
    }
    if (fields) {
        if (!header.has(header_size, 12) && header_size < 52)
            return std::nullopt;
        // A header of 52 bytes or more holds the masks itself, from offset 40. After a shorter one
        // they follow as 12 extra bytes, so the colour table begins that much later.
        size_t const at = header_size >= 52 ? 40 : header_size;
        for (int i = 0; i < 3; ++i)
            masks[i] = header.u32le_at(at + size_t(i) * 4);
        if (header_size < 52)
            colours_at += 12;
    }
    if (bit_count <= 8) {
        // Zero used colours means the full table, for example 16 entries at 4 bits. A larger count
        // than 256 is cut, since no index here goes beyond 255.
        size_t const count = used ? std::min<uint32_t>(used, 256) : (size_t(1) << bit_count);
        for (size_t i = 0; i < count; ++i) {
            size_t const at = colours_at + i * 4;
            // A table cut short keeps the entries it has; pixels with an index past its end come
            // out black below.
            if (!header.has(at, 4))
                break;
            uint32_t const quad = header.u32le_at(at);
            // An entry is stored as blue, green, red and an unused byte; the palette holds red
            // first.
            palette.push_back({ uint8_t(quad >> 16), uint8_t(quad >> 8), uint8_t(quad) });
        }
        if (palette.empty())
            return std::nullopt;
    }
    // Rows are padded to whole groups of 32 bits: 10 pixels of 24 bits are 240 bits, and (240 +
    // 31) / 32 * 4 gives 32 bytes, not 30. The check after it makes sure every row is there, so
    // the loops below need no further bounds checks on the bits.
    uint64_t const stride = ((uint64_t(width) * bit_count + 31) / 32) * 4;
    if (stride * uint64_t(height) > bits.size())
        return std::nullopt;
    // Moves the channel down to bit 0 and stretches it to 0..255 with rounding. With the mask
    // 0x7c00 a field of 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255. A zero mask has to
    // leave first, or the shift loop would not end.
    auto channel = [](uint32_t value, uint32_t mask) -> uint8_t {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (!(mask & 1)) {
            mask >>= 1;
            value >>= 1;
            ++shift;
        }
        uint32_t const v = value & mask;
        return static_cast<uint8_t>(mask == 0 ? 0 : (v * 255 + mask / 2) / mask);
    };
    // Each pixel's colour is added into the shown pixel its place falls in; a shown row is
    // written once every source row in it was read.
    int const shown_width = std::clamp(max_width, 1, width);
    int const shown_height = int(std::clamp<int64_t>(max_height, 1, height));
    platform::RgbaImage image;
    image.width = shown_width;
    image.height = shown_height;
    image.pixels.resize(size_t(shown_width) * size_t(shown_height) * 4);
    // Four values for each shown pixel of a single row: the sums of red, green and blue, and how
    // many source pixels went in. Only one row of sums is held, whatever the height.
    std::vector<uint32_t> sums(size_t(shown_width) * 4, 0);
    auto const* data = reinterpret_cast<uint8_t const*>(bits.data());
    auto flush = [&](int shown_row) {
        for (int x = 0; x < shown_width; ++x) {
            uint32_t const* sum = sums.data() + size_t(x) * 4;
            uint8_t* out = image.pixels.data() + (size_t(shown_row) * size_t(shown_width) + size_t(x)) * 4;
            // Half the count is added so that the average rounds: a sum of 301 over 2 pixels gives
            // 151. The fourth byte of a 32-bit pixel is not used as alpha, so the result is
            // opaque.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : 0);
            out[3] = 255;
        }
        std::fill(sums.begin(), sums.end(), 0);
    };
    int current = 0;
    for (int64_t row = 0; row < height; ++row) {
        // Ten rows shown as three fall into rows 0 to 3, 4 to 6 and 7 to 9. The shown row never
        // goes back and never skips one, which is why a change of it is enough to know that the
        // row before is finished.
        int const shown_row = int(row * shown_height / height);
        if (shown_row != current) {
            flush(current);
            current = shown_row;
        }
        // A positive height stores the bottom row first, so the top row of the picture is the last
        // one in the data.
        int64_t const source_row = signed_height > 0 ? height - 1 - row : row;
        uint8_t const* line = data + source_row * stride;
        for (int32_t x = 0; x < width; ++x) {
            std::array<uint8_t, 3> rgb {};
            switch (bit_count) {
            case 1:
            case 4:
            case 8: {
                size_t const bit = size_t(x) * bit_count;
                uint8_t const byte = line[bit / 8];
                // The leftmost pixel is in the highest bits. At 4 bits, x = 0 shifts by 4 and
                // takes the upper half of the byte, and x = 1 shifts by 0 and takes the lower
                // half; at 8 bits the shift is 0.
                uint32_t const index = (byte >> (8 - bit_count - bit % 8)) & ((1u << bit_count) - 1);
                rgb = index < palette.size() ? palette[index] : std::array<uint8_t, 3> {};
                break;
            }
            case 16: {
                uint32_t const value = uint32_t(line[x * 2]) | uint32_t(line[x * 2 + 1]) << 8;
                rgb = { channel(value, masks[0]), channel(value, masks[1]), channel(value, masks[2]) };
                break;
            }
            case 24:
                rgb = { line[x * 3 + 2], line[x * 3 + 1], line[x * 3] };
                break;
            case 32: {
                uint32_t value;
                // Copied out rather than read through a pointer, since the bits may begin at an
                // offset that is not aligned for a 32-bit value.
                std::memcpy(&value, line + size_t(x) * 4, 4);
                rgb = { channel(value, masks[0]), channel(value, masks[1]), channel(value, masks[2]) };
                break;
            }
            }
            // Multiplied in 64 bits, since the product of two widths can pass the range of an int.
            uint32_t* sum = sums.data() + size_t(int64_t(x) * shown_width / width) * 4;
            sum[0] += rgb[0];
            sum[1] += rgb[1];
            sum[2] += rgb[2];
            sum[3] += 1;
        }
    }
    // The loop writes a row only when the next one begins, so the last is still in the sums here.
    flush(current);
    return image;
}

// The records played into an SVG document in device units of the metafile's reference device,
// which is drawn at `pixels_per_unit` pixels a device unit.
class EmfPlayer {
public:
    EmfPlayer(stdx::WorkBudget& budget, double device_per_mm_x, double device_per_mm_y, double pixels_per_unit)
        : m_budget(budget)
        , m_device_per_mm_x(device_per_mm_x)
        , m_device_per_mm_y(device_per_mm_y)
        , m_pixels_per_unit(pixels_per_unit)
    {
    }

    // The SVG elements of the records played so far.
    std::string const& body() const { return m_body; }

    // Draws one record and then pays for the outline it added. The length is counted when points
    // are written, so a path is paid for by the records that build it and not again when it is
    // filled or stroked.
    void play(uint32_t type, ByteReader r)
    {
        draw(type, r);
        // The rasteriser's work grows with the length of what it outlines, in its pixels.
        double const pixels = std::ceil(m_outline * m_pixels_per_unit);
        // Cleared for the next record. A length too large for the conversion to a 64-bit integer,
        // or not finite, is spent as the largest amount instead.
        m_outline = 0;
        (void)m_budget.spend_outline(std::isfinite(pixels) && pixels < 1e18 ? uint64_t(pixels) : stdx::WorkBudget::unlimited);
    }

private:
    // Offsets count from the record's start, where type and size take 8 bytes, so the first field
    // is at 8. Records change the state, the object table or the open path, or add elements to the
    // body; a type without a case changes nothing.
    void draw(uint32_t type, ByteReader& r)
    {
        switch (type) {
        case 9: // SETWINDOWEXTEX
            m_state.window_ext = { double(r.i32le_at(8)), double(r.i32le_at(12)) };
            break;
        case 10: // SETWINDOWORGEX
            m_state.window_org = { double(r.i32le_at(8)), double(r.i32le_at(12)) };
            break;
        case 11: // SETVIEWPORTEXTEX
            m_state.viewport_ext = { double(r.i32le_at(8)), double(r.i32le_at(12)) };
            break;
        case 12: // SETVIEWPORTORGEX
            m_state.viewport_org = { double(r.i32le_at(8)), double(r.i32le_at(12)) };
            break;
        case 17: // SETMAPMODE
            m_state.map_mode = r.u32le_at(8);
            break;
        case 19: // SETPOLYFILLMODE
            m_state.even_odd = r.u32le_at(8) != 2;
            break;
        case 22: // SETTEXTALIGN
            m_state.text_align = r.u32le_at(8);
            break;
        case 24: // SETTEXTCOLOR
            m_state.text_color = r.u32le_at(8);
            break;
        case 27: // MOVETOEX
            // Inside a path the move is written at once, in device units, so a later change of
            // transform does not shift it. The position is kept in logical units for the records
            // that draw on from it.
            if (m_path_open)
                command(m_path, 'M', { device({ double(r.i32le_at(8)), double(r.i32le_at(12)) }) });
            m_state.position = { double(r.i32le_at(8)), double(r.i32le_at(12)) };
            break;
        case 54: { // LINETO
            Point const to { double(r.i32le_at(8)), double(r.i32le_at(12)) };
            // An open path already ends where the line begins, so only the end is added. Outside a
            // path the line is an element of its own and needs a move to the current position
            // first.
            if (m_path_open) {
                command(m_path, 'L', { device(to) });
            } else {
                std::string line;
                command(line, 'M', { device(m_state.position) });
                command(line, 'L', { device(to) });
                shape(line, false, true);
            }
            m_state.position = to;
            break;
        }
        case 42: // ELLIPSE
        case 43: // RECTANGLE
        case 44: // ROUNDRECT
            box(type, r);
            break;
        case 2: // POLYBEZIER
        case 3: // POLYGON
        case 4: // POLYLINE
        case 5: // POLYBEZIERTO
        case 6: // POLYLINETO
            poly(type, r, false);
            break;
        case 85: // POLYBEZIER16
        case 86: // POLYGON16
        case 87: // POLYLINE16
        case 88: // POLYBEZIERTO16
        case 89: // POLYLINETO16
            // The 16-bit types lie 83 above their 32-bit twins: 86 becomes 3, a polygon. Only the
            // size of the coordinates differs.
            poly(type - 83, r, true);
            break;
        case 7: // POLYPOLYLINE
        case 8: // POLYPOLYGON
            poly_poly(type == 8, r, false);
            break;
        case 90: // POLYPOLYLINE16
        case 91: // POLYPOLYGON16
            poly_poly(type == 91, r, true);
            break;
        case 33: // SAVEDC
            // The state is kept only while the budget allows one more level.
            if (m_budget.within_depth(m_saved.size() + 1))
                m_saved.push_back(m_state);
            break;
        case 34: { // RESTOREDC
            // A negative count goes back that many saved states; any other restores none.
            int64_t const relative = r.i32le_at(8);
            // A count of -2 drops the latest saved state and ends with the one before it. A count
            // beyond the saved states stops at the oldest.
            for (int64_t back = relative; back < 0 && !m_saved.empty(); ++back) {
                m_state = m_saved.back();
                m_saved.pop_back();
            }
            break;
        }
        case 35: // SETWORLDTRANSFORM
            m_state.world = transform_at(r, 8);
            break;
        case 36: { // MODIFYWORLDTRANSFORM
            Transform const given = transform_at(r, 8);
            // The mode follows the six floats. Mode 1 resets to identity, 2 applies the given
            // transform before the present one, 3 applies it after, and 4 replaces the present
            // one.
            switch (r.u32le_at(32)) {
            case 1:
                m_state.world = {};
                break;
            case 2:
                m_state.world = given.then(m_state.world);
                break;
            case 3:
                m_state.world = m_state.world.then(given);
                break;
            case 4:
                m_state.world = given;
                break;
            }
            break;
        }
        case 37: // SELECTOBJECT
            select(r.u32le_at(8));
            break;
        case 38: { // CREATEPEN
            Object object;
            object.kind = Object::Kind::Pen;
            // The low four bits are the line style, and 5 is the pen that draws nothing. Dashed
            // styles are drawn as solid lines.
            object.pen.visible = (r.u32le_at(12) & 0x0f) != 5;
            object.pen.width = r.i32le_at(16);
            object.pen.color = r.u32le_at(24);
            m_objects[r.u32le_at(8)] = object;
            break;
        }
        case 95: { // EXTCREATEPEN: its LogPenEx after the bitmap's offsets and sizes
            Object object;
            object.kind = Object::Kind::Pen;
            uint32_t const style = r.u32le_at(28);
            // Either the null line style or a hollow brush makes the pen invisible.
            object.pen.visible = (style & 0x0f) != 5 && r.u32le_at(36) != 1;
            // A cosmetic pen is one pixel wide whatever its width says.
            object.pen.width = (style & 0x10000) ? r.u32le_at(32) : 0;
            object.pen.color = r.u32le_at(40);
            m_objects[r.u32le_at(8)] = object;
            break;
        }
        case 39: { // CREATEBRUSHINDIRECT
            Object object;
            object.kind = Object::Kind::Brush;
            // Style 1 is the hollow brush. Any other style, hatches and patterns included, is
            // painted as a solid area in the record's colour.
            object.brush.visible = r.u32le_at(12) != 1;
            object.brush.color = r.u32le_at(16);
            m_objects[r.u32le_at(8)] = object;
            break;
        }
        case 82: { // EXTCREATEFONTINDIRECTW
            Object object;
            object.kind = Object::Kind::Font;
            // The sign only tells whether the height means the character or its cell; the
            // magnitude is taken as the font size in both cases.
            object.font.height = std::abs(double(r.i32le_at(12)));
            object.font.weight = r.i32le_at(28);
            object.font.italic = r.has(32, 1) && r.bytes_at(32, 1)[0] != 0;
            object.font.face = utf16_text(r.bytes_at(40, 64));
            if (object.font.face.empty())
                object.font.face = "Arial";
            m_objects[r.u32le_at(8)] = object;
            break;
        }
        case 40: // DELETEOBJECT
            // A pen, brush or font that is selected goes on being used, since select() copied it
            // into the state.
            m_objects.erase(r.u32le_at(8));
            break;
        case 59: // BEGINPATH
            // From here until ENDPATH or ABORTPATH, lines, shapes and polygons go to m_path
            // instead of the body. What an unfinished or undrawn path left there is dropped.
            m_path_open = true;
            m_path.clear();
            break;
        case 60: // ENDPATH
            // The path is closed to further points but kept, for the fill or stroke record that
            // comes after.
            m_path_open = false;
            break;
        case 61: // CLOSEFIGURE
            if (m_path_open)
                m_path += "Z";
            break;
        case 62: // FILLPATH
            // Painted with the brush and fill rule in force now, while its points were fixed when
            // they were recorded. Clearing it afterwards keeps a second record from painting it
            // again.
            shape(m_path, true, false);
            m_path.clear();
            break;
        case 63: // STROKEANDFILLPATH
            shape(m_path, true, true);
            m_path.clear();
            break;
        case 64: // STROKEPATH
            shape(m_path, false, true);
            m_path.clear();
            break;
        case 68: // ABORTPATH
            m_path_open = false;
            m_path.clear();
            break;
        case 84: // EXTTEXTOUTW
            text(r, true);
            break;
        case 83: // EXTTEXTOUTA
            text(r, false);
            break;
        case 81: // STRETCHDIBITS
            // The destination's place is at 24 and 28 but its size only at 72 and 76; the bitmap's
            // offsets start at 48 and the raster operation is at 68.
            bitmap(r, r.i32le_at(24), r.i32le_at(28), r.i32le_at(72), r.i32le_at(76), 48, r.u32le_at(68));
            break;
        case 76: // BITBLT
        case 77: // STRETCHBLT: a BITBLT with the source's size after it
            blit(r);
            break;
        default:
            break;
        }
    }

    // Logical units to device units: the world transform, then the window and the viewport.
    Point device(Point logical) const
    {
        Point const page = m_state.world.apply(logical);
        double sx = 1;
        double sy = 1;
        switch (m_state.map_mode) {
        case 2: // LOMETRIC, 0.1 mm with y up
            // Metric modes count y upwards while device units count it downwards, hence the minus.
            // At 4 device units a millimetre, the logical point (100, 50) goes to (40, -20) before
            // the viewport's origin is added.
            sx = m_device_per_mm_x / 10;
            sy = -m_device_per_mm_y / 10;
            break;
        case 3: // HIMETRIC
            sx = m_device_per_mm_x / 100;
            sy = -m_device_per_mm_y / 100;
            break;
        case 4: // LOENGLISH, 0.01 inch
            sx = m_device_per_mm_x * 0.254;
            sy = -m_device_per_mm_y * 0.254;
            break;
        case 5: // HIENGLISH
            sx = m_device_per_mm_x * 0.0254;
            sy = -m_device_per_mm_y * 0.0254;
            break;
        case 6: // TWIPS
            sx = m_device_per_mm_x * 25.4 / 1440;
            sy = -m_device_per_mm_y * 25.4 / 1440;
            break;
        case 7: // ISOTROPIC
        case 8: // ANISOTROPIC
            // A window extent of zero cannot be divided by, so that axis keeps a scale of 1.
            sx = m_state.window_ext.x != 0 ? m_state.viewport_ext.x / m_state.window_ext.x : 1;
            sy = m_state.window_ext.y != 0 ? m_state.viewport_ext.y / m_state.window_ext.y : 1;
            if (m_state.map_mode == 7) {
                // Both axes take the smaller scale so that shapes keep their proportions, and each
                // keeps its sign so that a flipped axis stays flipped. A window of 100 by 100 on a
                // viewport of 200 by 100 has the scales 2 and 1, and both become 1.
                double const s = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(s, sx);
                sy = std::copysign(s, sy);
            }
            break;
        default:
            break;
        }
        // The origins apply in every map mode, also in mode 1 where the scale is 1.
        return { m_state.viewport_org.x + (page.x - m_state.window_org.x) * sx, m_state.viewport_org.y + (page.y - m_state.window_org.y) * sy };
    }

    // A length along x in device units, for pen widths and font sizes.
    double device_length(double length) const
    {
        // Subtracting the mapped origin removes every shift, and hypot() keeps the length right
        // under rotation. Of the two axes the larger wins: a width of 3 under the scales 2 and 0.5
        // gives 6.
        Point const a = device({ 0, 0 });
        Point const b = device({ length, 0 });
        Point const c = device({ 0, length });
        return std::max(std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - a.x, c.y - a.y));
    }

    static std::string point(Point p)
    {
        std::string text = number(p.x);
        text += ' ';
        text += number(p.y);
        return text;
    }
    // A path command and its points, appended; the length it draws (its control polygon's,
    // for a curve) counted against the outline budget.
    void command(std::string& path, char name, std::initializer_list<Point> points)
    {
        path += name;
        bool first = true;
        for (auto const& p : points) {
            if (!first)
                path += ' ';
            path += point(p);
            first = false;
            // The larger of the two distances stands for the length: from (0, 0) to (30, 40) it
            // adds 40. A move draws nothing and adds nothing, but it still sets where the next
            // distance starts.
            if (name != 'M')
                m_outline += std::max(std::abs(p.x - m_pen.x), std::abs(p.y - m_pen.y));
            m_pen = p;
        }
    }

    Transform transform_at(ByteReader& r, size_t at) const
    {
        return { finite(r.f32le_at(at)), finite(r.f32le_at(at + 4)), finite(r.f32le_at(at + 8)), finite(r.f32le_at(at + 12)), finite(r.f32le_at(at + 16)), finite(r.f32le_at(at + 20)) };
    }

    // Little-endian UTF-16 up to its first zero unit.
    static std::string utf16_text(std::string_view bytes)
    {
        size_t length = 0;
        // Both bytes of a unit must be zero to end the text, since a Latin letter has a zero high
        // byte of its own. The bytes 41 00 62 00 00 00 give a length of 4, and an odd byte at the
        // end is left out.
        while (length + 1 < bytes.size() && (bytes[length] != 0 || bytes[length + 1] != 0))
            length += 2;
        return stdx::utf16_to_utf8(bytes.substr(0, length), stdx::ByteOrder::LittleEndian);
    }

    // Makes a pen, brush or font current by copying it into the state. An index with the top bit
    // set names a built-in object instead of one from the table.
    void select(uint32_t index)
    {
        if (index & 0x80000000u) {
            // Stock objects.
            switch (index & 0x7fffffffu) {
            case 0:
                m_state.brush = { true, 0xffffff };
                break;
            case 1:
                m_state.brush = { true, 0xc0c0c0 };
                break;
            case 2:
                m_state.brush = { true, 0x808080 };
                break;
            case 3:
                m_state.brush = { true, 0x404040 };
                break;
            case 4:
                m_state.brush = { true, 0 };
                break;
            case 5:
                // Only the visibility changes; the colour stays but is not used until another
                // brush is selected. The null pen below works the same way.
                m_state.brush.visible = false;
                break;
            case 6:
                m_state.pen = { true, 0, 0xffffff };
                break;
            case 7:
                m_state.pen = { true, 0, 0 };
                break;
            case 8:
                m_state.pen.visible = false;
                break;
            default:
                break;
            }
            return;
        }
        auto found = m_objects.find(index);
        // An index that was never created, or was deleted, leaves the current objects as they are.
        if (found == m_objects.end())
            return;
        switch (found->second.kind) {
        case Object::Kind::Pen:
            m_state.pen = found->second.pen;
            break;
        case Object::Kind::Brush:
            m_state.brush = found->second.brush;
            break;
        case Object::Kind::Font:
            m_state.font = found->second.font;
            break;
        }
    }

    // Writes a finished path in device units as one SVG element, with the pen and brush of the
    // moment. `fill` and `stroke` say what the record asks for; the brush and pen then decide
    // whether there is anything to paint, and if neither is visible no element is written.
    void shape(std::string const& path, bool fill, bool stroke)
    {
        // Past 64 MiB of SVG further shapes are left out. The size is looked at before the
        // addition, so the last shape may carry the body over it.
        if (path.empty() || m_body.size() > (64u << 20))
            return;
        bool const filled = fill && m_state.brush.visible;
        bool const stroked = stroke && m_state.pen.visible;
        if (!filled && !stroked)
            return;
        m_body += "<path d=\"" + path + "\"";
        m_body += filled ? " fill=\"" + colour(m_state.brush.color) + "\"" + (m_state.even_odd ? " fill-rule=\"evenodd\"" : "") : std::string(" fill=\"none\"");
        // At least one device unit wide, so a pen of width 0 still gives a line.
        if (stroked)
            m_body += " stroke=\"" + colour(m_state.pen.color) + "\" stroke-width=\"" + number(std::max(1.0, device_length(m_state.pen.width))) + "\"";
        m_body += "/>\n";
    }

    void box(uint32_t type, ByteReader& r)
    {
        Point const a = device({ double(r.i32le_at(8)), double(r.i32le_at(12)) });
        Point const b = device({ double(r.i32le_at(16)), double(r.i32le_at(20)) });
        // The corners may come in any order, and a flipped axis swaps them as well, so they are
        // sorted after the mapping. The box drawn is always upright in device units.
        double const x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        std::string path;
        if (type == 42) {
            // Four arcs round the box's centre.
            double const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
            std::string const radii = number(rx) + ' ' + number(ry) + " 0 1 0 ";
            // Drawn as two halves, from the leftmost point to the rightmost and back, because an
            // SVG arc whose ends coincide draws nothing.
            command(path, 'M', { { cx - rx, cy } });
            // The arcs are written by hand and do not pass through command(), so their length is
            // added here: radii of 50 and 20 count as 200.
            m_outline += 4 * std::max(rx, ry);
            path += 'A';
            path += radii;
            path += point({ cx + rx, cy });
            path += 'A';
            path += radii;
            path += point({ cx - rx, cy });
            path += 'Z';
        } else {
            command(path, 'M', { { x0, y0 } });
            command(path, 'L', { { x1, y0 } });
            command(path, 'L', { { x1, y1 } });
            command(path, 'L', { { x0, y1 } });
            path += 'Z';
        }
        // Inside a path the figure joins the others and waits for the fill or stroke record;
        // outside it is painted at once.
        if (m_path_open)
            m_path += path;
        else
            shape(path, true, true);
    }

    bool take_points(uint64_t count) { return m_budget.spend_points(count); }

    // A point of the record: a pair of 16- or 32-bit coordinates.
    static Point point_at(ByteReader& r, size_t offset, bool small)
    {
        return small ? Point { double(r.i16le_at(offset)), double(r.i16le_at(offset + 2)) } : Point { double(r.i32le_at(offset)), double(r.i32le_at(offset + 4)) };
    }

    // Points from `at`, 16- or 32-bit pairs, as an SVG path: moved to the first or lined (or
    // curved) on from the current position.
    void poly(uint32_t kind, ByteReader& r, bool small)
    {
        uint32_t const count = r.u32le_at(24);
        size_t const step = small ? 4 : 8;
        // The record must hold all the points it claims before they are spent or read: 10 points
        // of 16-bit pairs need 40 bytes from offset 28. Points past the budget drop the whole
        // figure.
        if (!r.has(28, size_t(count) * step) || !take_points(count))
            return;
        auto at = [&](uint32_t i) { return point_at(r, 28 + size_t(i) * step, small); };
        bool const from_current = kind == 5 || kind == 6;
        bool const bezier = kind == 2 || kind == 5;
        std::string path;
        uint32_t i = 0;
        if (from_current) {
            // An open path already ends at the current position; a move here would begin a new
            // figure and break the one being built.
            if (!m_path_open)
                command(path, 'M', { device(m_state.position) });
        } else {
            if (count == 0)
                return;
            command(path, 'M', { device(at(0)) });
            i = 1;
        }
        if (bezier) {
            // Each curve takes two control points and an end. Seven points of a POLYBEZIER are a
            // start and two curves; one or two points left over at the end are not drawn.
            for (; i + 2 < count; i += 3)
                command(path, 'C', { device(at(i)), device(at(i + 1)), device(at(i + 2)) });
        } else {
            for (; i < count; ++i)
                command(path, 'L', { device(at(i)) });
        }
        // Later lines go on from the last point. A polygon leaves the current position where it
        // was.
        if (count > 0 && (from_current || kind == 4 || kind == 2))
            m_state.position = at(count - 1);
        if (kind == 3)
            path += "Z";
        if (m_path_open) {
            m_path += path;
            return;
        }
        shape(path, kind == 3, true);
    }

    void poly_poly(bool polygon, ByteReader& r, bool small)
    {
        uint32_t const polys = r.u32le_at(24);
        uint32_t const total = r.u32le_at(28);
        size_t const step = small ? 4 : 8;
        // The points follow the table of counts, which has four bytes for each figure: with two
        // figures they start at 32 + 8 = 40.
        size_t const points_at = 32 + size_t(polys) * 4;
        if (!r.has(32, size_t(polys) * 4) || !r.has(points_at, size_t(total) * step) || !take_points(total))
            return;
        std::string path;
        uint64_t next = 0;
        for (uint32_t k = 0; k < polys; ++k) {
            uint32_t const count = r.u32le_at(32 + size_t(k) * 4);
            // The separate counts may not add up to more than the total that was checked and paid
            // for, or the reading would leave the points. Such a record draws nothing; the sum is
            // kept in 64 bits so that it cannot wrap.
            if (next + count > total)
                return;
            for (uint32_t i = 0; i < count; ++i) {
                command(path, i == 0 ? 'M' : 'L', { device(point_at(r, points_at + size_t(next + i) * step, small)) });
            }
            if (polygon && count > 0)
                path += "Z";
            next += count;
        }
        // All figures go into one path, so with the even-odd rule an inner polygon cuts a hole in
        // an outer one, which separate elements would not do.
        if (m_path_open)
            m_path += path;
        else
            shape(path, polygon, true);
    }

    void text(ByteReader& r, bool wide)
    {
        // EmrText after the bounds (16), graphics mode and two scales (12).
        size_t const at = 36;
        // The text's place, length and offset stand one after another from here; the offset counts
        // from the start of the record.
        Point reference { double(r.i32le_at(at)), double(r.i32le_at(at + 4)) };
        uint32_t const chars = r.u32le_at(at + 8);
        uint32_t const offset = r.u32le_at(at + 12);
        size_t const length = size_t(chars) * (wide ? 2 : 1);
        // The length in bytes is twice the count for UTF-16. Text that is empty, absurdly long or
        // reaches past the record is left out.
        if (chars == 0 || chars > 100000 || !r.has(offset, length))
            return;
        std::string content;
        if (wide) {
            content = utf16_text(r.bytes_at(offset, length));
        } else {
            // Each byte is taken as the code point of the same value, as in Latin-1. The cast
            // keeps bytes above 127 from turning negative.
            for (char c : r.bytes_at(offset, length))
                stdx::append_utf8(content, static_cast<unsigned char>(c));
        }
        // With this bit set the text starts at the current position and the record's own reference
        // point is ignored.
        if (m_state.text_align & 1)
            reference = m_state.position;
        Point const p = device(reference);
        double const size = std::max(1.0, device_length(m_state.font.height));
        // The reference is the text's top unless it is the baseline (24) or the bottom (8).
        double y = p.y + size * 0.8;
        // SVG places text by its baseline, taken here to lie at 0.8 of the size below the top and
        // 0.2 above the bottom. For size 10 at y = 100 the baseline is 108 from a top reference,
        // 98 from a bottom one and 100 from a baseline one.
        uint32_t const vertical = m_state.text_align & 24;
        if (vertical == 24)
            y = p.y;
        else if (vertical == 8)
            y = p.y - size * 0.2;
        // Centre is both bits together, so it has to be tested before the single bit that means
        // right.
        char const* anchor = (m_state.text_align & 6) == 6 ? "middle" : (m_state.text_align & 2) ? "end" : "start";
        m_body += "<text x=\"" + number(p.x) + "\" y=\"" + number(y) + "\" font-size=\"" + number(size) + "\" font-family=\"";
        xml::append_escaped_text(m_body, m_state.font.face);
        m_body += "\" fill=\"" + colour(m_state.text_color) + "\" text-anchor=\"" + anchor + "\"";
        if (m_state.font.weight >= 600)
            m_body += " font-weight=\"bold\"";
        if (m_state.font.italic)
            m_body += " font-style=\"italic\"";
        m_body += ">";
        // Escaped so that a character such as < in the text stays text and does not open an
        // element.
        xml::append_escaped_text(m_body, content);
        m_body += "</text>\n";
    }

    // Raster operations with a source, as far as a picture shows them: a copy, the source
    // ANDed (its white leaves what is below), the source ORed (its black leaves what is below).
    static constexpr uint32_t source_copy = 0x00CC0020;
    static constexpr uint32_t source_and = 0x008800C6;
    static constexpr uint32_t source_paint = 0x00EE0086;

    // The x, y, width and height attributes of a destination box in logical units.
    std::string box_attributes(int32_t x, int32_t y, int32_t cx, int32_t cy) const
    {
        // The far corner is added up in double, where it cannot overflow. SVG takes no negative
        // width, so the box is put in order: at scale 1, x = 10 with a width of -4 gives x = 6 and
        // a width of 4.
        Point const a = device({ double(x), double(y) });
        Point const b = device({ double(x) + cx, double(y) + cy });
        return " x=\"" + number(std::min(a.x, b.x)) + "\" y=\"" + number(std::min(a.y, b.y)) + "\" width=\"" + number(std::abs(b.x - a.x)) + "\" height=\""
            + number(std::abs(b.y - a.y)) + "\"";
    }

    // A bitmap of the record (its info and bits at the offsets from `at`) stretched over the
    // destination box, reduced to the pixels the box is drawn with.
    void bitmap(ByteReader& r, int32_t x, int32_t y, int32_t cx, int32_t cy, size_t at, uint32_t operation)
    {
        uint32_t const info_offset = r.u32le_at(at);
        uint32_t const info_size = r.u32le_at(at + 4);
        uint32_t const bits_offset = r.u32le_at(at + 8);
        uint32_t const bits_size = r.u32le_at(at + 12);
        if (info_size == 0 || !r.has(info_offset, info_size) || !r.has(bits_offset, bits_size))
            return;
        // The same bound as for shapes, looked at before the costly decoding.
        if (m_body.size() > (64u << 20))
            return;
        // Decoded at the pixels its box is drawn with.
        Point const a = device({ double(x), double(y) });
        Point const b = device({ double(x) + cx, double(y) + cy });
        auto const shown = [&](double length) {
            // A box 300 device units wide at 0.5 pixels a unit needs 150 pixels. A box thinner
            // than a pixel, or one whose size is not finite, is still given one.
            double const pixels = std::ceil(std::abs(length) * m_pixels_per_unit);
            return std::isfinite(pixels) ? int(std::clamp(pixels, 1.0, double(INT32_MAX))) : 1;
        };
        auto image = dib_image(r.bytes_at(info_offset, info_size), r.bytes_at(bits_offset, bits_size), m_budget, shown(b.x - a.x), shown(b.y - a.y));
        if (!image)
            return;
        if (operation == source_and || operation == source_paint) {
            uint8_t const clear = operation == source_and ? 255 : 0;
            for (size_t i = 0; i + 3 < image->pixels.size(); i += 4) {
                // Stands in for blending: the colour that would leave the background unchanged
                // becomes transparent. Only an exact match counts, and it is tested after the
                // reduction, so a mixed pixel at an edge stays opaque.
                if (image->pixels[i] == clear && image->pixels[i + 1] == clear && image->pixels[i + 2] == clear)
                    image->pixels[i + 3] = 0;
            }
        }
        // The box may have other proportions than the bitmap, so the image is told to fill it
        // without keeping its own.
        m_body += "<image" + box_attributes(x, y, cx, cy) + " preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64," + stdx::base64_encode(image->encode_png()) + "\"/>\n";
    }

    void blit(ByteReader& r)
    {
        int32_t const x = r.i32le_at(24), y = r.i32le_at(28), cx = r.i32le_at(32), cy = r.i32le_at(36);
        // The source bitmap's offsets follow the source's place, transform and colours.
        size_t const at = 84;
        uint32_t const operation = r.u32le_at(40);
        // The size of the bitmap's header decides: zero means the record carries no source and is
        // only a fill.
        if (r.u32le_at(at + 4) == 0) {
            // No source: the destination filled with the brush, or black or white; any other
            // operation leaves the picture as it is.
            std::optional<uint32_t> fill;
            // With a hollow brush this operation sets no fill, and the record draws nothing.
            if (operation == 0x00F00021 && m_state.brush.visible)
                fill = m_state.brush.color;
            else if (operation == 0x00000042)
                fill = 0;
            else if (operation == 0x00FF0062)
                fill = 0xffffff;
            if (!fill)
                return;
            m_body += "<rect" + box_attributes(x, y, cx, cy) + " fill=\"" + colour(*fill) + "\"/>\n";
            return;
        }
        bitmap(r, x, y, cx, cy, at, operation);
    }

    stdx::WorkBudget& m_budget;
    double m_device_per_mm_x;
    double m_device_per_mm_y;
    double m_pixels_per_unit;
    // The elements already finished, in device units. It only grows: a restored state does not
    // take back what was drawn.
    std::string m_body;
    State m_state;
    std::vector<State> m_saved;
    // The objects by the index their records gave them. Creating one at an index in use replaces
    // the old one.
    std::unordered_map<uint32_t, Object> m_objects;
    bool m_path_open { false };
    // SVG path data in device units, kept between ENDPATH and the record that paints it.
    std::string m_path;
    // The pen of the path being written and the length written since the record began, in
    // device units.
    Point m_pen;
    double m_outline { 0 };
};

}

bool is_enhanced_metafile(std::string_view bytes)
{
    ByteReader header(bytes);
    // The first record must be of type 1 and carry the signature at offset 40. The length is
    // tested first, so a shorter input is turned away before its fields are compared.
    return header.has(0, 88) && header.u32le_at(0) == 1 && header.u32le_at(40) == 0x464D4520;
}

// Plays the records into SVG elements and lets MuPDF draw the document. Damage to the record chain
// ends the playing and what came before is still drawn; a spent budget or too many reader checks
// give an error instead of half a picture.
stdx::ErrorOr<platform::RgbaImage> decode_enhanced_metafile(std::string_view bytes, uint32_t side, stdx::WorkBudget& budget)
{
    if (!is_enhanced_metafile(bytes))
        return stdx::Report("not an enhanced metafile");
    if (side == 0)
        return stdx::Report("no room for the picture");
    // Every check spends one of a number in proportion to the input, as a sanitizer's does.
    stdx::ReadBudget checks(64 * uint64_t(bytes.size()) + 16384);
    ByteReader reader(bytes, &checks);
    uint32_t const header_size = reader.u32le_at(4);
    // The frame in hundredths of a millimetre, the reference device in pixels and millimetres.
    int32_t const frame[4] = { reader.i32le_at(24), reader.i32le_at(28), reader.i32le_at(32), reader.i32le_at(36) };
    double const device_w = reader.i32le_at(72), device_h = reader.i32le_at(76);
    double const mm_w = reader.i32le_at(80), mm_h = reader.i32le_at(84);
    // Written as a negated test so that zero and negative sizes all fail here, ahead of the
    // divisions by them. The header's size has to lie within the input because the first record is
    // looked for right after it.
    if (!(device_w > 0 && device_h > 0 && mm_w > 0 && mm_h > 0) || header_size < 88 || header_size > bytes.size())
        return stdx::Report("the metafile has no reference device");
    // A device of 1000 pixels over 250 mm has 4 units a millimetre. A frame from 0 to 5000
    // hundredths is 50 mm, so 200 units; drawn at side 400, if that is its longest side, each unit
    // takes 2 pixels.
    double const per_mm_x = device_w / mm_w;
    double const per_mm_y = device_h / mm_h;
    // Turned to double before subtracting, since the difference of two 32-bit edges can pass the
    // range of an int.
    double const frame_w_mm = (double(frame[2]) - frame[0]) / 100.0;
    double const frame_h_mm = (double(frame[3]) - frame[1]) / 100.0;
    if (!(frame_w_mm > 0 && frame_h_mm > 0) || frame_w_mm > 100000 || frame_h_mm > 100000)
        return stdx::Report("the metafile has no size");
    // The frame in device units, drawn with its longest side `side` pixels long.
    double const x = frame[0] / 100.0 * per_mm_x, y = frame[1] / 100.0 * per_mm_y;
    double const w = frame_w_mm * per_mm_x, h = frame_h_mm * per_mm_y;
    double const pixels_per_unit = double(side) / std::max(w, h);
    if (!std::isfinite(pixels_per_unit) || !(pixels_per_unit > 0))
        return stdx::Report("the metafile has no size");

    EmfPlayer player(budget, per_mm_x, per_mm_y, pixels_per_unit);
    // The header is a record itself and has been read, so playing starts with the one after it.
    reader.seek(header_size);
    while (reader.ok() && reader.can_read(8)) {
        uint32_t const type = reader.u32le_at(reader.position());
        uint32_t const size = reader.u32le_at(reader.position() + 4);
        // A size below 8 does not even cover the type and size fields, and a size of 0 would keep
        // the loop on the same record for ever. A size past the end of the input means the file is
        // cut short.
        if (size < 8 || size % 4 != 0 || size > reader.remaining() || type == 14) // EOF
            break;
        if (!budget.spend_records() || !budget.in_time())
            break;
        // take() moves the reader to the next record and gives the player this one alone, so
        // offsets in draw() count from the record's start.
        player.play(type, reader.take(size));
        if (!budget.ok())
            break;
    }
    // Asked again after the loop, because leaving it tells nothing of the reason: the end of the
    // file and a passed limit come out the same way.
    if (!budget.ok())
        return stdx::Report(std::string("the metafile is past its budget of ") + std::string(stdx::limit_name(budget.exceeded())));
    if (checks.exhausted())
        return stdx::Report("the metafile cannot be read");

    // The view box starts at the frame's own corner, so the device coordinates in the body need no
    // shifting and the frame's edges become the picture's edges.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + number(w) + "\" height=\"" + number(h)
        + "\" viewBox=\"" + number(x) + " " + number(y) + " " + number(w) + " " + number(h) + "\">\n";
    svg += player.body();
    svg += "</svg>\n";
    // The same budget goes on to MuPDF, so the time the records took is no longer available for
    // the drawing.
    return pdf::decode_picture_with_mupdf(svg, side, budget);
}

}
