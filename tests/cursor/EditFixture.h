/*
 * Runs edit operations on an in-memory document for the tests and turns the result into strings
 * they can compare. Two helpers wrap a payload in an EditOp and apply it, at a caret or over a
 * range, with a fresh recording tape and a default identity. The rest read the body back as text
 * or XML, count matches or check the save.
 */
#pragma once

#include "CursorFixture.h"

#include "cursor/DecisionTape.h"
#include "cursor/EditOp.h"
#include "cursor/ElementText.h"
#include "support/CleanSave.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel::cursor::test {

// The text of each top-level element of the body, "/" between them.
inline std::string body_texts(docx::Docx const& document)
{
    std::string out;
    bool first = true;
    for (auto const& element : document.document.body.children) {
        if (element.is(docx::Kind::SectPr))
            continue;
        // A flag, not a test for empty output: after a first paragraph without text the separator
        // must still come, as in "/b".
        if (!first)
            out += "/";
        first = false;
        out += element_text(element);
    }
    return out;
}

inline std::optional<Cursor> at_caret(docx::Docx& document, EditOp::Payload payload, Cursor const& caret)
{
    auto tape = DecisionTape::recording();
    return EditOp::apply_at_caret(EditOp(std::move(payload)), document, caret, Identity {}, tape);
}

inline std::optional<EditTarget> over_range(docx::Docx& document, EditOp::Payload payload, Cursor const& first, Cursor const& second)
{
    // The ends go in twice, as the request's target and as arguments, in the order given, so a
    // backward range stays backward.
    EditRequest request(EditTarget::range(first, second), EditOp(std::move(payload)));
    auto tape = DecisionTape::recording();
    return EditOp::apply_to_range(std::move(request), document, first, second, Identity {}, tape);
}

// How often a piece of text stands in a string.
inline size_t occurrences(std::string_view text, std::string_view needle)
{
    size_t count = 0;
    // Steps on by one character, so overlapping matches count: "aa" stands twice in "aaa".
    for (size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

inline void expect_clean(docx::Docx const& document, std::string_view baseline = {})
{
    auto report = quarvel::test::check_clean_save(document, baseline);
    EXPECT_TRUE(report.clean()) << report.to_string();
}

// The whole body written out.
inline std::string body_xml(docx::Docx const& document)
{
    std::string out;
    for (auto const& element : document.document.body.children)
        out += xml_of(element);
    return out;
}

}
