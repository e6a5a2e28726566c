/*
 * Supplies what the rendering tests share: fonts from built-in files, small text jobs, readable
 * dumps and whole documents laid out from disk. Laid-out text goes through row_texts or
 * dump_layout into plain strings, and expect_golden compares such a string with a stored file or
 * rewrites that file. For whole documents, LaidOutDocument opens and paginates, and
 * first_body_word picks a word from a page to compare. Environment variables choose the corpus,
 * the reference table and whether golden files are rewritten.
 */
#include "rendering/RenderingFixtures.h"

#include "rendering/LayoutPackage.h"
#include "rendering/framing/FramingFixture.h"

#include "rendering/shaping/TextCache.h"

#include "stdx/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <cstdio>

namespace quarvel::rendering::test {

FontBytes builtin_bytes(BuiltinFontFile file)
{
    return FontBytes { std::make_shared<FontData const>(FontData::borrowed(builtin_font_data(file))), 0 };
}

FontLibrary test_library()
{
    FontLibrary library = FontLibrary::startup();
    library.add_font("mono", builtin_bytes(BuiltinFontFile::LiberationMonoRegular));
    library.add_font("serif", builtin_bytes(BuiltinFontFile::LiberationSerifRegular));
    library.add_font("sans", builtin_bytes(BuiltinFontFile::LiberationSansRegular));
    return library;
}

std::unique_ptr<FontSet> test_font_set(float pixels_per_point)
{
    return std::make_unique<FontSet>(pixels_per_point, 4096, test_library());
}

RunFormat format(std::string const& family, float size)
{
    RunFormat result;
    // "noto" has a family of its own; other strings are taken as names, which must be in the
    // library used, such as the "mono" that test_library adds.
    result.font_family = family == "noto" ? FontFamily::noto() : FontFamily::named(family);
    result.font_size = size;
    return result;
}

std::shared_ptr<TextLayoutJob> single_section_job(std::string text, RunFormat const& run_format, float wrap_width)
{
    auto job = std::make_shared<TextLayoutJob>();
    // The section is made before the text is moved away, since its length could not be relied on
    // afterwards. The length is in bytes, so "é" in UTF-8 counts as 2.
    job->sections.push_back(TextSection { run_format, 0, static_cast<uint32_t>(text.size()), 0 });
    job->text = std::move(text);
    job->wrap_width = wrap_width;
    return job;
}

std::vector<std::string> row_texts(LaidOutText const& laid_out)
{
    std::vector<std::string> texts;
    for (auto const& row : laid_out.rows) {
        std::string text;
        for (auto const& glyph : row.glyphs) {
            // A visible sign lets a test tell a row ended by a newline from one ended by wrapping.
            if (glyph.chr == '\n')
                text.append("⏎");
            else
                stdx::append_utf8(text, glyph.chr);
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

void expect_golden(std::string const& name, std::string const& dump)
{
    auto path = std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests" / "rendering" / "golden" / (name + ".txt");
    // Being set is enough, whatever the value, even 0. Nothing is compared in that case, so the
    // test passes with any dump.
    if (std::getenv("QUARVEL_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << dump;
        return;
    }
    std::string expected = quarvel::test::read_file(path);
    // An empty file counts as missing. The assertion leaves just this function; the calling test
    // runs on.
    ASSERT_FALSE(expected.empty()) << "missing " << path;
    EXPECT_EQ(dump, expected) << name;
}

std::string dump_layout(LaidOutText const& laid_out)
{
    std::string out;
    char line[160];
    // Counts glyphs over all rows, and the end of a range is exclusive: rows of 5 and 3 glyphs
    // show as 0..5 and 5..8.
    size_t first_char = 0;
    for (size_t r = 0; r < laid_out.rows.size(); ++r) {
        auto const& row = laid_out.rows[r];
        std::snprintf(line, sizeof line, "row %zu chars %zu..%zu rect %.2f,%.2f %.2f,%.2f section %u\n", r, first_char, first_char + row.glyphs.size(),
            double(row.rect.min_x), double(row.rect.min_y), double(row.rect.max_x), double(row.rect.max_y), row.section_index_at_start);
        out.append(line);
        for (auto const& glyph : row.glyphs) {
            std::string shown;
            // Newlines and tabs are spelled out so that each glyph keeps to one line of the dump.
            if (glyph.chr == '\n')
                shown = "\\n";
            else if (glyph.chr == '\t')
                shown = "\\t";
            else
                stdx::append_utf8(shown, glyph.chr);
            std::snprintf(line, sizeof line, "  '%s' x %.2f advance %.2f\n", shown.c_str(), double(glyph.x), double(glyph.advance));
            out.append(line);
        }
        first_char += row.glyphs.size();
    }
    std::snprintf(line, sizeof line, "size %.2f x %.2f\n", double(laid_out.bounds().width()), double(laid_out.bounds().height()));
    out.append(line);
    return out;
}

namespace {

bool is_word_blank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == 0xA0 || c < 0x20;
}

}

std::string first_body_word(PaginatedPage const& page, bool labels)
{
    std::string word;
    bool done = false;
    // Once the word is complete, later lines return at once, because the walk over the page's
    // nodes is not cut short. A line without rows is passed over.
    auto visit = [&](ShapedLine const& line) {
        if (done || !line.row_text || line.row_text->rows.empty())
            return;
        // The row's glyphs are held in a variable of the loop, so they last as long as the loop
        // reads them.
        for (auto const laid_out = TextCache::row_glyphs(line.row_text); auto const& glyph : laid_out->rows.front().glyphs) {
            if (glyph.kind == paragraph_mark_glyph || (!labels && glyph.kind == static_cast<uint8_t>(GlyphKind::ListLabel)))
                continue;
            bool const blank = is_word_blank(glyph.chr);
            // Blanks before the word are skipped and the first one after it ends it: "  Clause 7"
            // gives "Clause".
            if (blank && !word.empty()) {
                done = true;
                return;
            }
            if (!blank)
                stdx::append_utf8(word, glyph.chr);
        }
        // The end of a line also ends the word, so it is never joined with the next line. A line
        // of blanks alone leaves the search open.
        if (!word.empty())
            done = true;
    };
    for (auto const& node : page.body) {
        if (!node.as_comment())
            node.for_each_line(visit);
    }
    return word.empty() ? "-" : word;
}

std::vector<std::filesystem::path> reference_and_legal_documents()
{
    // With QUARVEL_CORPUS set the corpus folder itself holds the documents, otherwise its docx
    // folder does.
    auto const folder = std::getenv("QUARVEL_CORPUS") ? quarvel::test::corpus_dir() : quarvel::test::corpus_dir() / "docx";
    char const* table = std::getenv("QUARVEL_REFERENCE_PAGES");
    std::istringstream lines(quarvel::test::read_file(table ? std::filesystem::path(table) : std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/rendering/data/reference-pages.tsv"));
    std::vector<std::filesystem::path> documents;
    std::string line;
    while (std::getline(lines, line)) {
        // The name is what stands before the first tab; lines with no tab or no name are passed
        // over. Nothing checks that the file exists.
        auto const tab = line.find('\t');
        if (tab != std::string::npos && tab > 0)
            documents.push_back(folder / line.substr(0, tab));
    }
    for (auto const& path : quarvel::test::files_with_extension(quarvel::test::shared_corpus_file("docx/legal"), ".docx"))
        documents.push_back(path);
    return documents;
}

LaidOutDocument::LaidOutDocument(std::filesystem::path const& path)
    : context(builtin_font_context())
{
    auto opened = docx::Docx::open(quarvel::test::read_file(path));
    // On failure the members stay as constructed, so callers must check shaped() before they use
    // the layout.
    if (opened.is_error())
        return;
    document = opened.release_value();
    LayoutPackage::update_until_paginated(context, layout, document, canvas, 2048);
}

std::shared_ptr<FontSetSlot> LaidOutDocument::slot() const
{
    // The scale must be the one the document was laid out at, because the key is made from it.
    return context.font_set(font_set_key(sanitize_pixels_per_point(1.0f)));
}

}
