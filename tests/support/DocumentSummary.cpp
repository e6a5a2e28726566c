// Prints how this program reads a .docx, for comparing with another word processor's reading
// (scripts/libreoffice-check.sh): the body's text, one paragraph a line (table cells in order),
// then the counts of footnote, endnote and comment references and of tables.
#include "cursor/StoryWalk.h"
#include "docx/parts/Docx.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/T.h"
#include "support/TestSupport.h"

#include <cstdio>

using namespace quarvel;

namespace {

std::string roman(size_t number)
{
    static char const* const parts[] = { "m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i" };
    static size_t const values[] = { 1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1 };
    std::string out;
    for (size_t i = 0; i < 13; ++i) {
        for (; number >= values[i]; number -= values[i])
            out += parts[i];
    }
    return out;
}

size_t footnote_number = 0;
size_t endnote_number = 0;

// The text a reader sees: texts, tabs and breaks, and the marks of notes as LibreOffice numbers
// them by default (footnotes 1, 2, 3, endnotes i, ii, iii).
void append_plain(docx::Element const& element, std::string& out)
{
    if (element.is(docx::Kind::FootnoteReference)) {
        out.append(std::to_string(++footnote_number));
        return;
    }
    if (element.is(docx::Kind::EndnoteReference)) {
        out.append(roman(++endnote_number));
        return;
    }
    if (auto const* text = element.as<docx::T>()) {
        out.append(text->text);
        return;
    }
    if (element.is(docx::Kind::Tab)) {
        out.push_back('\t');
        return;
    }
    if (element.is(docx::Kind::Br)) {
        out.push_back(' ');
        return;
    }
    if (element.is(docx::Kind::Del) || !cursor::holds_content(element.kind()) || element.is(docx::Kind::P))
        return;
    if (auto children = element.children()) {
        for (auto const& child : *children)
            append_plain(child, out);
    }
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s document.docx\n", argv[0]);
        return 2;
    }
    auto bytes = quarvel::test::read_file(argv[1]);
    auto opened = docx::Docx::open(bytes);
    if (opened.is_error()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], opened.error().chain().c_str());
        return 1;
    }
    docx::Docx& document = *opened;
    cursor::for_each_paragraph(document.document.body.children, cursor::Story::body(), [&](docx::P const& paragraph, std::optional<cursor::Cursor> const&) {
        std::string line;
        for (auto const& child : paragraph.children)
            append_plain(child, line);
        std::printf("%s\n", line.c_str());
    });
    size_t footnotes = 0;
    size_t endnotes = 0;
    size_t comments = 0;
    size_t tables = 0;
    cursor::for_each_element(document, [&](docx::Element& element) {
        footnotes += element.is(docx::Kind::FootnoteReference);
        endnotes += element.is(docx::Kind::EndnoteReference);
        comments += element.is(docx::Kind::CommentReference);
        tables += element.is(docx::Kind::Tbl);
    });
    std::printf("footnotes: %zu\nendnotes: %zu\ncomments: %zu\ntables: %zu\n", footnotes, endnotes, comments, tables);
    return 0;
}
