/*
 * Turns the fonts a document embeds into registered ones, in two stages. The read stage goes
 * through the font table, inflates the named files from the archive within a byte budget, undoes
 * the key on their first bytes, lets FreeType try them and records names and bytes. The register
 * stage hands that record to the context's font registry and keeps a share of it in the result,
 * where registered_name looks faces up. Only the second stage touches the context.
 */
#include "rendering/EmbeddedFonts.h"

#include "docx/elements/fonts/FontKey.h"
#include "docx/parts/Archive.h"
#include "rendering/LayoutContext.h"
#include "rendering/fonts/FontNames.h"
#include "rendering/text/FreeTypeLibrary.h"
#include "stdx/Sha256.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <variant>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace quarvel::rendering {

namespace {

constexpr size_t obfuscated_length = 32;

bool freetype_opens(std::shared_ptr<FreeTypeLibrary> const& library, std::string_view bytes)
{
    // Held until after FT_Done_Face, because opening and closing a face both change the
    // FT_Library, which FreeType does not guard between threads.
    std::lock_guard lock(library->mutex());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library->handle(), reinterpret_cast<FT_Byte const*>(bytes.data()), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
        return false;
    FT_Done_Face(face);
    return true;
}

// The first bytes of the font file that the data and key make (see deobfuscate_font); the
// rest is the data's own.
std::string deobfuscated_head(std::string_view data, std::string_view font_key)
{
    // substr clamps, so data under 32 bytes gives a shorter head; callers go by head.size(), not
    // by the constant.
    std::string head(data.substr(0, obfuscated_length));
    auto key = docx::FontKey::from_hex_digits(font_key);
    if (!key)
        return head;
    for (auto const& order : { *key, key->reversed() }) {
        // Each order starts again from the stored bytes, as apply works in place.
        std::string candidate = head;
        order.apply(candidate);
        if (has_font_signature(candidate))
            return candidate;
    }
    return head;
}

// Why an entry's bytes are not there.
enum class Unread : uint8_t {
    // Missing, unreadable, larger than a font file may be.
    Skipped,
    // It would pass the document's budget.
    OverBudget,
};

// The entry's bytes in pages of their own, read whole once; at most `room` bytes.
std::variant<FontPages, Unread> read_font_file(docx::Docx const& document, std::string const& path, uint64_t room)
{
    if (!document.archive)
        return Unread::Skipped;
    auto const* entry = document.archive->find(path);
    // Tested on the size the entry claims, before any pages are reserved or anything is inflated.
    if (!entry || entry->size > EmbeddedFonts::max_font_size)
        return Unread::Skipped;
    if (entry->size > room)
        return Unread::OverBudget;
    auto pages = FontPages::reserve(static_cast<size_t>(entry->size));
    if (!pages)
        return Unread::Skipped;
    // An entry that inflates to more than it claims is damaged.
    auto read = document.archive->read_into(path, [&](std::string_view chunk) -> stdx::ErrorOr<void> {
        if (!pages->append(chunk))
            return stdx::Report("the font file is larger than its entry says");
        return {};
    });
    if (read.is_error())
        return Unread::Skipped;
    return std::move(*pages);
}

// The faces of one file, by the font file their keys make of it (the first bytes).
struct FileFaces {
    std::string path;
    std::vector<size_t> faces;
};

}

bool has_font_signature(std::string_view bytes)
{
    // The first signature needs its explicit length: read as a C string it would end at its
    // leading zero byte, and every font would start with the empty text that is left.
    static constexpr std::array<std::string_view, 5> signatures = {
        std::string_view("\x00\x01\x00\x00", 4), "OTTO", "ttcf", "true", "typ1"
    };
    if (bytes.size() < 4)
        return false;
    for (auto signature : signatures) {
        if (bytes.starts_with(signature))
            return true;
    }
    return false;
}

std::string deobfuscate_font(std::string data, std::string_view font_key)
{
    std::string head = deobfuscated_head(data, font_key);
    data.replace(0, head.size(), head);
    return data;
}

std::string embedded_font_name(std::string_view bytes)
{
    return "embedded font " + stdx::sha256_hex(bytes);
}

std::optional<std::string_view> EmbeddedFonts::registered_name(std::string_view lower_name, bool bold, bool italic) const
{
    if (empty())
        return std::nullopt;
    std::string base(lower_name);
    std::array<std::string, 4> candidates;
    size_t count = 0;
    // From the closest face to the plain one: a bold italic run of "foo sans" tries "foo sans bold
    // italic", "foo sans bold", "foo sans italic", then "foo sans". A bold run skips the italic
    // names, and a regular run tries the bare name alone. Four names at most, which is the size of
    // the array.
    if (bold && italic)
        candidates[count++] = base + " bold italic";
    if (bold)
        candidates[count++] = base + " bold";
    if (italic)
        candidates[count++] = base + " italic";
    candidates[count++] = base;
    for (size_t i = 0; i < count; ++i) {
        if (auto found = m_files->faces.find(candidates[i]); found != m_files->faces.end())
            return std::string_view(found->second);
    }
    return std::nullopt;
}

