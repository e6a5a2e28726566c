/*
 * Checks the edit requests that turn one text into another, by their exact description for chosen
 * pairs and by their effect for seeded pairs. Both tests get the requests through edits(), which
 * splits both texts into tokens first. The seeded test then carries the requests out on a
 * plain-text model and compares paragraphs. The model takes requests in list order and never
 * adjusts a later position, so the result is right only if earlier edits leave the later positions
 * valid. In the test texts "|" ends a paragraph, while inserted text carries a line break for it.
 */
#include "comparison/ReplacementEdits.h"

#include "comparison/SeededTexts.h"
#include "stdx/Utf8.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using namespace quarvel;
using namespace quarvel::comparison;
using cursor::Cursor;
using cursor::EditRequest;

// A request as text: "insert (piece,char[+]) 'text'" or "delete (piece,char[+])-(piece,char[+])".
std::string describe(Cursor const& at)
{
    // The "+" keeps two cursors apart that may mean the same place in the text. Going from "a" to
    // "a b", the insertion is expected at (0,0+), behind character 0, since there is no character
    // 1 to stand before.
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
    // Only the existing side is handed over as a package, since the requests name positions in it;
    // the replacement contributes just its tokens.
    auto package = TokenPackage::from_text(existing);
    auto wanted = TokenPackage::from_text(replacement);
    return edits_for_replacement(package, wanted.tokens);
}

// Applies requests to paragraphs of plain text, as the editing model does to a document whose
// top-level paragraphs are the pieces: a range is deleted whole, joining paragraphs where it
// crosses a paragraph end; a line break in inserted text splits the paragraph.
std::vector<std::u32string> applied(std::string const& existing, std::vector<EditRequest> const& requests)
{
    // Starting with one paragraph makes the empty text one empty paragraph, and "a||" three: "a"
    // and two empty ones.
    std::vector<std::u32string> paragraphs(1);
    for (size_t offset = 0; offset < existing.size();) {
        auto decoded = stdx::decode_utf8(existing, offset);
        char32_t c = decoded ? decoded->code_point : 0xFFFD;
        // A byte that does not decode counts as one replacement character and moves on by one
        // byte, so the loop ends on malformed input too.
        offset += decoded ? decoded->length : 1;
        if (c == U'|')
            paragraphs.emplace_back();
        else
            paragraphs.back() += c;
    }
    // Positions refer to the paragraphs as the requests before have left them. Turning "one two
    // three four" into "one 2 three 4", the edit at 14 comes first; were "two" replaced before it,
    // "four" would already start at 12.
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
            // Deleting (1,0)-(2,0) from "keep|drop this|keep" joins nothing with "keep" in
            // paragraph 1, then removes paragraph 2. Within a single paragraph p1 equals p2 and
            // the erased range is empty.
            paragraphs[p1] = paragraphs[p1].substr(0, o1) + paragraphs[p2].substr(o2);
            paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(p1 + 1), paragraphs.begin() + static_cast<std::ptrdiff_t>(p2 + 1));
        } else if (auto const* insert = request.op.get<cursor::edit::InsertStyledText>()) {
            // The text behind the insertion point is set aside because it belongs after the last
            // inserted paragraph: "x\ny" put into "ab" at 1 gives "ax" and "yb".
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
    // A replacement is a deletion followed by an insertion at the same start. The end of a range
    // stands before the next character if there is one, as (0,23) before the full stop, or else
    // behind the last, as (0,17+).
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

TEST(ReplacementEdits, SeededTextsComeOutAsTheReplacement)
{
    quarvel::test::SeededTexts texts(31);
    // With no requests applied() merely splits the text, so both sides of the comparison are
    // decoded the same way.
    auto expected_paragraphs = [](std::string const& text) { return applied(text, {}); };
    for (int round = 0; round < 2000; ++round) {
        std::string old_text = texts.text();
        // One round in three pairs two independent texts; the others compare a text with its light
        // revision.
        std::string new_text = round % 3 == 0 ? texts.text() : texts.revised(old_text);
        auto requests = edits(old_text, new_text);
        ASSERT_EQ(applied(old_text, requests), expected_paragraphs(new_text)) << "'" << old_text << "' -> '" << new_text << "'";
    }
}
