#pragma once

// Pictures built as hostile or careless writers make them, generated in the tests: each costs
// a decoder far more than its size suggests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::test {

// Little-endian words appended, as metafiles hold them.
void put_u16(std::string& into, uint16_t value);
void put_u32(std::string& into, uint32_t value);

// An SVG of `depth` <g> elements one inside the other around a rectangle.
std::string nested_groups_svg(size_t depth);
// An SVG whose <use> references fan out: `levels` groups, each using the one below `fan`
// times, over one rectangle; drawn, fan^levels rectangles.
std::string use_fan_out_svg(size_t levels, size_t fan);
// An SVG of one path zigzagging `points` times from top to bottom: MuPDF fills it in one call.
std::string zigzag_path_svg(size_t points);
// An SVG of a red rectangle over its left half, 40 by 20.
std::string plain_svg();

// An enhanced metafile 40 by 20 millimetres (ten device pixels a millimetre) of the records
// given, each a type and a body, between its header and its end record.
struct EmfRecord {
    uint32_t type { 0 };
    std::string body;
};
std::string enhanced_metafile(std::vector<EmfRecord> const& records);
// `count` rectangles, each over the whole frame.
std::string emf_rectangles(size_t count);
// One 16-bit polyline of `points` points: zigzagging over the frame from top to bottom, or in
// steps of a unit along rows, as a plotter draws.
enum class Zigzag : bool {
    No,
    Yes,
};
std::string emf_polyline(size_t points, Zigzag = Zigzag::Yes);
// `count` one-bit bitmaps of `side` by `side` pixels, each stretched over the frame.
std::string emf_bitmaps(size_t count, uint32_t side);

// A placeable Windows metafile one inch by half an inch (1440 units an inch) of the records
// given, each a function and its parameter words, then its end record.
struct WmfRecord {
    uint16_t function { 0 };
    std::vector<uint16_t> words;
};
std::string windows_metafile(std::vector<WmfRecord> const& records);
// `count` red rectangles over the whole frame.
std::string wmf_rectangles(size_t count);
// `count` SaveDC records, none restored.
std::string wmf_saved_states(size_t count);
// A DIBStretchBlt whose bitmap header says it is 24 bytes long (libwmf's reader skips
// (size - 40) bytes, 2^64 of them), then a red rectangle over the left half.
std::string wmf_bitmap_header_too_short();
// The same with a bitmap whose header counts more colours than its pixels can name (found by
// the picture fuzz target: libwmf allocated a palette of 5.5 GB for it), then the rectangle.
std::string wmf_bitmap_colours_past_its_bits();
// A red rectangle over the left half, the corpus's way of drawing one.
std::string wmf_red_half();

// A one-bit grey PNG of `width` by `height` pixels, all black.
std::string one_bit_png(uint32_t width, uint32_t height);
// A PNG of the header given (eight-bit grey, interlaced or not) whose image data inflates to
// `raw` zero bytes.
std::string png_inflating_to(uint32_t width, uint32_t height, bool interlaced, size_t raw);

}
