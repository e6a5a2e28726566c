#include "comparison/ReplacementEdits.h"

#include "CursorFixture.h"
#include "comparison/SeededTexts.h"
#include "comparison/SequenceMatcher.h"
#include "comparison/TokenPackage.h"
#include "cursor/ElementText.h"
#include "document/Editor.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "xml/Escape.h"

#include <gtest/gtest.h>

namespace quarvel::document {

namespace {

using comparison::TokenPackage;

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
std::string size_at(docx::Docx const& document, cursor::Cursor start)
{
    start.is_after_character = true;
    auto const* run = cursor::run_at_pointer(start, document);
    if (!run || !run->rpr() || !run->rpr()->sz())
        return "none";
    return std::string(run->rpr()->sz()->val.text());
}

}

// Replacement edits applied through the edit transaction, one request at a time as the
// assistant's tools apply them, to a document whose paragraphs are the old pieces: its
// paragraphs are then exactly the new pieces, the tokens that stay keep their runs'
// formatting, and undoing every step gives back the old pieces.
TEST(ReplacementEdits, SeededTextsAppliedThroughTheEditTransaction)
{
    quarvel::test::SeededTexts texts(3131);
    for (int round = 0; round < 300; ++round) {
        std::string old_text = texts.text();
        std::string new_text = round % 2 == 0 ? texts.revised(old_text) : texts.text();
        SCOPED_TRACE("'" + old_text + "' -> '" + new_text + "'");
        auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/replace.docx", document_of(old_text)));
        auto existing = TokenPackage::from_story(cursor::Story::body(), handle.read()->docx);
        auto wanted = TokenPackage::from_text(new_text);
        ASSERT_EQ(existing.tokens, TokenPackage::from_text(old_text).tokens);

        Editor editor;
        auto requests = comparison::edits_for_replacement(existing, wanted.tokens);
        for (auto& request : requests)
            ASSERT_EQ(apply_locked(editor, *handle.write(), std::move(request)), ApplyOutcome::Applied);

        auto record = handle.write();
        ASSERT_EQ(paragraph_texts(record->docx), pieces_of(new_text));
        auto after = TokenPackage::from_story(cursor::Story::body(), record->docx);
        ASSERT_EQ(after.tokens, wanted.tokens);
        docx::Docx const before = document_of(old_text);
        for (auto const& opcode : comparison::SequenceMatcher::opcodes(std::span<std::string const>(existing.tokens), std::span<std::string const>(wanted.tokens))) {
            if (opcode.tag != comparison::OpcodeTag::Equal)
                continue;
            for (uint64_t k = 0; k < opcode.i2 - opcode.i1; ++k) {
                if (existing.tokens[opcode.i1 + k] == "\n")
                    continue;
                EXPECT_EQ(size_at(record->docx, after.token_start(opcode.j1 + k)), size_at(before, existing.token_start(opcode.i1 + k))) << "token " << opcode.i1 + k;
            }
        }

        for (size_t step = 0; step < requests.size(); ++step)
            undo(*record);
        ASSERT_EQ(paragraph_texts(record->docx), pieces_of(old_text));
    }
}

}