std::shared_ptr<EmbeddedFontFiles const> EmbeddedFonts::read(docx::Docx const& document, uint64_t max_document_bytes)
{
    auto fonts = std::make_shared<EmbeddedFontFiles>();
    auto faces = document.font_table.embedded_faces(document.part_path(docx::PartKind::FontTable));
    if (faces.empty())
        return fonts;

    // Each file once, in the order faces first name them.
    std::vector<FileFaces> files;
    // The keys are views into `faces`, which must not change while the map is in use. Faces naming
    // files a, b, a give a the faces 0 and 2, and b the face 1.
    std::map<std::string_view, size_t, std::less<>> file_of_path;
    for (size_t i = 0; i < faces.size(); ++i) {
        auto [found, added] = file_of_path.try_emplace(faces[i].part_path, files.size());
        if (added)
            files.push_back(FileFaces { faces[i].part_path, {} });
        files[found->second].faces.push_back(i);
    }

    // Names wait here by face index because files are worked through one by one, which is not the
    // order of the font table.
    std::vector<std::optional<std::string>> registered(faces.size());
    std::shared_ptr<FreeTypeLibrary> library;
    for (auto const& file : files) {
        // The subtraction cannot wrap: `bytes` grows only by sizes that were first found to fit in
        // what remains.
        auto read = read_font_file(document, file.path, max_document_bytes - fonts->bytes);
        if (auto const* unread = std::get_if<Unread>(&read)) {
            if (*unread == Unread::OverBudget)
                fonts->faces_over_budget += file.faces.size();
            // Later files still get their turn. With 4 MiB left, a 10 MiB file is passed over and
            // a 3 MiB one after it is read.
            continue;
        }
        FontPages raw = std::move(std::get<FontPages>(read));
        // Charged as soon as it is read, whatever FreeType says of it later.
        fonts->bytes += raw.size();
        // The keys of the faces may make different font files of it: one copy for each more.
        std::vector<std::pair<std::string, std::vector<size_t>>> variants;
        for (size_t face : file.faces) {
            // Comparing heads is enough, since the bytes after them are the same for every face of
            // the file.
            std::string head = deobfuscated_head(raw.view(), faces[face].font_key);
            auto same = std::find_if(variants.begin(), variants.end(), [&](auto const& variant) { return variant.first == head; });
            if (same == variants.end())
                variants.emplace_back(std::move(head), std::vector<size_t> { face });
            else
                same->second.push_back(face);
        }
        // The last variant takes the raw pages themselves, so the copies for the others have to
        // come before it. Three variants of a 5 MiB file cost two copies, 15 MiB of the budget in
        // all.
        for (size_t v = 0; v < variants.size(); ++v) {
            bool const last = v + 1 == variants.size();
            std::optional<FontPages> bytes;
            if (last) {
                bytes = std::move(raw);
            } else if (raw.size() <= max_document_bytes - fonts->bytes) {
                bytes = raw.copy();
                if (bytes)
                    fonts->bytes += bytes->size();
            } else {
                fonts->faces_over_budget += variants[v].second.size();
                continue;
            }
            if (!bytes)
                continue;
            // The head was cut from these same bytes, so it is never longer than they are.
            std::copy(variants[v].first.begin(), variants[v].first.end(), bytes->bytes().begin());
            std::string name = embedded_font_name(bytes->view());
            // Equal bytes have equal names, so two paths with the same content share one kept file
            // and FreeType is asked once.
            auto known = std::find_if(fonts->files.begin(), fonts->files.end(), [&](EmbeddedFontFile const& kept) { return kept.name == name; });
            if (known == fonts->files.end()) {
                if (!library)
                    library = FreeTypeLibrary::create();
                if (!freetype_opens(library, bytes->view()))
                    continue;
                fonts->files.push_back(EmbeddedFontFile { name, std::make_shared<FontData const>(FontData::owned(std::move(*bytes))) });
            }
            // Not reached for a file FreeType refuses: its faces keep an empty slot and get no
            // name below.
            for (size_t face : variants[v].second)
                registered[face] = name;
        }
    }
    // In font table order, so that of two faces with one load name the earlier entry wins, even
    // when its file was read later.
    for (size_t i = 0; i < faces.size(); ++i) {
        if (registered[i])
            fonts->faces.try_emplace(lower_font_name(faces[i].load_name()), std::move(*registered[i]));
    }
    return fonts;
}

EmbeddedFonts EmbeddedFonts::register_files(LayoutContext& context, std::shared_ptr<EmbeddedFontFiles const> files)
{
    EmbeddedFonts fonts;
    if (!files)
        return fonts;
    for (auto const& file : files->files) {
        if (context.font_registry.register_embedded_font(file.name, FontBytes { file.data, 0 }, files))
            context.fonts_changed = true;
    }
    // Moved only now, as the loop above passes `files` to the registry on every turn.
    fonts.m_files = std::move(files);
    return fonts;
}

EmbeddedFonts EmbeddedFonts::load(LayoutContext& context, docx::Docx const& document)
{
    return register_files(context, read(document));
}

}
