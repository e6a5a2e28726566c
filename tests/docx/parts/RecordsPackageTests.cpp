// Field, note and content-control records opened from a package built here, saved and read
// back from the saved package: what the part held comes back, and the typed values are those
// the file gave.
#include "PackageFixture.h"

#include "docx/core/Descendants.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/fields/FldChar.h"
#include "docx/elements/fields/FldSimple.h"
#include "docx/elements/fields/Hyperlink.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/notes/NoteReference.h"
#include "docx/elements/run/T.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/parts/NoteInsertion.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

constexpr char const* main_namespaces = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A package whose document body (before its section properties) and footnotes part hold the
// given content; the footnotes part is there only when `footnotes` is given.
std::string records_package(std::string const& body, std::optional<std::string> const& footnotes = std::nullopt)
{
    std::string const section = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\" /></w:sectPr>";
    std::vector<std::pair<std::string, std::string>> entries = {
        { "[Content_Types].xml",
            std::string(declaration)
                + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                  "<Override PartName=\"/word/footnotes.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>"
                  "</Types>" },
        { "_rels/.rels", package_relationships_xml() },
        { "word/document.xml", std::string(declaration) + "<w:document " + main_namespaces + "><w:body>" + body + section + "</w:body></w:document>" },
    };
    if (footnotes) {
        entries.push_back({ "word/_rels/document.xml.rels", relationships_xml(relationship("rId1", "footnotes", "footnotes.xml")) });
        entries.push_back({ "word/footnotes.xml", std::string(declaration) + "<w:footnotes " + main_namespaces + ">" + *footnotes + "</w:footnotes>" });
    }
    return make_package(entries);
}

Docx open_records(std::string const& bytes)
{
    auto docx = Docx::open(bytes);
    EXPECT_FALSE(docx.is_error()) << docx.error().chain();
    return docx.release_value();
}

// What stands between the end of the part's root start tag and `end`, in the package saved
// from `docx`.
std::string saved_content(Docx const& docx, std::string const& entry, std::string const& root, std::string const& end)
{
    auto saved = docx.save_to_bytes();
    EXPECT_FALSE(saved.is_error()) << saved.error().chain();
    if (saved.is_error())
        return "<not saved>";
    std::string const xml = entry_bytes(*saved, entry);
    size_t const start = xml.find("<" + root);
    size_t const open_end = start == std::string::npos ? std::string::npos : xml.find('>', start);
    size_t const stop = xml.rfind(end);
    if (open_end == std::string::npos || stop == std::string::npos || stop < open_end)
        return "<no " + root + " in " + entry + ">";
    return xml.substr(open_end + 1, stop - open_end - 1);
}

// The body as saved, less its section properties.
std::string saved_body(Docx const& docx)
{
    std::string const body = saved_content(docx, "word/document.xml", "w:body", "</w:body>");
    return body.substr(0, body.rfind("<w:sectPr"));
}

std::string saved_footnotes(Docx const& docx)
{
    return saved_content(docx, "word/footnotes.xml", "w:footnotes", "</w:footnotes>");
}

// The first element of type `Record` in a list or below it.
template<typename Record>
Record const* first_below(std::span<Element const> list)
{
    Descendants walk(list);
    while (auto step = walk.next()) {
        if (step->type == WalkStep::Type::Visit) {
            if (auto const* record = step->element->as<Record>())
                return record;
        }
    }
    return nullptr;
}

// The body read again from the package saved from `docx`, written out.
std::string body_after_second_save(Docx const& docx)
{
    auto saved = docx.save_to_bytes();
    if (saved.is_error())
        return "<not saved>";
    return saved_body(open_records(*saved));
}

// A paragraph of one run of `content`.
std::string one_run_paragraph(std::string const& content)
{
    return "<w:p><w:r>" + content + "</w:r></w:p>";
}

}

