#include "pictures/PngCheck.h"

#include "stdx/ByteReader.h"

#include <zlib.h>

#include <array>
#include <cstdint>

namespace quarvel::pictures {

namespace {

constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);

// The bytes a row of `width` pixels of `bits` bits takes, with its filter byte.
uint64_t row_bytes(uint64_t width, uint64_t bits)
{
    return width == 0 ? 0 : 1 + (width * bits + 7) / 8;
}

// What the image data inflates to for an image of its header: its rows, or for an interlaced
// one the rows of its seven passes.
uint64_t raw_size(uint64_t width, uint64_t height, uint64_t bits, bool interlaced)
{
    if (!interlaced)
        return height * row_bytes(width, bits);
    struct Pass {
        uint64_t x0, y0, dx, dy;
    };
    constexpr Pass passes[] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    uint64_t size = 0;
    for (auto const& pass : passes) {
        uint64_t const columns = width > pass.x0 ? (width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        uint64_t const rows = height > pass.y0 ? (height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        if (columns && rows)
            size += rows * row_bytes(columns, bits);
    }
    return size;
}

// Channels of a colour type; 0 for one PNG does not define.
uint64_t channels(uint8_t colour_type)
{
    switch (colour_type) {
    case 0:
    case 3:
        return 1;
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 0;
    }
}

// Inflates the image data, counting what comes out, until its stream ends or more comes than
// `allowed`.
class InflateCount {
public:
    InflateCount()
    {
        m_ok = inflateInit(&m_stream) == Z_OK;
    }
    ~InflateCount()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    InflateCount(InflateCount const&) = delete;
    InflateCount& operator=(InflateCount const&) = delete;

    // False once more came out than allowed; the stream's end or a broken stream stops it.
    bool feed(std::string_view data, uint64_t allowed)
    {
        if (!m_ok || m_ended)
            return true;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        m_stream.avail_in = uInt(data.size());
        while (m_stream.avail_in > 0) {
            m_stream.next_out = m_scratch.data();
            m_stream.avail_out = uInt(m_scratch.size());
            int const status = inflate(&m_stream, Z_NO_FLUSH);
            m_out += m_scratch.size() - m_stream.avail_out;
            if (m_out > allowed)
                return false;
            if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR)) {
                m_ended = true;
                return true;
            }
            if (status == Z_BUF_ERROR && m_stream.avail_out != 0)
                return true;
        }
        return true;
    }

private:
    z_stream m_stream {};
    std::array<Bytef, 1 << 16> m_scratch {};
    uint64_t m_out { 0 };
    bool m_ok { false };
    bool m_ended { false };
};

}

bool is_png(std::string_view bytes)
{
    return bytes.starts_with(signature);
}

stdx::ErrorOr<void> check_png(std::string_view bytes, stdx::WorkBudget& budget)
{
    stdx::ReadBudget checks(64 * uint64_t(bytes.size()) + 16384);
    stdx::ByteReader reader(bytes, &checks);
    if (!is_png(bytes) || !reader.skip(signature.size()))
        return stdx::Report("not a PNG");
    uint64_t allowed = 0;
    bool header = false;
    InflateCount inflated;
    while (!reader.at_end()) {
        uint32_t const length = reader.u32be();
        std::string_view const type = reader.bytes(4);
        // The data and its check sum lie within the file.
        if (reader.failed() || !reader.can_read(uint64_t(length) + 4))
            return stdx::Report("the PNG's chunk runs past its end");
        stdx::ByteReader data = reader.take(length);
        reader.skip(4);
        if (type == "IHDR") {
            uint64_t const width = data.u32be_at(0);
            uint64_t const height = data.u32be_at(4);
            uint8_t const depth = data.u8_at(8);
            uint8_t const colour = data.u8_at(9);
            bool const interlaced = data.u8_at(12) != 0;
            if (data.failed() || width == 0 || height == 0 || channels(colour) == 0 || depth == 0 || depth > 16)
                return stdx::Report("the PNG has no readable header");
            if (!budget.spend_pixels(width * height))
                return stdx::Report("the PNG has too many pixels");
            // A little over the rows, for an encoder's slack.
            uint64_t const raw = raw_size(width, height, depth * channels(colour), interlaced);
            allowed = raw + raw / 64 + 1024;
            header = true;
        } else if (type == "IDAT") {
            if (!header)
                return stdx::Report("the PNG has image data before its header");
            if (!inflated.feed(data.view(), allowed)) {
                budget.exceed(stdx::WorkBudget::Limit::Memory);
                return stdx::Report("the PNG's image data inflates to more than its size needs");
            }
        } else if (type == "IEND") {
            break;
        }
    }
    if (!header)
        return stdx::Report("the PNG has no header");
    return {};
}

}
