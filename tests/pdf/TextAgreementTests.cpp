// The words of every page against pdftotext's: PDFs made by LibreOffice from corpus documents
// (tests/pdf/data/text) and the corpus's own PDFs, with the words pdftotext reads on each page
// in tests/pdf/data/pdftotext-words.tsv (scripts/pdf-text-oracles.py takes both outside CI).
// QUARVEL_PDF_TEXT_DIR and QUARVEL_PDF_TEXT_WORDS check another folder against its own table.
#include "support/TestSupport.h"

#include "comparison/SequenceMatcher.h"
#include "cursor/PageQueries.h"
#include "pdf/PdfOpen.h"
#include "stdx/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <unordered_map>

namespace quarvel::pdf {
namespace {

using Words = std::vector<std::string>;

struct OraclePage {
    std::string file;
    uint64_t page { 0 };
    Words words;
};

std::filesystem::path text_dir()
{
    if (char const* folder = std::getenv("QUARVEL_PDF_TEXT_DIR"); folder && *folder)
        return folder;
    return std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/pdf/data/text";
}

std::filesystem::path words_table()
{
    if (char const* table = std::getenv("QUARVEL_PDF_TEXT_WORDS"); table && *table)
        return table;
    return std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/pdf/data/pdftotext-words.tsv";
}

// pdftotext keeps the Latin ligature characters (U+FB00 to U+FB06) that the page text reads as
// the letters they join.
std::string with_ligature_letters(std::string word)
{
    static std::pair<std::string_view, std::string_view> const ligatures[] = {
        { "\uFB00", "ff" }, { "\uFB01", "fi" }, { "\uFB02", "fl" }, { "\uFB03", "ffi" }, { "\uFB04", "ffl" }, { "\uFB05", "\u017Ft" }, { "\uFB06", "st" },
    };
    for (auto const& [ligature, letters] : ligatures) {
        for (size_t at = word.find(ligature); at != std::string::npos; at = word.find(ligature, at + letters.size()))
            word.replace(at, ligature.size(), letters);
    }
    return word;
}

std::vector<OraclePage> read_oracle()
{
    std::vector<OraclePage> pages;
    std::istringstream table(quarvel::test::read_file(words_table()));
    std::string row;
    while (std::getline(table, row)) {
        std::vector<std::string> fields;
        size_t start = 0;
        while (true) {
            size_t tab = row.find('\t', start);
            fields.push_back(row.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (fields.size() < 2)
            continue;
        OraclePage page { fields[0], std::stoull(fields[1]), {} };
        for (size_t k = 2; k < fields.size(); ++k)
            page.words.push_back(with_ligature_letters(fields[k]));
        pages.push_back(std::move(page));
    }
    return pages;
}

std::filesystem::path pdf_path(std::string const& name)
{
    constexpr std::string_view corpus = "corpus:";
    if (name.starts_with(corpus))
        return quarvel::test::corpus_dir() / name.substr(corpus.size());
    return text_dir() / name;
}

// The words of a page's text as copy and search read it, lines in their order. pdftotext
// joins a line that ends in a hyphen to the next without the hyphen; so are ours here.
Words page_words(rendering::PageLayout const& page)
{
    std::vector<std::u32string> lines;
    for (auto const& block : page.body) {
        for (auto const& line : block.children) {
            std::u32string text;
            for (auto const& glyph : line.glyphs) {
                if (glyph.has_code_point())
                    text.push_back(char32_t(glyph.code_point));
            }
            while (!text.empty() && is_white_space(text.back()))
                text.pop_back();
            lines.push_back(std::move(text));
        }
    }
    Words words;
    std::string word;
    auto end_word = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        std::u32string const& line = lines[i];
        bool const joins = i + 1 < lines.size() && line.size() > 1 && line.back() == U'-';
        for (size_t c = 0; c < line.size() - (joins ? 1 : 0); ++c) {
            if (is_white_space(line[c]))
                end_word();
            else
                stdx::append_utf8(word, line[c]);
        }
        if (!joins)
            end_word();
    }
    end_word();
    return words;
}

// Twice the matched words over the words of both sides, as difflib's ratio (without junk).
struct Agreement {
    uint64_t pages { 0 };
    uint64_t equal_pages { 0 };
    uint64_t matched { 0 };
    uint64_t total { 0 };

    double equal_share() const { return pages ? double(equal_pages) / double(pages) : 1; }
    double ratio() const { return total ? 2.0 * double(matched) / double(total) : 1; }
};

uint64_t matched_words(Words const& a, Words const& b)
{
    std::unordered_map<std::string, uint32_t> ids;
    auto intern = [&](Words const& words) {
        std::vector<uint32_t> out;
        out.reserve(words.size());
        for (auto const& word : words)
            out.push_back(ids.emplace(word, uint32_t(ids.size())).first->second);
        return out;
    };
    auto left = intern(a);
    auto right = intern(b);
    uint64_t matched = 0;
    for (auto const& block : comparison::SequenceMatcher::matching_blocks(left, right))
        matched += block.size;
    return matched;
}

// The words of `a` that `b` does not hold as often, in `a`'s order.
Words only_in(Words const& a, Words const& b)
{
    std::unordered_map<std::string, int64_t> counts;
    for (auto const& word : b)
        ++counts[word];
    Words out;
    for (auto const& word : a) {
        if (--counts[word] < 0)
            out.push_back(word);
    }
    return out;
}

std::string joined(Words const& words, size_t limit = 60)
{
    std::string out;
    for (size_t i = 0; i < words.size() && i < limit; ++i)
        out += (i ? " " : "") + words[i];
    return out;
}

TEST(PdfText, WordsAgreeWithPdftotext)
{
    auto const oracle = read_oracle();
    ASSERT_FALSE(oracle.empty()) << words_table();
    std::map<std::string, std::vector<OraclePage const*>> by_file;
    for (auto const& page : oracle)
        by_file[page.file].push_back(&page);

    // LibreOffice's PDFs of agreements, of the other test documents, and the corpus's PDFs.
    Agreement agreements;
    Agreement test_files;
    Agreement corpus;
    std::vector<std::string> differences;
    for (auto const& [file, pages] : by_file) {
        SCOPED_TRACE(file);
        std::string bytes = quarvel::test::read_file(pdf_path(file));
        ASSERT_FALSE(bytes.empty()) << pdf_path(file);
        Ocr ocr = Ocr::create();
        auto document = pdf_open(ocr, file, std::move(bytes));
        ASSERT_FALSE(document.is_error());
        ASSERT_TRUE(document->canvas.has_value());
        auto const laid_out = document->canvas->pages();
        Agreement& group = file.starts_with("legal/") ? agreements : file.starts_with("corpus:") ? corpus : test_files;
        for (auto const* page : pages) {
            ASSERT_LE(page->page, laid_out.size()) << "pdftotext reads more pages";
            Words ours = page_words(*laid_out[page->page - 1]->layout());
            uint64_t matched = matched_words(ours, page->words);
            ++group.pages;
            group.matched += matched;
            group.total += ours.size() + page->words.size();
            if (ours == page->words) {
                ++group.equal_pages;
                continue;
            }
            differences.push_back(file + " page " + std::to_string(page->page) + "\n  ours:      " + joined(ours) + "\n  pdftotext: " + joined(page->words)
                + "\n  only ours:      " + joined(only_in(ours, page->words)) + "\n  only pdftotext: " + joined(only_in(page->words, ours)));
        }
    }
    auto report = [](char const* name, Agreement const& group) {
        std::printf("%s: %llu of %llu pages with pdftotext's words (%.1f %%), word-sequence ratio %.4f\n", name,
            static_cast<unsigned long long>(group.equal_pages), static_cast<unsigned long long>(group.pages), 100 * group.equal_share(), group.ratio());
    };
    report("agreements", agreements);
    report("test files", test_files);
    report("corpus PDFs", corpus);
    if (std::getenv("QUARVEL_PDF_TEXT_DIFFERENCES")) {
        for (auto const& difference : differences)
            std::printf("%s\n", difference.c_str());
    }
    // Floors under today's figures (agreements 99.6 % and 1.0000, test files 100 % and 1.0000,
    // corpus 0.9435): the corpus's PDFs differ mostly in how the two libraries read TeX's math
    // fonts and its dotted leaders.
    if (std::getenv("QUARVEL_PDF_TEXT_DIR"))
        return;
    EXPECT_GE(agreements.equal_share(), 0.99);
    EXPECT_GE(agreements.ratio(), 0.999);
    EXPECT_GE(test_files.equal_share(), 0.99);
    EXPECT_GE(test_files.ratio(), 0.999);
    EXPECT_GE(corpus.ratio(), 0.94);
}

}
}
