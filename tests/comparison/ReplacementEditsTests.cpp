#include "comparison/ReplacementEdits.h"

#include "comparison/Revision.h"
#include "comparison/SequenceMatcher.h"
#include "cursor/CursorFixture.h"
#include "cursor/ElementText.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "stdx/Utf8.h"
#include "xml/Escape.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>

namespace {

using namespace quarvel;
using namespace quarvel::comparison;
using cursor::Cursor;
using cursor::EditRequest;

// A request as text: "insert (piece,char[+]) 'text'" or "delete (piece,char[+])-(piece,char[+])".
std::string describe(Cursor const& at)
{
    std::string out = "(";
    out += std::to_string(at.path.offsets[0]);
    out += ',';
    out += std::to_string(at.char_i);
    out += at.is_after_character ? "+)" : ")";
    return out;
}

std::vector<std::string> describe(std::vector<EditRequest> const& requests)
{
    std::vector<std::string> out;
    for (auto const& request : requests) {
        EXPECT_TRUE(request.explicit_position);
        if (auto const* insert = request.op.get<cursor::edit::InsertStyledText>()) {
            EXPECT_FALSE(request.target.is_range());
            EXPECT_FALSE(insert->run_properties.has_value());
            out.push_back("insert " + describe(request.target.first) + " '" + insert->text + "'");
        } else if (request.op.get<cursor::edit::DeleteForward>()) {
            EXPECT_TRUE(request.target.is_range());
            out.push_back("delete " + describe(request.target.first) + "-" + describe(request.target.second));
        } else {
            ADD_FAILURE() << "unexpected operation " << request.op.kind();
        }
    }
    return out;
}

std::vector<EditRequest> edits(std::string const& existing, std::string const& replacement)
{
    auto package = TokenPackage::from_text(existing);
    auto wanted = TokenPackage::from_text(replacement);
    return edits_for_replacement(package, wanted.tokens);
}

// Applies requests to paragraphs of plain text, as the editing model does to a document whose
// top-level paragraphs are the pieces: a range is deleted whole, joining paragraphs where it
// crosses a paragraph end; a line break in inserted text splits the paragraph.
std::vector<std::u32string> applied(std::string const& existing, std::vector<EditRequest> const& requests)
{
    std::vector<std::u32string> paragraphs(1);
    for (size_t offset = 0; offset < existing.size();) {
        auto decoded = stdx::decode_utf8(existing, offset);
        char32_t c = decoded ? decoded->code_point : 0xFFFD;
        offset += decoded ? decoded->length : 1;
        if (c == U'|')
            paragraphs.emplace_back();
        else
            paragraphs.back() += c;
    }
    for (auto const& request : requests) {
        Cursor const& start = request.target.start();
        size_t p1 = start.path.offsets[0];
        size_t o1 = start.text_offset();
        EXPECT_LT(p1, paragraphs.size());
        EXPECT_LE(o1, paragraphs[p1].size());
        if (request.op.get<cursor::edit::DeleteForward>()) {
            Cursor const& end = request.target.end();
            size_t p2 = end.path.offsets[0];
            size_t o2 = end.text_offset();
            EXPECT_LT(p2, paragraphs.size());
            EXPECT_LE(o2, paragraphs[p2].size());
            paragraphs[p1] = paragraphs[p1].substr(0, o1) + paragraphs[p2].substr(o2);
            paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(p1 + 1), paragraphs.begin() + static_cast<std::ptrdiff_t>(p2 + 1));
        } else if (auto const* insert = request.op.get<cursor::edit::InsertStyledText>()) {
            std::u32string tail = paragraphs[p1].substr(o1);
            paragraphs[p1].resize(o1);
            size_t at = p1;
            for (size_t offset = 0; offset < insert->text.size();) {
                auto decoded = stdx::decode_utf8(insert->text, offset);
                char32_t c = decoded ? decoded->code_point : 0xFFFD;
                offset += decoded ? decoded->length : 1;
                if (c == U'\n')
                    paragraphs.insert(paragraphs.begin() + static_cast<std::ptrdiff_t>(++at), std::u32string());
                else
                    paragraphs[at] += c;
            }
            paragraphs[at] += tail;
        }
    }
    return paragraphs;
}

}

TEST(ReplacementEdits, Cases)
{
    struct Case {
        std::string existing;
        std::string replacement;
        std::vector<std::string> expected;
    };
    std::vector<Case> const cases = {
        { "The same text.", "The same text.", {} },
        { "The rent is due monthly.", "The rent is due weekly.", { "delete (0,16)-(0,23)", "insert (0,16) 'weekly'" } },
        { "a", "a b", { "insert (0,0+) ' b'" } },
        { "a b", "", { "delete (0,0)-(0,2+)" } },
        { "x|y", "x|z", { "delete (1,0)-(1,0+)", "insert (1,0) 'z'" } },
        // Two changes: the later one first.
        { "one two three four", "one 2 three 4", { "delete (0,14)-(0,17+)", "insert (0,14) '4'", "delete (0,4)-(0,7)", "insert (0,4) '2'" } },
        { "keep|drop this|keep", "keep|keep", { "delete (1,0)-(2,0)" } },
        // An empty text, or one ending in an empty paragraph: the start of that paragraph, not
        // behind the character before it.
        { "", "new text", { "insert (0,0) 'new text'" } },
        { "a|", "a|b", { "insert (1,0) 'b'" } },
        { "a||", "a||b", { "insert (2,0) 'b'" } },
        { "x|", "", { "delete (0,0)-(1,0)" } },
        { "", "", {} },
    };
    for (Case const& c : cases)
        EXPECT_EQ(describe(edits(c.existing, c.replacement)), c.expected) << "'" << c.existing << "' -> '" << c.replacement << "'";
}

