#include "document/OcrCache.h"

#include "document/OpenDocument.h"
#include "stdx/AtomicFile.h"
#include "stdx/ByteReader.h"
#include "stdx/Paths.h"
#include "translations/CurrentLocale.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::document {

using rendering::LayoutBlock;
using rendering::LayoutBlockKind;
using rendering::LayoutGlyph;

namespace {

constexpr uint64_t glyph_size = 20;
constexpr uint64_t max_cache_size = 256ull << 20;

void put_u32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void put_u64(std::string& out, uint64_t value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void put_f32(std::string& out, float value)
{
    put_u32(out, std::bit_cast<uint32_t>(value));
}

bool is_scalar_value(uint32_t code_point)
{
    return code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
}

// The rectangle grows by the glyph's corners; a NaN coordinate leaves its bound as it was.
void widen(rendering::Rect& rect, rendering::Rect const& by)
{
    rect.add_point({ by.min_x, by.min_y });
    rect.add_point({ by.max_x, by.max_y });
}

// The lines of a paragraph record, in order.
std::vector<LayoutBlock const*> lines_of(LayoutBlock const& paragraph)
{
    std::vector<LayoutBlock const*> lines;
    if (paragraph.kind == LayoutBlockKind::Line) {
        lines.push_back(&paragraph);
        return lines;
    }
    for (auto const& child : paragraph.children) {
        if (child.kind == LayoutBlockKind::Line)
            lines.push_back(&child);
    }
    return lines;
}

}

stdx::ErrorOr<std::string> ocr_cache_path(std::string_view document_path, uint64_t page)
{
    std::string name = display_file_name(document_path);
    if (name == document_path && (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".."))
        return stdx::Report("path does not have a valid filename");
    return stdx::join_path(stdx::join_path(stdx::metadata_dir(document_path), "ocr"), name + "-" + std::to_string(page) + ".bin");
}

std::string encode_ocr_text(std::span<LayoutBlock const> paragraphs)
{
    std::string out;
    put_u64(out, paragraphs.size());
    for (auto const& paragraph : paragraphs) {
        auto lines = lines_of(paragraph);
        put_u64(out, lines.size());
        for (auto const* line : lines) {
            put_u64(out, line->glyphs.size());
            for (auto const& glyph : line->glyphs) {
                // Glyphs that carry no character are kept as spaces.
                put_u32(out, glyph.has_code_point() ? glyph.code_point : 0x20);
                rendering::Rect rect = glyph.has_rect() ? glyph.rect : rendering::Rect {};
                put_f32(out, rect.min_x);
                put_f32(out, rect.min_y);
                put_f32(out, rect.max_x);
                put_f32(out, rect.max_y);
            }
        }
    }
    return out;
}

std::optional<std::vector<LayoutBlock>> decode_ocr_text(std::string_view bytes)
{
    stdx::ByteReader in(bytes);
    uint64_t const paragraph_count = in.u64be();
    // Every paragraph takes at least its line count.
    if (in.failed() || paragraph_count > in.remaining() / 8)
        return std::nullopt;
    std::vector<LayoutBlock> paragraphs;
    paragraphs.reserve(paragraph_count);
    for (uint64_t p = 0; p < paragraph_count; ++p) {
        uint64_t const line_count = in.u64be();
        if (in.failed() || line_count > in.remaining() / 8)
            return std::nullopt;
        LayoutBlock paragraph;
        paragraph.kind = LayoutBlockKind::Paragraph;
        paragraph.rect = rendering::Rect::empty();
        paragraph.children.reserve(line_count);
        for (uint64_t l = 0; l < line_count; ++l) {
            uint64_t const glyph_count = in.u64be();
            if (in.failed() || glyph_count > in.remaining() / glyph_size)
                return std::nullopt;
            LayoutBlock line;
            line.kind = LayoutBlockKind::Line;
            line.rect = rendering::Rect::empty();
            line.glyphs.reserve(glyph_count);
            for (uint64_t g = 0; g < glyph_count; ++g) {
                LayoutGlyph glyph;
                glyph.kind = 1;
                uint32_t character = in.u32be();
                glyph.code_point = is_scalar_value(character) ? character : 0x20;
                glyph.rect.min_x = in.f32be();
                glyph.rect.min_y = in.f32be();
                glyph.rect.max_x = in.f32be();
                glyph.rect.max_y = in.f32be();
                glyph.color = 0xFF000000u;
                widen(line.rect, glyph.rect);
                line.glyphs.push_back(glyph);
            }
            widen(paragraph.rect, line.rect);
            paragraph.children.push_back(std::move(line));
        }
        paragraphs.push_back(std::move(paragraph));
    }
    return paragraphs;
}

std::optional<std::vector<LayoutBlock>> read_ocr_cache(std::string_view document_path, uint64_t page)
{
    auto cache_path = ocr_cache_path(document_path, page);
    if (cache_path.is_error())
        return std::nullopt;
    int fd = ::open(cache_path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    std::string bytes;
    bool readable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= max_cache_size;
    if (readable) {
        // A document changed after its text was recognised has other text.
        struct stat document_info;
        std::string document(document_path);
        if (::stat(document.c_str(), &document_info) == 0 && document_info.st_mtim.tv_sec > info.st_mtim.tv_sec)
            readable = false;
    }
    if (readable) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        bytes.resize(done);
    }
    ::close(fd);
    if (!readable)
        return std::nullopt;
    return decode_ocr_text(bytes);
}

stdx::ErrorOr<void> write_ocr_cache(std::string_view document_path, uint64_t page, std::span<LayoutBlock const> paragraphs)
{
    auto cache_path = TRY(ocr_cache_path(document_path, page));
    std::string metadata = stdx::metadata_dir(document_path);
    std::string folder = stdx::join_path(metadata, "ocr");
    for (auto const& path : { metadata, folder }) {
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return stdx::Report(translations::file_text("errors.files.cannot_create", path, std::strerror(errno)));
    }
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return stdx::Report(translations::file_text("errors.files.not_a_folder", folder));
    // A folder made by an earlier version for everyone is made private.
    if ((info.st_mode & 0077) != 0 && info.st_uid == ::geteuid())
        ::chmod(folder.c_str(), 0700);
    stdx::AtomicFile::Options options;
    options.place = stdx::AtomicFile::TemporaryPlace::TargetFolder;
    options.mode = 0600;
    return stdx::AtomicFile::write(cache_path, encode_ocr_text(paragraphs), options);
}

}