// Elements inside an instruction text or a deleted text are kept as its children and written
// back where they stood in the text; the text itself is the text of the element alone.
TEST(RecordsPackage, ElementsInsideFieldInstructionsAndDeletedTextsAreWrittenBackInPlace)
{
    struct Case {
        std::string content;
        std::string written;
        std::string text;
        size_t children;
    };
    Case const cases[] = {
        { "<w:instrText>A<w:r/>B</w:instrText>", "<w:instrText>A<w:r></w:r>B</w:instrText>", "AB", 1 },
        { "<w:instrText xml:space=\"preserve\"> PAGE <w:x a=\"1\"><w:y/>in</w:x> \\* MERGEFORMAT</w:instrText>",
            "<w:instrText xml:space=\"preserve\"> PAGE <w:x a=\"1\"><w:y />in</w:x> \\* MERGEFORMAT</w:instrText>", " PAGE  \\* MERGEFORMAT", 1 },
        { "<w:instrText>a&amp;<w:x/>&lt;b</w:instrText>", "<w:instrText>a&amp;<w:x />&lt;b</w:instrText>", "a&<b", 1 },
        { "<w:instrText>A<w:instrText>B</w:instrText>C</w:instrText>", "<w:instrText>A<w:instrText>B</w:instrText>C</w:instrText>", "AC", 1 },
        { "<w:delText><w:x/>mid<w:y/></w:delText>", "<w:delText><w:x />mid<w:y /></w:delText>", "mid", 2 },
        { "<w:delText>old<w:x/><w:y/> text</w:delText>", "<w:delText>old<w:x /><w:y /> text</w:delText>", "old text", 2 },
        { "<w:delText><w:x/></w:delText>", "<w:delText><w:x /></w:delText>", "", 1 },
        { "<w:delText>\xC3\xA9<w:x/>\xC3\xA8</w:delText>", "<w:delText>\xC3\xA9<w:x />\xC3\xA8</w:delText>", "\xC3\xA9\xC3\xA8", 1 },
    };
    for (auto const& c : cases) {
        auto docx = open_records(records_package(one_run_paragraph(c.content)));
        EXPECT_TRUE(docx.diagnostics.empty()) << c.content;
        EXPECT_EQ(saved_body(docx), one_run_paragraph(c.written)) << c.content;
        EXPECT_EQ(body_after_second_save(docx), one_run_paragraph(c.written)) << c.content;
        auto const& body = docx.document.body.children;
        PlainText const* text = first_below<InstrText>(body);
        if (!text)
            text = first_below<DelText>(body);
        ASSERT_TRUE(text) << c.content;
        EXPECT_EQ(text->text, c.text) << c.content;
        EXPECT_EQ(text->children.size(), c.children) << c.content;
    }
}

// A note of any w:type but the three kinds of separator is a note of the text; a type word
// the file spells otherwise is written back as it was read.
TEST(RecordsPackage, NoteTypesAreTypedAndWrittenBackAsRead)
{
    struct Case {
        char const* type_attribute;
        std::optional<ST_FtnEdn> type;
        bool understood;
        bool separator;
    };
    Case const cases[] = {
        { "", std::nullopt, false, false },
        { " w:type=\"normal\"", ST_FtnEdn::Normal, true, false },
        { " w:type=\"separator\"", ST_FtnEdn::Separator, true, true },
        { " w:type=\"continuationSeparator\"", ST_FtnEdn::ContinuationSeparator, true, true },
        { " w:type=\"continuationNotice\"", ST_FtnEdn::ContinuationNotice, true, true },
        { " w:type=\"Separator\"", ST_FtnEdn::Normal, false, false },
        { " w:type=\"bogus\"", ST_FtnEdn::Normal, false, false },
        { " w:type=\"\"", ST_FtnEdn::Normal, false, false },
    };
    for (auto const& c : cases) {
        std::string const note = std::string("<w:footnote") + c.type_attribute + " w:id=\"3\"><w:p><w:r><w:t>Note text</w:t></w:r></w:p></w:footnote>";
        auto docx = open_records(records_package(one_run_paragraph("<w:footnoteReference w:id=\"3\"/>"), note));
        EXPECT_EQ(saved_footnotes(docx), note) << c.type_attribute;
        auto const* footnote = first_below<Footnote>(docx.footnotes.children);
        ASSERT_TRUE(footnote) << c.type_attribute;
        EXPECT_EQ(footnote->type(), c.type) << c.type_attribute;
        EXPECT_EQ(footnote->note_type.understood(), c.understood) << c.type_attribute;
        EXPECT_EQ(footnote->is_separator(), c.separator) << c.type_attribute;
        EXPECT_EQ(is_separator_note(docx.footnotes.children.front()), c.separator) << c.type_attribute;
    }
}

