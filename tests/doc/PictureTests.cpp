#include "DocBuilder.h"
#include "DocTestSupport.h"
#include "doc/DocToDocx.h"
#include "doc/InlinePicture.h"
#include "doc/PictureFinder.h"

#include <gtest/gtest.h>

#include <stb_image.h>
#include <zlib.h>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

Bytes concat(std::initializer_list<Bytes> parts)
{
    size_t size = 0;
    for (auto const& part : parts)
        size += part.size();
    Bytes out(size);
    size_t at = 0;
    for (auto const& part : parts) {
        std::copy(part.begin(), part.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += part.size();
    }
    return out;
}

// A drawing record: version and instance, type, body.
Bytes record(uint16_t version_instance, uint16_t type, Bytes const& body, std::optional<uint32_t> length = std::nullopt)
{
    Bytes header;
    append16(header, version_instance);
    append16(header, type);
    append32(header, length.value_or(static_cast<uint32_t>(body.size())));
    return concat({ header, body });
}

Bytes const png_signature { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3 };
Bytes const jpeg_signature { 0xFF, 0xD8, 0xFF, 0xE0, 9 };

// A bitmap BLIP body: one identifier (two with `two`), a tag byte, the picture.
Bytes bitmap_body(Bytes const& picture, bool two = false)
{
    size_t skip = two ? 33 : 17;
    Bytes body(skip + picture.size(), 0xAA);
    std::copy(picture.begin(), picture.end(), body.begin() + static_cast<std::ptrdiff_t>(skip));
    return body;
}

// A metafile BLIP body: an identifier, the 34-byte metafile header, the data.
Bytes metafile_body(Bytes const& data, uint32_t size, uint8_t compression)
{
    Bytes header(34, 0);
    put32(header, 0, size);
    put32(header, 28, static_cast<uint32_t>(data.size()));
    header[32] = compression;
    header[33] = 0xFE;
    return concat({ Bytes(16, 0xAA), header, data });
}

Bytes deflated(Bytes const& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    compress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// A blip store entry holding a BLIP record: the Windows type byte, 35 more fixed bytes, the name.
Bytes store_entry(uint8_t windows_type, Bytes const& blip, uint8_t name_length = 0)
{
    Bytes fixed(36, 0);
    fixed[0] = windows_type;
    fixed[33] = name_length;
    return record(0x0002, 0xF007, concat({ fixed, Bytes(name_length, 'n'), blip }));
}

std::string found(Bytes const& records)
{
    auto blip = find_blip(records);
    if (!blip)
        return "nothing";
    std::string out = picture_extension(blip->format);
    out += " type ";
    out += std::to_string(blip->type_byte);
    out += " data";
    for (size_t i = 0; i < std::min<size_t>(blip->data.size(), 4); ++i) {
        out += ' ';
        out += std::to_string(blip->data[i]);
    }
    return out;
}

}

TEST(PictureFinder, BlipRecordsStoreEntriesAndContainers)
{
    Bytes png = record(0x6E00, 0xF01E, bitmap_body(png_signature));
    Bytes png_two = record(0x6E10, 0xF01E, bitmap_body(png_signature, true));
    struct Case {
        char const* name;
        Bytes records;
        char const* expected;
    };
    std::vector<Case> const cases = {
        { "a PNG record with one identifier", png, "png type 30 data 137 80 78 71" },
        { "with two identifiers (bit 0x10)", png_two, "png type 30 data 137 80 78 71" },
        { "in a shape container", record(0x000F, 0xF004, png), "png type 30 data 137 80 78 71" },
        { "the bytes decide the kind, the store entry gives the type byte", record(0x000F, 0xF004, store_entry(5, png)), "png type 5 data 137 80 78 71" },
        { "a store entry's name is passed over", store_entry(6, png, 3), "png type 6 data 137 80 78 71" },
        { "an EMF record", record(0x3D40, 0xF01A, metafile_body({ 1, 0, 0, 0 }, 4, 0xFE)), "emf type 26 data 4 0 0 0" },
        { "a JPEG record", record(0x46A0, 0xF01D, bitmap_body(jpeg_signature)), "jpg type 29 data 255 216 255 224" },
        { "a DIB record", record(0x7A80, 0xF01F, bitmap_body({ 40, 0, 0, 0 })), "bmp type 31 data 40 0 0 0" },
        { "a BLIP of 17 bytes holds nothing: the next is taken", concat({ record(0x6E00, 0xF01E, Bytes(17, 0)), record(0x46A0, 0xF01D, bitmap_body(jpeg_signature)) }), "jpg type 29 data 255 216 255 224" },
        { "a store entry shorter than its fixed part", record(0x0002, 0xF007, Bytes(35, 0)), "nothing" },
        { "a store entry holding no BLIP", store_entry(5, record(0, 0xF00B, Bytes(20, 0))), "nothing" },
        { "other records are stepped over", concat({ record(0, 0xF00B, Bytes(12, 1)), png }), "png type 30 data 137 80 78 71" },
        { "a length past the end is cut there", record(0x6E00, 0xF01E, bitmap_body(png_signature), 100000), "png type 30 data 137 80 78 71" },
        { "seven bytes", Bytes(7, 0), "nothing" },
        { "nothing", Bytes {}, "nothing" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(found(c.records), c.expected) << c.name;
}

TEST(PictureFinder, NestingIsBoundedAndWalkedWithoutRecursion)
{
    Bytes png = record(0x6E00, 0xF01E, bitmap_body(png_signature));
    auto nested = [&](size_t depth) {
        Bytes bytes = png;
        for (size_t i = 0; i < depth; ++i)
            bytes = record(0x000F, 0xF003, bytes);
        return bytes;
    };
    EXPECT_EQ(found(nested(15)), "png type 30 data 137 80 78 71");
    // Deeper containers count as absent.
    EXPECT_EQ(found(nested(16)), "nothing");
    // A hundred thousand nested headers: read at once, no stack used per level.
    Bytes deep;
    for (size_t i = 0; i < 100000; ++i)
        append16(deep, 0x000F), append16(deep, 0xF003), append32(deep, 0xFFFFFFFF);
    EXPECT_EQ(found(deep), "nothing");
}

TEST(PictureFinder, PictureFilesFromTheirData)
{
    auto file = [](Bytes const& records) -> std::optional<Bytes> {
        auto blip = find_blip(records);
        if (!blip)
            return std::nullopt;
        return picture_file(*blip);
    };
    // Bitmaps as they are; a JPEG or PNG without its signature is no picture.
    EXPECT_EQ(file(record(0x6E00, 0xF01E, bitmap_body(png_signature))), png_signature);
    EXPECT_EQ(file(record(0x6E00, 0xF01E, bitmap_body({ 1, 2, 3 }))), std::nullopt);
    EXPECT_EQ(file(record(0x46A0, 0xF01D, bitmap_body({ 0xFF, 0xD9 }))), std::nullopt);

    // Metafiles: deflated data inflated within the size the header gives; stored data kept.
    Bytes emf(5000, 0);
    put32(emf, 0, 1);
    emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
    EXPECT_EQ(file(record(0x3D40, 0xF01A, metafile_body(deflated(emf), 5000, 0))), emf);
    EXPECT_EQ(file(record(0x3D40, 0xF01A, metafile_body(emf, 5000, 0xFE))), emf);
    // A header that claims less than the data holds cuts it there; one that claims more
    // than the data inflates to keeps what the data holds.
    EXPECT_EQ(file(record(0x3D40, 0xF01A, metafile_body(deflated(emf), 100, 0)))->size(), 100u);
    EXPECT_EQ(file(record(0x3D40, 0xF01A, metafile_body(deflated(emf), 1u << 30, 0)))->size(), 5000u);
    // Damaged deflated data, an unknown compression, a size of 0: no picture.
    Bytes broken = deflated(emf);
    broken.resize(broken.size() / 2);
    EXPECT_EQ(file(record(0x3D40, 0xF01A, metafile_body(broken, 5000, 0))), std::nullopt);
    EXPECT_EQ(file(record(0x3D40, 0xF01A, metafile_body(deflated(emf), 5000, 7))), std::nullopt);
    EXPECT_EQ(file(record(0x3D40, 0xF01A, metafile_body(deflated(emf), 0, 0))), std::nullopt);
    // A PICT gets the 512-byte header of a PICT file.
    auto pict = file(record(0x5420, 0xF01C, metafile_body({ 9, 8, 7 }, 3, 0xFE)));
    ASSERT_TRUE(pict);
    EXPECT_EQ(pict->size(), 515u);
    EXPECT_EQ((*pict)[512], 9);

    // A DIB gets a BMP file header whose pixel offset passes the info header and palette.
    Bytes dib(40, 0);
    put32(dib, 0, 40);
    put32(dib, 4, 1);
    put32(dib, 8, 1);
    put16(dib, 12, 1);
    put16(dib, 14, 8);
    dib.resize(40 + 256 * 4 + 4, 0x11);
    auto bmp = file(record(0x7A80, 0xF01F, bitmap_body(dib)));
    ASSERT_TRUE(bmp);
    EXPECT_EQ((*bmp)[0], 'B');
    EXPECT_EQ((*bmp)[1], 'M');
    EXPECT_EQ(ByteReader(*bmp).u32le_at(2), bmp->size());
    EXPECT_EQ(ByteReader(*bmp).u32le_at(10), 14u + 40u + 1024u);
    int width = 0, height = 0, channels = 0;
    EXPECT_TRUE(stbi_info_from_memory(bmp->data(), static_cast<int>(bmp->size()), &width, &height, &channels));
    EXPECT_EQ(width, 1);
    // An info header of an unknown size is no picture.
    put32(dib, 0, 7);
    EXPECT_EQ(file(record(0x7A80, 0xF01F, bitmap_body(dib))), std::nullopt);
}

namespace {

// A PICF at `offset` of a Data stream, with its header size and records.
Bytes picf(Bytes records, uint16_t cb_header = 68, uint16_t mm = 0x64, uint16_t goal_width = 1440, uint16_t goal_height = 720, uint16_t mx = 1000, uint16_t my = 500)
{
    Bytes header(cb_header, 0);
    put32(header, 0, static_cast<uint32_t>(cb_header + records.size()));
    put16(header, 4, cb_header);
    put16(header, 6, mm);
    put16(header, 28, goal_width);
    put16(header, 30, goal_height);
    put16(header, 32, mx);
    put16(header, 34, my);
    return concat({ header, records });
}

}

TEST(InlinePicture, PictureRecordChecksSizesAndNames)
{
    Bytes png = record(0x6E00, 0xF01E, bitmap_body(png_signature));
    Bytes data = picf(png);
    auto media = read_inline_picture(data, 0);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->data, png_signature);
    EXPECT_EQ(media->kind, 1);
    EXPECT_EQ(media->format, PictureFormat::Png);
    EXPECT_EQ(media->goal_width, 1440);
    EXPECT_EQ(picture_extent(media->goal_width, media->scale_x), 914400u);
    EXPECT_EQ(picture_extent(media->goal_height, media->scale_y), 228600u);
    EXPECT_EQ(picture_extent(1440, 0), 0u);
    EXPECT_EQ(picture_extent(65535, 65535), 65535ull * 65535 * 635 / 1000);

    // The picture's name stands before the records of a PICF whose mm is 0x66.
    Bytes named = concat({ { 4, 'n', 'a', 'm', 'e' }, png });
    ASSERT_TRUE(read_inline_picture(picf(named, 68, 0x66), 0));
    EXPECT_FALSE(read_inline_picture(picf(named, 68, 0x64), 0));

    // Offsets and sizes: at an offset, past the stream, a header below 68 or beyond lcb.
    Bytes shifted = concat({ Bytes(10, 0), data });
    EXPECT_TRUE(read_inline_picture(shifted, 10));
    EXPECT_FALSE(read_inline_picture(shifted, 11));
    EXPECT_FALSE(read_inline_picture(data, 0xFFFFFFF0));
    EXPECT_FALSE(read_inline_picture(picf(png, 67), 0));
    Bytes short_lcb = data;
    put32(short_lcb, 0, 60);
    EXPECT_FALSE(read_inline_picture(short_lcb, 0));
    Bytes long_lcb = data;
    put32(long_lcb, 0, static_cast<uint32_t>(data.size() + 1));
    EXPECT_FALSE(read_inline_picture(long_lcb, 0));
}

namespace {

// Whether a picture file reads: bitmaps decode, metafiles start with their signature.
bool picture_reads(std::string_view name, std::string const& bytes)
{
    auto const* data = reinterpret_cast<uint8_t const*>(bytes.data());
    ByteReader header(bytes);
    if (name.ends_with(".emf"))
        return bytes.size() > 44 && header.u32le_at(0) == 1 && bytes.compare(40, 4, " EMF") == 0;
    if (name.ends_with(".wmf"))
        return bytes.size() > 18 && (header.u32le_at(0) == 0x9AC6CDD7 || ((header.u16le_at(0) == 1 || header.u16le_at(0) == 2) && header.u16le_at(2) == 9));
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    stbi_image_free(pixels);
    return pixels && width > 0 && height > 0;
}

}

TEST(InlinePicture, CorpusPicturesDecodeAndAreNamedByTheDocument)
{
    struct Case {
        char const* file;
        size_t pictures;
        // Picture characters without a picture: testPictures.doc has a picture frame whose
        // drawing records hold no picture.
        size_t left_out;
        // Pictures where the conversion takes none yet (a header, a note, a field result...).
        size_t not_converted;
    };
    for (auto [file, pictures, left_out, not_converted] : { Case { "two_images.doc", 2, 0, 0 }, Case { "testPictures.doc", 6, 1, 1 }, Case { "picture.doc", 1, 0, 0 }, Case { "vector_image.doc", 1, 0, 0 } }) {
        auto package = open_doc(read_bytes(shared_corpus() / "doc/poi" / file));
        ASSERT_FALSE(package.is_error()) << file;
        size_t unread = 0;
        size_t unconverted = 0;
        for (auto const& diagnostic : package->diagnostics) {
            std::string message = diagnostic.error.message();
            unread += message.find("could not be read") != std::string::npos ? 1 : 0;
            unconverted += message.find("not converted yet") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(package->diagnostics.size(), left_out + not_converted) << file;
        EXPECT_EQ(unread, left_out) << file;
        EXPECT_EQ(unconverted, not_converted) << file;
        size_t count = 0;
        for (auto const& relationship : package->document.relationships.relationships) {
            if (relationship.type != docx::RelationshipType::Known::Image)
                continue;
            ++count;
            std::string entry = "word/" + relationship.target;
            std::string bytes = package->read_archive_file(entry);
            EXPECT_TRUE(picture_reads(entry, bytes)) << file << " " << entry;
            auto dot = entry.rfind('.');
            EXPECT_TRUE(package->content_types.find_default(entry.substr(dot + 1))) << file << " " << entry;
        }
        EXPECT_EQ(count, pictures) << file;
    }
}
