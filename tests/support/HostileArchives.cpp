/*
 * Builds zip archives in memory from entries whose payloads, checksums and sizes it works out
 * itself. Each payload goes through one raw deflate routine that also gives the CRC of the
 * uncompressed bytes; both go into a raw entry, and ZipBytes builds the archive from the list. The
 * bomb deflates one long run and reuses the result for each entry, while the package with a
 * repeated part appends a second, different copy after the ordinary parts.
 */
#include "support/HostileArchives.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace quarvel::test {

using docx::test::ZipBytes;

namespace {

// Raw deflate (no zlib header) of `slice` given `repeats` times; the CRC of the whole comes
// back. Runs of one byte are what the hostile archives hold, so run-length matching serves.
std::string deflate_repeated(std::string_view slice, uint64_t repeats, uint32_t& crc)
{
    z_stream stream {};
    // Negative window bits ask for a raw stream with a 32 KiB window and neither header nor
    // trailer, which is what zip method 8 stores.
    if (::deflateInit2(&stream, 1, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out;
    std::string buffer(1 << 20, '\0');
    // With a null buffer crc32 returns its starting value, to which each slice is then added.
    crc = static_cast<uint32_t>(::crc32(0, nullptr, 0));
    // The input is fed slice by slice, so memory holds one slice of it however long the whole is.
    // At zero repeats Z_FINISH would not be passed and the stream would stay empty; the callers
    // here pass at least 1.
    for (uint64_t i = 0; i < repeats; ++i) {
        crc = static_cast<uint32_t>(::crc32(crc, reinterpret_cast<Bytef const*>(slice.data()), static_cast<uInt>(slice.size())));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(slice.data()));
        stream.avail_in = static_cast<uInt>(slice.size());
        int const flush = i + 1 == repeats ? Z_FINISH : Z_NO_FLUSH;
        // A full buffer means deflate may hold more output, so it is called again with the buffer
        // emptied; the turn ends once it leaves room to spare.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            ::deflate(&stream, flush);
            out.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in > 0));
    }
    ::deflateEnd(&stream);
    return out;
}

std::string archive_xml_prolog()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
}

constexpr std::string_view archive_word_namespaces = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                                             "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                                             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                             "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

// The name is put in unescaped, as are the texts of the parts below, so it has to be valid XML
// content already.
std::string twice_styles_part(std::string_view style_name)
{
    return archive_xml_prolog() + "<w:styles " + std::string(archive_word_namespaces) + "><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"" + std::string(style_name)
        + "\"/></w:style></w:styles>";
}

std::string twice_header_part(std::string_view text)
{
    return archive_xml_prolog() + "<w:hdr " + std::string(archive_word_namespaces) + "><w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p></w:hdr>";
}

std::string twice_document_part(std::string_view text)
{
    // rIdImage and rIdHeader have to match the ids in the relationships that
    // package_with_part_twice writes, or the picture and the header are not found.
    return archive_xml_prolog() + "<w:document " + std::string(archive_word_namespaces) + "><w:body><w:p><w:r><w:t>" + std::string(text)
        + "</w:t></w:r></w:p><w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
          "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"image1.png\"/>"
          "<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImage\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline>"
          "</w:drawing></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:body></w:document>";
}

// Without the png default, image1.png has no content type, which is how the second copy of this
// part differs from the first.
std::string twice_content_types(bool with_png)
{
    return archive_xml_prolog()
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        + std::string(with_png ? "<Default Extension=\"png\" ContentType=\"image/png\"/>" : "")
        + "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
          "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
          "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
          "</Types>";
}

// A PNG of one pixel; `last` is its last byte.
std::string twice_png(unsigned char last)
{
    static unsigned char const png[] = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x7E, 0x9B, 0x55, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0x0F, 0x00, 0x01, 0x01, 0x01, 0x00, 0x1B,
        0xB6, 0xEE, 0x56, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82 };
    std::string bytes(reinterpret_cast<char const*>(png), sizeof png);
    // Copies that differ in their last byte are two different files.
    bytes.back() = static_cast<char>(last);
    return bytes;
}

}