// Of a repeated w:sdtPr, w:sdtEndPr or w:sdtContent the last is in effect; every one is kept,
// the replaced ones written before it, so that the saved file has the same one in effect. A
// control is always written with its content.
TEST(RecordsPackage, ContentControlsKeepTheLastOfARepeatedChildInEffectAndLoseNone)
{
    std::string const p1 = "<w:sdtPr><w:tag w:val=\"first\"/></w:sdtPr>";
    std::string const p2 = "<w:sdtPr><w:tag w:val=\"second\"/></w:sdtPr>";
    std::string const p1_written = "<w:sdtPr><w:tag w:val=\"first\" /></w:sdtPr>";
    std::string const p2_written = "<w:sdtPr><w:tag w:val=\"second\" /></w:sdtPr>";
    std::string const c1 = "<w:sdtContent><w:p><w:r><w:t>one</w:t></w:r></w:p></w:sdtContent>";
    std::string const c2 = "<w:sdtContent><w:p><w:r><w:t>two</w:t></w:r></w:p></w:sdtContent>";
    std::string const e1 = "<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr>";
    std::string const e2 = "<w:sdtEndPr><w:rPr><w:i/></w:rPr></w:sdtEndPr>";
    std::string const e1_written = "<w:sdtEndPr><w:rPr><w:b /></w:rPr></w:sdtEndPr>";
    std::string const e2_written = "<w:sdtEndPr><w:rPr><w:i /></w:rPr></w:sdtEndPr>";
    struct Case {
        std::string sdt;
        std::string written;
        // The w:tag in effect, the text of the content in effect, whether end properties are.
        char const* tag;
        char const* text;
        bool end_properties;
    };
    Case const cases[] = {
        { "<w:sdt/>", "<w:sdt><w:sdtContent /></w:sdt>", nullptr, "", false },
        { "<w:sdt></w:sdt>", "<w:sdt><w:sdtContent /></w:sdt>", nullptr, "", false },
        { "<w:sdt>" + p1 + "</w:sdt>", "<w:sdt>" + p1_written + "<w:sdtContent /></w:sdt>", "first", "", false },
        { "<w:sdt>" + p1 + p2 + c1 + "</w:sdt>", "<w:sdt>" + p1_written + p2_written + c1 + "</w:sdt>", "second", "one", false },
        { "<w:sdt>" + c1 + c2 + "</w:sdt>", "<w:sdt>" + c1 + c2 + "</w:sdt>", nullptr, "two", false },
        { "<w:sdt>" + e1 + e2 + c1 + "</w:sdt>", "<w:sdt>" + e1_written + e2_written + c1 + "</w:sdt>", nullptr, "one", true },
        { "<w:sdt>" + c1 + p1 + c2 + p2 + "</w:sdt>", "<w:sdt>" + p1_written + p2_written + c1 + c2 + "</w:sdt>", "second", "two", false },
        { "<w:sdt>" + p1 + e1 + c1 + "<w:x/>" + p2 + c2 + "</w:sdt>",
            "<w:sdt>" + p1_written + p2_written + e1_written + c1 + c2 + "<w:x /></w:sdt>", "second", "two", true },
    };
    auto content_text = [](Sdt const& sdt) {
        auto const* text = first_below<T>(sdt.children);
        return text ? text->text.str() : std::string();
    };
    for (auto const& c : cases) {
        auto docx = open_records(records_package(c.sdt));
        EXPECT_TRUE(docx.diagnostics.empty()) << c.sdt;
        EXPECT_EQ(saved_body(docx), c.written) << c.sdt;
        // The saved file reads as the original did: the same children in effect.
        EXPECT_EQ(body_after_second_save(docx), c.written) << c.sdt;
        ASSERT_FALSE(docx.document.body.children.empty()) << c.sdt;
        auto const* sdt = docx.document.body.children.front().as<Sdt>();
        ASSERT_TRUE(sdt) << c.sdt;
        if (c.tag) {
            ASSERT_TRUE(sdt->sdt_pr) << c.sdt;
            EXPECT_EQ(sdt->sdt_pr->child_val("w:tag"), c.tag) << c.sdt;
        } else {
            EXPECT_FALSE(sdt->sdt_pr) << c.sdt;
        }
        EXPECT_EQ(content_text(*sdt), c.text) << c.sdt;
        EXPECT_EQ(sdt->sdt_end_pr.has_value(), c.end_properties) << c.sdt;
    }
}