namespace {

// Seeded texts of words, punctuation, blanks, tabs and paragraph ends, and revisions of them.
class SeededTexts {
public:
    explicit SeededTexts(uint64_t seed)
        : m_random(seed)
    {
    }

    std::string text()
    {
        std::string out;
        for (size_t n = m_random() % 40; n > 0; --n)
            out += piece();
        return out;
    }

    // A few pieces inserted and short stretches deleted, at character boundaries.
    std::string revised(std::string base)
    {
        for (size_t n = m_random() % 6; n > 0; --n) {
            size_t at = base.empty() ? 0 : m_random() % (base.size() + 1);
            while (at < base.size() && is_continuation_byte(base[at]))
                ++at;
            if (m_random() % 2 == 0 || base.empty()) {
                base.insert(at, piece());
            } else {
                size_t end = std::min(base.size(), at + 1 + m_random() % 8);
                while (end < base.size() && is_continuation_byte(base[end]))
                    ++end;
                base.erase(at, end - at);
            }
        }
        return base;
    }

private:
    static bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
    std::string const& piece() { return m_pieces[m_random() % m_pieces.size()]; }

    std::mt19937_64 m_random;
    std::vector<std::string> const m_pieces = { "rent", "Tenant", "shall", "pay", "the", "\u00A3", "5", ",", ".", " ", " ", "  ", "\t", "|", "(", ")", "\u2019", "\u2014", "...", "caf\u00E9", "20.000" };
};

}

TEST(ReplacementEdits, SeededTextsComeOutAsTheReplacement)
{
    SeededTexts texts(31);
    auto expected_paragraphs = [](std::string const& text) { return applied(text, {}); };
    for (int round = 0; round < 2000; ++round) {
        std::string old_text = texts.text();
        std::string new_text = round % 3 == 0 ? texts.text() : texts.revised(old_text);
        auto requests = edits(old_text, new_text);
        ASSERT_EQ(applied(old_text, requests), expected_paragraphs(new_text)) << "'" << old_text << "' -> '" << new_text << "'";
    }
}

namespace {

// A body whose paragraphs are the pieces of a text between vertical bars, each token a run of
// its own with a font size no other run has.
docx::Docx document_of(std::string const& text)
{
    auto package = TokenPackage::from_text(text);
    std::string body = "<w:p>";
    for (size_t k = 0; k < package.tokens.size(); ++k) {
        if (package.tokens[k] == "\n") {
            body += "</w:p><w:p>";
            continue;
        }
        std::string escaped;
        xml::append_escaped_text(escaped, package.tokens[k]);
        body += "<w:r><w:rPr><w:sz w:val=\"" + std::to_string(10 + k) + "\"/></w:rPr><w:t xml:space=\"preserve\">" + escaped + "</w:t></w:r>";
    }
    body += "</w:p>";
    return cursor::test::make_document(body);
}

std::vector<std::string> paragraph_texts(docx::Docx const& document)
{
    std::vector<std::string> texts;
    for (auto const& element : document.document.body.children)
        texts.push_back(cursor::element_text(element));
    return texts;
}

std::vector<std::string> pieces_of(std::string const& text)
{
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == '|')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// The w:sz of the run holding a token's first character.
std::string size_at(docx::Docx const& document, Cursor start)
{
    start.is_after_character = true;
    auto const* run = cursor::run_at_pointer(start, document);
    if (!run || !run->rpr() || !run->rpr()->sz())
        return "none";
    return std::string(run->rpr()->sz()->val.text());
}

}

// Replacement edits carried out on a document whose paragraphs are the old pieces give exactly
// the new pieces as its paragraphs, and the tokens that stay keep their runs' formatting.
TEST(ReplacementEdits, SeededTextsInADocument)
{
    SeededTexts texts(3131);
    for (int round = 0; round < 300; ++round) {
        std::string old_text = texts.text();
        std::string new_text = round % 2 == 0 ? texts.revised(old_text) : texts.text();
        SCOPED_TRACE("'" + old_text + "' -> '" + new_text + "'");
        docx::Docx document = document_of(old_text);
        auto existing = TokenPackage::from_story(cursor::Story::body(), document);
        auto wanted = TokenPackage::from_text(new_text);
        ASSERT_EQ(existing.tokens, TokenPackage::from_text(old_text).tokens);
        test::apply_replacement_edits(document, edits_for_replacement(existing, wanted.tokens));
        ASSERT_EQ(paragraph_texts(document), pieces_of(new_text));

        auto after = TokenPackage::from_story(cursor::Story::body(), document);
        ASSERT_EQ(after.tokens, wanted.tokens);
        docx::Docx before = document_of(old_text);
        for (auto const& opcode : SequenceMatcher::opcodes(std::span<std::string const>(existing.tokens), std::span<std::string const>(wanted.tokens))) {
            if (opcode.tag != OpcodeTag::Equal)
                continue;
            for (uint64_t k = 0; k < opcode.i2 - opcode.i1; ++k) {
                if (existing.tokens[opcode.i1 + k] == "\n")
                    continue;
                EXPECT_EQ(size_at(document, after.token_start(opcode.j1 + k)), size_at(before, existing.token_start(opcode.i1 + k))) << "token " << opcode.i1 + k;
            }
        }
    }
}
