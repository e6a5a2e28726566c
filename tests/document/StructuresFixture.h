/*
 * Builds a docx model in memory: the body first, then the notes and the comment that its
 * references name by id, so an id changed in one place has to change in the other.
 */
#pragma once

#include "CursorFixture.h"

namespace quarvel::document::test {

// A small document with one of each structure the edits act on: a hyperlink, a table, a
// footnote, an endnote and a comment over a range.
inline docx::Docx structures_fixture()
{
    // The last cell holds an empty paragraph, not nothing, since a table cell needs at least one.
    auto model = cursor::test::make_document(
        "<w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:hyperlink w:anchor=\"target\"><w:r><w:t>the target</w:t></w:r></w:hyperlink></w:p>"
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
        "<w:tr><w:tc><w:p><w:r><w:t>a1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b1</w:t></w:r></w:p></w:tc></w:tr>"
        "<w:tr><w:tc><w:p><w:r><w:t>a2</w:t></w:r></w:p></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>"
        "<w:p><w:r><w:t>noted</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:t>and ended</w:t></w:r><w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p>"
        "<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:t>commented</w:t></w:r><w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>");
    // Ids -1 and 0 belong to the separators, so the first real note is 1. Footnotes and endnotes
    // are numbered apart, which is why both references can say 1.
    cursor::test::set_notes(model,
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
        "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>"
        "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>a note</w:t></w:r></w:p></w:footnote>",
        "<w:endnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:endnote>"
        "<w:endnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:endnote>"
        "<w:endnote w:id=\"1\"><w:p><w:r><w:endnoteRef/></w:r><w:r><w:t>an endnote</w:t></w:r></w:p></w:endnote>");
    // Id 0 ties this comment to the range's start, its end and the reference after it.
    cursor::test::set_comments(model, "<w:comment w:id=\"0\" w:author=\"A\" w:date=\"2024-01-01T00:00:00Z\"><w:p><w:r><w:t>why</w:t></w:r></w:p></w:comment>");
    return model;
}

}