// The field, hyperlink and note reference attributes that have typed values are read into
// them; a value of no known word keeps its text and is written back exactly.
TEST(RecordsPackage, FieldHyperlinkAndReferenceAttributesAreTypedAndWrittenBackAsRead)
{
    using State = OnOff::State;
    struct Case {
        std::string content;
        std::string written;
        // Checks the typed values of the record read.
        std::function<void(Docx const&)> check;
    };
    auto on_off = [](Typed<OnOff> const& field) -> std::optional<State> {
        auto value = field.value();
        return value ? std::optional<State>(value->state()) : std::nullopt;
    };
    auto body = [](Docx const& docx) { return std::span<Element const>(docx.document.body.children); };
    Case const cases[] = {
        { one_run_paragraph("<w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\" w:dirty=\"true\"/>"), one_run_paragraph("<w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\" w:dirty=\"true\" />"),
            [&](Docx const& docx) {
                auto const* character = first_below<FldChar>(body(docx));
                ASSERT_TRUE(character);
                EXPECT_EQ(character->char_type(), ST_FldCharType::Begin);
                EXPECT_EQ(character->fld_char_type.value(), ST_FldCharType::Begin);
                EXPECT_EQ(on_off(character->fld_lock), State::One);
                EXPECT_EQ(on_off(character->dirty), State::True);
            } },
        // Written in the order of the record's fields, whatever the order read.
        { one_run_paragraph("<w:fldChar w:dirty=\"off\" w:fldCharType=\"end\"/>"), one_run_paragraph("<w:fldChar w:fldCharType=\"end\" w:dirty=\"off\" />"),
            [&](Docx const& docx) {
                auto const* character = first_below<FldChar>(body(docx));
                ASSERT_TRUE(character);
                EXPECT_EQ(character->char_type(), ST_FldCharType::End);
                EXPECT_FALSE(character->fld_lock.present());
                EXPECT_EQ(on_off(character->dirty), State::Off);
            } },
        // Words the record does not know: read as a begin character, unrecognised on/off values.
        { one_run_paragraph("<w:fldChar w:fldCharType=\"Separate\" w:fldLock=\"yes\" w:dirty=\"\"/>"), one_run_paragraph("<w:fldChar w:fldCharType=\"Separate\" w:fldLock=\"yes\" w:dirty=\"\" />"),
            [&](Docx const& docx) {
                auto const* character = first_below<FldChar>(body(docx));
                ASSERT_TRUE(character);
                EXPECT_EQ(character->char_type(), ST_FldCharType::Begin);
                EXPECT_FALSE(character->fld_char_type.understood());
                EXPECT_EQ(character->fld_char_type.text(), "Separate");
                EXPECT_FALSE(character->fld_lock.understood());
                EXPECT_EQ(character->fld_lock.text(), "yes");
                EXPECT_TRUE(character->dirty.present());
                EXPECT_EQ(character->dirty.text(), "");
            } },
        { one_run_paragraph("<w:fldChar/>"), one_run_paragraph("<w:fldChar />"),
            [&](Docx const& docx) {
                auto const* character = first_below<FldChar>(body(docx));
                ASSERT_TRUE(character);
                EXPECT_FALSE(character->fld_char_type.present());
                EXPECT_EQ(character->char_type(), ST_FldCharType::Begin);
            } },
        { "<w:p><w:fldSimple w:dirty=\"TRUE\" w:instr=\" PAGE &amp; \" w:fldLock=\"on\"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>",
            "<w:p><w:fldSimple w:instr=\" PAGE &amp; \" w:fldLock=\"on\" w:dirty=\"TRUE\"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>",
            [&](Docx const& docx) {
                auto const* field = first_below<FldSimple>(body(docx));
                ASSERT_TRUE(field);
                EXPECT_EQ(field->instr, " PAGE &amp; ");
                EXPECT_EQ(on_off(field->fld_lock), State::On);
                EXPECT_FALSE(field->dirty.understood());
                EXPECT_EQ(field->dirty.text(), "TRUE");
            } },
        { "<w:p><w:hyperlink w:tgtFrame=\"_blank\" w:docLocation=\"s&amp;2\" w:history=\"1\" w:anchor=\"_Ref1\"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>",
            "<w:p><w:hyperlink w:tgtFrame=\"_blank\" w:docLocation=\"s&amp;2\" w:history=\"1\" w:anchor=\"_Ref1\"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>",
            [&](Docx const& docx) {
                auto const* link = first_below<Hyperlink>(body(docx));
                ASSERT_TRUE(link);
                EXPECT_EQ(link->tgt_frame, "_blank");
                EXPECT_EQ(link->doc_location, "s&amp;2");
                EXPECT_EQ(on_off(link->history), State::One);
                EXPECT_EQ(link->anchor(), "_Ref1");
            } },
        { "<w:p><w:hyperlink w:anchor=\"a\" w:history=\"True\" w:tgtFrame=\"\"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>",
            "<w:p><w:hyperlink w:tgtFrame=\"\" w:history=\"True\" w:anchor=\"a\"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>",
            [&](Docx const& docx) {
                auto const* link = first_below<Hyperlink>(body(docx));
                ASSERT_TRUE(link);
                EXPECT_EQ(link->tgt_frame, "");
                EXPECT_FALSE(link->doc_location.present());
                EXPECT_FALSE(link->history.understood());
                EXPECT_EQ(link->history.text(), "True");
            } },
        { one_run_paragraph("<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"4\"/>"), one_run_paragraph("<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"4\" />"),
            [&](Docx const& docx) {
                auto const* reference = first_below<FootnoteReference>(body(docx));
                ASSERT_TRUE(reference);
                EXPECT_EQ(reference->id(), 4);
                EXPECT_EQ(on_off(reference->custom_mark_follows), State::One);
            } },
        { one_run_paragraph("<w:endnoteReference w:id=\"2\" w:customMarkFollows=\"yes\"/>"), one_run_paragraph("<w:endnoteReference w:customMarkFollows=\"yes\" w:id=\"2\" />"),
            [&](Docx const& docx) {
                auto const* reference = first_below<EndnoteReference>(body(docx));
                ASSERT_TRUE(reference);
                EXPECT_EQ(reference->id(), 2);
                EXPECT_FALSE(reference->custom_mark_follows.understood());
                EXPECT_EQ(reference->custom_mark_follows.text(), "yes");
            } },
        { one_run_paragraph("<w:endnoteReference w:id=\"2\"/>"), one_run_paragraph("<w:endnoteReference w:id=\"2\" />"),
            [&](Docx const& docx) {
                auto const* reference = first_below<EndnoteReference>(body(docx));
                ASSERT_TRUE(reference);
                EXPECT_FALSE(reference->custom_mark_follows.present());
            } },
    };
    for (auto const& c : cases) {
        auto docx = open_records(records_package(c.content));
        EXPECT_TRUE(docx.diagnostics.empty()) << c.content;
        EXPECT_EQ(saved_body(docx), c.written) << c.content;
        EXPECT_EQ(body_after_second_save(docx), c.written) << c.content;
        SCOPED_TRACE(c.content);
        c.check(docx);
    }
}