ZipBytes::RawEntry deflated_entry(std::string name, std::string_view bytes)
{
    uint32_t crc = 0;
    std::string payload = deflate_repeated(bytes, 1, crc);
    // Method 8 is deflate. The size is that of the uncompressed bytes and is kept in 32 bits, so
    // the input has to be under 4 GiB.
    return ZipBytes::RawEntry { std::move(name), 8, std::move(payload), static_cast<uint32_t>(bytes.size()), crc, 0 };
}

std::string deep_entry_name(size_t levels, std::string_view file_name)
{
    std::string name;
    // Two characters a level: 2 levels and "x.docx" give "a/a/x.docx", 4 + 6 = 10.
    name.reserve(levels * 2 + file_name.size());
    for (size_t i = 0; i < levels; ++i)
        name += "a/";
    name += file_name;
    return name;
}

std::string zip_bomb(size_t entries, uint64_t entry_size)
{
    // Zeros with one byte of a simple sequence every 1,500 bytes or so: about 360 times smaller
    // deflated.
    constexpr size_t slice_size = 1 << 20;
    std::string slice(slice_size, '\0');
    // A fixed seed gives the same archive in each run; the unsigned arithmetic wraps by
    // definition.
    uint32_t state = 12345;
    for (size_t i = 0; i < slice_size; i += 1499) {
        state = state * 1103515245u + 12345u;
        // The remainder is 0 to 254, so the byte is 1 to 255 and stands out from the zeros. A
        // slice of 1,048,576 bytes gets 700 of them.
        slice[i] = static_cast<char>(1 + ((state >> 16) % 255));
    }
    uint32_t crc = 0;
    // The size is cut down to whole slices, with one as the least: 2,500,000 gives 2 slices, or
    // 2,097,152 bytes, and 0 gives 1,048,576.
    std::string const data = deflate_repeated(slice, std::max<uint64_t>(entry_size / slice_size, 1), crc);
    std::vector<ZipBytes::RawEntry> written;
    for (size_t i = 1; i <= entries; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "bomb/bomb-%02zu.docx", i);
        // The declared size uses the same rounded count as the data, so the two agree as long as
        // it fits in 32 bits.
        written.push_back(ZipBytes::RawEntry { name, 8, data, static_cast<uint32_t>(std::max<uint64_t>(entry_size / slice_size, 1) * slice_size), crc, 0 });
    }
    return ZipBytes::build(written);
}

std::string package_with_part_twice(std::string_view part)
{
    std::vector<ZipBytes::RawEntry> entries;
    auto add = [&](std::string name, std::string const& bytes) { entries.push_back(deflated_entry(std::move(name), bytes)); };
    // The ordinary entries come first and in full, so a repeated name lies at the end of the list.
    add("[Content_Types].xml", twice_content_types(true));
    add("_rels/.rels", archive_xml_prolog()
            + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
              "</Relationships>");
    add("word/_rels/document.xml.rels", archive_xml_prolog()
            + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
              "<Relationship Id=\"rIdHeader\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"
              "<Relationship Id=\"rIdImage\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/>"
              "</Relationships>");
    add("word/document.xml", twice_document_part("The first copy of the agreement."));
    add("word/styles.xml", twice_styles_part("Normal"));
    add("word/header1.xml", twice_header_part("First copy of the header"));
    // 0x82 is the byte the table already ends with; the second copy gets 0x83, so it is as long
    // but not equal.
    add("word/media/image1.png", twice_png(0x82));
    // The second entry of the name: what other readers show.
    if (part == "word/document.xml")
        add(std::string(part), twice_document_part("SECOND COPY of the agreement."));
    else if (part == "word/styles.xml")
        add(std::string(part), twice_styles_part("SECOND COPY"));
    else if (part == "word/header1.xml")
        add(std::string(part), twice_header_part("SECOND COPY of the header"));
    else if (part == "word/media/image1.png")
        add(std::string(part), twice_png(0x83));
    else if (part == "[Content_Types].xml")
        add(std::string(part), twice_content_types(false));
    else if (!part.empty())
        throw std::runtime_error("package_with_part_twice: no second copy for this part");
    // A name outside the list has thrown by now, while an empty one has added nothing.
    return ZipBytes::build(entries);
}

}
