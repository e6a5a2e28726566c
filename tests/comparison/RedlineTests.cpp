/*
 * Builds redlines of small documents made in memory and checks the text, the marks and the record
 * that come back. mark_of tells a run's mark from its formatting, marked_text joins the runs into
 * bracketed text, and body_text or story_text picks the story to read. Other tests go through
 * jobs: a job is taken from document handles, edits may follow, and then it is called, so what
 * counts is which edits were in effect when it was taken. The expected body of a redline ends in
 * the tagline paragraph.
 */
#include "CompactXml.h"
#include "comparison/Redliner.h"
#include "cursor/CursorFixture.h"
#include "cursor/ElementText.h"
#include "docx/core/PartReader.h"
#include "docx/parts/NewDocument.h"
#include "document/Editor.h"
#include "document/Redline.h"
#include "support/CleanSave.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace quarvel;
using cursor::test::add_header_footer;
using cursor::test::make_document;
using cursor::test::set_comments;
using cursor::test::set_notes;

// These tests tell a mark from the formatting of a run alone and look at no tracked-change
// elements.
enum class Mark : uint8_t {
    None,
    Inserted,
    Deleted,
};

// A run's marks, in black when the redline was made in blackline mode.
Mark mark_of(docx::Element const& run, comparison::BlacklineMode mode)
{
    std::string xml = quarvel::test::compact_xml_of(run);
    bool black = mode == comparison::BlacklineMode::On;
    auto has = [&](std::string_view piece) { return xml.find(piece) != std::string::npos; };
    // Both marks are bold, so a run that is not bold counts as unmarked whatever its colour.
    if (!has("<w:b/>"))
        return Mark::None;
    // In blackline mode both marks are black, so the double underline and the strike are what
    // tells them apart; otherwise inserted text is also blue and deleted text red. Colour and line
    // must both be there, so a document's own coloured or struck text does not pass for a mark by
    // one of them.
    if (has(black ? "w:color w:val=\"000000\"" : "w:color w:val=\"0000FF\"") && has("w:u w:val=\"double\""))
        return Mark::Inserted;
    if (has(black ? "w:color w:val=\"000000\"" : "w:color w:val=\"FF0000\"") && has("<w:strike w:val=\"on\"/>"))
        return Mark::Deleted;
    // Bold without either pair is the document's own bold, not a mark.
    return Mark::None;
}

// The runs of a list, depth first into hyperlinks and other containers, not into runs.
void collect_runs(std::span<docx::Element const> list, std::vector<docx::Element const*>& runs)
{
    // A paragraph met inside the list is passed over with everything in it, so its text is not
    // added to that of the paragraph around it.
    for (auto const& element : list) {
        if (element.is(docx::Kind::R))
            runs.push_back(&element);
        else if (!element.is(docx::Kind::P))
            if (auto children = element.children())
                collect_runs(*children, runs);
    }
}

// A story's top-level paragraphs as text, "|" between them, marked runs in [+ +] and [- -].
std::string marked_text(std::span<docx::Element const> list, comparison::BlacklineMode mode = comparison::BlacklineMode::Off)
{
    std::string out;
    bool first = true;
    for (auto const& element : list) {
        auto const* paragraph = element.as<docx::P>();
        // Tables and other blocks are skipped and leave no separator, so the paragraphs before and
        // behind a table have a single "|" between them.
        if (!paragraph)
            continue;
        if (!first)
            out += '|';
        first = false;
        std::vector<docx::Element const*> runs;
        collect_runs(paragraph->children, runs);
        Mark open = Mark::None;
        auto close = [&] {
            if (open == Mark::Inserted)
                out += "+]";
            else if (open == Mark::Deleted)
                out += "-]";
            open = Mark::None;
        };
        for (auto const* run : runs) {
            // A run without text is skipped before its mark is looked at; otherwise an unmarked
            // one between two deleted runs would split one bracket pair into two.
            std::string text = cursor::element_text(*run);
            if (text.empty())
                continue;
            Mark mark = mark_of(*run, mode);
            if (mark != open) {
                close();
                out += mark == Mark::Inserted ? "[+" : mark == Mark::Deleted ? "[-" : "";
                open = mark;
            }
            out += text;
        }
        close();
    }
    return out;
}

std::string body_text(docx::Docx const& document, comparison::BlacklineMode mode = comparison::BlacklineMode::Off)
{
    return marked_text(document.document.body.children, mode);
}

// Starts with "|" because the tagline is a paragraph of its own behind the body, so a test can
// append this to the text it expects.
std::string const tagline = "|powered with Quarvel ";

document::OpenDocument open_document(docx::Docx model, std::string path)
{
    return document::OpenDocument::from_docx(std::move(path), std::move(model));
}

std::string paragraph(std::string_view text, std::string_view properties = {})
{
    return "<w:p><w:r>" + (properties.empty() ? std::string() : "<w:rPr>" + std::string(properties) + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r></w:p>";
}

// The first run of the body whose text is `text`.
docx::Element const* run_with_text(docx::Docx const& document, std::string_view text)
{
    std::vector<docx::Element const*> runs;
    for (auto const& element : document.document.body.children)
        if (auto const* p = element.as<docx::P>())
            collect_runs(p->children, runs);
    // The whole text of a run has to match, so a word is found when the redline has cut it out as
    // a run of its own. The result points into `document`, which must outlive it, and is null if
    // no run matches.
    for (auto const* run : runs)
        if (cursor::element_text(*run) == text)
            return run;
    return nullptr;
}

}

TEST(Redline, MarksAndKeepsTheOtherRunProperties)
{
    for (auto mode : { comparison::BlacklineMode::Off, comparison::BlacklineMode::On }) {
        // Both sides have the same italics and size, so other formatting in the redline comes from
        // the marking.
        auto original = make_document(paragraph("The rent is due monthly.", "<w:i/><w:sz w:val=\"28\"/>"));
        auto modified = open_document(make_document(paragraph("The rent is due weekly.", "<w:i/><w:sz w:val=\"28\"/>")), "/tmp/Lease.docx");
        auto redline = document::build_redline(modified, original, mode);
        EXPECT_EQ(body_text(redline.docx, mode), "The rent is due [-monthly-][+weekly+]." + tagline);
        // Marking has to add to the properties of a run and not replace them, for the word put
        // back from the original as well as for the new one.
        for (auto text : { "monthly", "weekly" }) {
            auto const* run = run_with_text(redline.docx, text);
            ASSERT_TRUE(run) << text;
            std::string xml = quarvel::test::compact_xml_of(*run);
            EXPECT_NE(xml.find("<w:i/>"), std::string::npos) << xml;
            EXPECT_NE(xml.find("<w:sz w:val=\"28\"/>"), std::string::npos) << xml;
        }
        // The deleted run keeps the original's underline; the inserted one is underlined double.
        EXPECT_EQ(quarvel::test::compact_xml_of(*run_with_text(redline.docx, "monthly")).find("w:u "), std::string::npos);
    }
}

TEST(Redline, Cases)
{
    struct Case {
        std::string original;
        std::string modified;
        std::string expected;
    };
    // marked_text shows no paragraph marks, so "First.|[-Second.-]" tells that the deleted text
    // has a paragraph of its own, not that its mark is struck. In the last case "three" is in both
    // texts and is still not kept: the words are replaced pair by pair around the common space.
    std::vector<Case> const cases = {
        // A paragraph deleted at the end comes back behind the last character, split off as
        // the line break in the deleted text says.
        { paragraph("First.") + paragraph("Second."), paragraph("First."), "First.|[-Second.-]" },
        { paragraph("Same."), paragraph("Same."), "Same." },
        { paragraph("a b"), paragraph("a c"), "a [-b-][+c+]" },
        { paragraph("old"), paragraph("brand new"), "[-old-][+brand new+]" },
        { paragraph(""), paragraph("all new"), "[+all new+]" },
        // A modified body without characters takes the deleted text at its start.
        { paragraph("gone"), paragraph(""), "[-gone-]" },
        { paragraph("one two three"), paragraph("one three four"), "one [-two-][+three+] [-three-][+four+]" },
    };
    for (Case const& c : cases) {
        auto modified = open_document(make_document(c.modified), "/tmp/m.docx");
        auto redline = document::build_redline(modified, make_document(c.original));
        EXPECT_EQ(body_text(redline.docx), c.expected + tagline) << c.original << " -> " << c.modified;
    }
}

TEST(Redline, EqualDocumentsGiveAMarklessReadOnlyCopyWithoutPath)
{
    auto model = make_document(paragraph("Clause 1.") + paragraph("Clause 2."));
    auto modified = open_document(model.clone(), "/library/Lease.docx");
    auto redline = document::build_redline(modified, model);
    EXPECT_EQ(body_text(redline.docx), "Clause 1.|Clause 2." + tagline);
    // The redline is a new record: its name is made from the modified file's, but it has no path
    // that a save could overwrite and no history of edits.
    EXPECT_EQ(redline.file_name, "redline.Lease.docx");
    EXPECT_FALSE(redline.path.has_value());
    EXPECT_TRUE(redline.read_only);
    EXPECT_TRUE(redline.generated);
    EXPECT_FALSE(redline.history.has_value());
    // Neither side changed.
    EXPECT_EQ(body_text(modified.docx), "Clause 1.|Clause 2.");
    EXPECT_EQ(modified.path, "/library/Lease.docx");
}

TEST(Redline, Tagline)
{
    auto model = make_document(paragraph("x"));
    auto redline = document::build_redline(open_document(model.clone(), "/tmp/x.docx"), model);
    auto const& last = redline.docx.document.body.children.back();
    std::string xml = quarvel::test::compact_xml_of(last);
    EXPECT_NE(xml.find("<w:jc w:val=\"right\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:hyperlink r:id=\"rQuarvelBrandId\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:rStyle w:val=\"Hyperlink\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:color w:val=\"c8c8c8\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:u w:val=\"single\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("powered with Quarvel </w:t>"), std::string::npos) << xml;
    // The hyperlink holds just an id; the address is in the document's relationships. It has to be
    // external, because the target is not an entry of the package.
    auto const* relationship = redline.docx.document.relationships.find("rQuarvelBrandId");
    ASSERT_TRUE(relationship);
    EXPECT_TRUE(relationship->is_external());
    EXPECT_EQ(relationship->target, comparison::tagline_address());
    // The tagline's run names the style "Hyperlink", so the redline must define it even if the
    // documents do not bring it along.
    EXPECT_TRUE(redline.docx.styles.find_style("Hyperlink"));
}

TEST(Redline, ARedlineOfARedlineKeepsOneTaglineRelationship)
{
    auto model = make_document(paragraph("x"));
    auto first = document::build_redline(open_document(model.clone(), "/tmp/x.docx"), model);
    // Both sides now carry the tagline and its relationship already, which is where a second one
    // could come in.
    auto second = document::build_redline(first, first.docx);
    auto const& relationships = second.docx.document.relationships.relationships;
    // Ids must be unique within the relationships of a part. The one already there has the
    // tagline's target and can be used again, so the total below stays the same too.
    EXPECT_EQ(std::count_if(relationships.begin(), relationships.end(), [](auto const& r) { return r.id == "rQuarvelBrandId"; }), 1);
    EXPECT_EQ(relationships.size(), first.docx.document.relationships.relationships.size());
    EXPECT_EQ(second.file_name, "redline.redline.x.docx");

    // The id taken by another link: the tagline gets a fresh one, and the other link stays.
    auto taken = make_document(paragraph("x"));
    taken.document.relationships.relationships.push_back(docx::Relationship::external_hyperlink("rQuarvelBrandId", "https://example.com/"));
    auto redline = document::build_redline(open_document(taken.clone(), "/tmp/x.docx"), taken);
    auto const& list = redline.docx.document.relationships.relationships;
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](auto const& r) { return r.id == "rQuarvelBrandId"; }), 1);
    // An equal id does not make the entry the tagline's: with another target it belongs to the
    // document, and taking it over would redirect that link.
    EXPECT_EQ(redline.docx.document.relationships.find("rQuarvelBrandId")->target, "https://example.com/");
    std::string xml = quarvel::test::compact_xml_of(redline.docx.document.body.children.back());
    EXPECT_EQ(xml.find("rQuarvelBrandId"), std::string::npos) << xml;
    // Skips the six characters of the attribute name, equals sign and quote, then reads up to the
    // closing quote, because the fresh id is not known beforehand.
    auto start = xml.find("r:id=\"") + 6;
    auto id = xml.substr(start, xml.find('"', start) - start);
    ASSERT_TRUE(redline.docx.document.relationships.find(id));
    EXPECT_EQ(redline.docx.document.relationships.find(id)->target, comparison::tagline_address());
}

namespace {

// %H, %F and %T stand for the ids of the default header, the first-page header and the footer.
// w:titlePg switches the separate first page on; without it the first-page header is not shown.
std::string const sections_with_headers = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"%H\"/><w:headerReference w:type=\"first\" r:id=\"%F\"/>"
                                          "<w:footerReference w:type=\"default\" r:id=\"%T\"/><w:titlePg/></w:sectPr>";

docx::Docx with_headers(std::string header_id, std::string first_id, std::string footer_id, std::string_view header, std::string_view first, std::string_view footer)
{
    // A copy, because the template is shared by all calls. The replacements run one after another,
    // so an id must not contain a later placeholder.
    std::string section = sections_with_headers;
    section.replace(section.find("%H"), 2, header_id);
    section.replace(section.find("%F"), 2, first_id);
    section.replace(section.find("%T"), 2, footer_id);
    auto document = make_document(paragraph("Body.") + section);
    // The flag tells a header, true, from a footer, false. The id ties the part to the reference
    // in the section and has to be the same in both.
    add_header_footer(document, header_id, true, paragraph(header));
    add_header_footer(document, first_id, true, paragraph(first));
    add_header_footer(document, footer_id, false, paragraph(footer));
    return document;
}

std::string story_text(docx::Docx const& document, cursor::Story story)
{
    auto const* list = cursor::story_elements(cursor::Cursor::start_of(std::move(story)), document);
    // "(none)" tells a story that is absent from one that is there but empty, which gives an empty
    // text.
    return list ? marked_text(*list) : "(none)";
}

cursor::Story header(std::string id)
{
    return cursor::Story::header(cursor::HeaderFooterRef::from_id(std::move(id)));
}

cursor::Story footer(std::string id)
{
    return cursor::Story::footer(cursor::HeaderFooterRef::from_id(std::move(id)));
}

}

TEST(Redline, HeadersAndFootersAreMatchedBySectionAndKindNotById)
{
    // Against this document the next one has its ids rotated: rId7, rId8 and rId9 become rId9,
    // rId7 and rId8. Matched by id, its page header would be compared with the original's page
    // footer and come out marked.
    auto original = with_headers("rId7", "rId8", "rId9", "Page header", "Title header", "Page footer");
    // Saved again by a word processor that numbers the relationships anew: the ids of the
    // original now name other parts.
    auto modified = with_headers("rId9", "rId7", "rId8", "Page header", "Title header", "Page footer changed");
    auto redline = document::build_redline(open_document(modified.clone(), "/tmp/m.docx"), original);
    // The stories are asked for by the modified document's ids, which are the ones the redline
    // keeps.
    EXPECT_EQ(story_text(redline.docx, header("rId9")), "Page header");
    EXPECT_EQ(story_text(redline.docx, header("rId7")), "Title header");
    EXPECT_EQ(story_text(redline.docx, footer("rId8")), "Page footer[+ changed+]");
    EXPECT_EQ(body_text(redline.docx), "Body." + tagline);

    // No id is shared between the two documents now, so matching by id would find no partners and
    // all three stories would look inserted.
    auto same = document::build_redline(open_document(with_headers("rId3", "rId4", "rId5", "Page header", "Title header", "Page footer"), "/tmp/m.docx"), original);
    EXPECT_EQ(story_text(same.docx, header("rId3")), "Page header");
    EXPECT_EQ(story_text(same.docx, header("rId4")), "Title header");
    EXPECT_EQ(story_text(same.docx, footer("rId5")), "Page footer");
}

TEST(Redline, StoriesOnlyInTheModifiedAreInsertedAndEndnotesAndCommentsAreNotMarked)
{
    auto original = make_document(paragraph("Body."));
    set_notes(original, "<w:footnote w:id=\"1\">" + paragraph("Note one") + "</w:footnote>", "<w:endnote w:id=\"1\">" + paragraph("End old") + "</w:endnote>");
    set_comments(original, "<w:comment w:id=\"0\">" + paragraph("Comment old") + "</w:comment>");

    auto modified = with_headers("rId20", "rId21", "rId22", "Header", "First", "Footer");
    // Footnote 1 is equal on both sides and footnote 2 is new, while the endnote and the comment
    // change their text under the same id. Footnotes are compared; for the other two the redline
    // has the new text without marks.
    set_notes(modified, "<w:footnote w:id=\"1\">" + paragraph("Note one") + "</w:footnote><w:footnote w:id=\"2\">" + paragraph("Note two") + "</w:footnote>", "<w:endnote w:id=\"1\">" + paragraph("End new") + "</w:endnote>");
    set_comments(modified, "<w:comment w:id=\"0\">" + paragraph("Comment new") + "</w:comment>");

    auto redline = document::build_redline(open_document(modified.clone(), "/tmp/m.docx"), original);
    EXPECT_EQ(story_text(redline.docx, header("rId20")), "[+Header+]");
    EXPECT_EQ(story_text(redline.docx, footer("rId22")), "[+Footer+]");
    EXPECT_EQ(story_text(redline.docx, cursor::Story::footnote(1)), "Note one");
    EXPECT_EQ(story_text(redline.docx, cursor::Story::footnote(2)), "[+Note two+]");
    EXPECT_EQ(story_text(redline.docx, cursor::Story::endnote(1)), "End new");
    EXPECT_EQ(story_text(redline.docx, cursor::Story::comment(0)), "Comment new");
}

TEST(Redline, AHeaderReferencedTwiceIsMarkedOnce)
{
    // Two sections showing one header part.
    auto modified = make_document(paragraph("One.") + "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/></w:sectPr></w:pPr></w:p>" + paragraph("Two.")
        + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/></w:sectPr>");
    add_header_footer(modified, "rId7", true, paragraph("Header new"));
    auto old = with_headers("rId7", "rId8", "rId9", "Header old", "First", "Footer");
    auto redline = document::build_redline(open_document(modified.clone(), "/tmp/m.docx"), old);
    // One deleted and one inserted word, although two sections lead here; marking the part again
    // for the second section would put "old" back twice.
    EXPECT_EQ(story_text(redline.docx, header("rId7")), "Header [-old-][+new+]");
}

TEST(Redline, AJobWithAnAbsentSideIsBlank)
{
    auto handle = document::DocumentHandle::make(open_document(make_document(paragraph("x")), "/tmp/x.docx"));
    // Once without the modified side and once without the original.
    for (auto const& [original, modified] : { std::pair { std::optional(handle), std::optional<document::DocumentHandle>() }, std::pair { std::optional<document::DocumentHandle>(), std::optional(handle) } }) {
        // redline_job returns a function that gives the redline when called; here it is called at
        // once. The missing tagline below shows that the result is a blank document and not a
        // redline of something empty.
        auto result = document::redline_job(original, modified)();
        EXPECT_EQ(result.file_name, "untitled.docx");
        EXPECT_EQ(body_text(result.docx).find("powered"), std::string::npos);
    }
}

TEST(Redline, AJobOfOneDocumentAgainstItselfBesideAWriter)
{
    auto handle = document::DocumentHandle::make(open_document(make_document(paragraph("Clause.")), "/tmp/x.docx"));
    auto other = document::DocumentHandle::make(open_document(make_document(paragraph("Other clause.")), "/tmp/y.docx"));
    // Read by the writer's thread and set by this one, so it has to be atomic.
    std::atomic<bool> done { false };
    // A writer keeps asking for the lock: a second read lock of the same document would wait
    // behind it while the first is held.
    std::thread writer([&] {
        while (!done)
            handle.write()->zoom = 1.0f;
    });
    // Many rounds, because a lock taken twice blocks just when the writer asks in between; a
    // single round could pass by luck.
    for (int round = 0; round < 200; ++round) {
        auto redline = document::redline_job(handle, handle)();
        ASSERT_EQ(body_text(redline.docx), "Clause." + tagline);
    }
    // Has to come before join, or the writer would go on looping and join would not return.
    done = true;
    writer.join();
    auto redline = document::redline_job(other, handle)();
    // "clause" and "Clause" differ in case, so the full stop is all the two texts share and the
    // words before it are replaced as one stretch.
    EXPECT_EQ(body_text(redline.docx), "[-Other clause-][+Clause+]." + tagline);
}

TEST(Redline, AJobSharesTheModelAsLoadedAndReplaysTheEditsInEffectWhenItWasTaken)
{
    // As the loader hands a document over: the model as loaded kept beside it.
    auto record = open_document(make_document(paragraph("Old clause.")), "/tmp/x.docx");
    // A clone, so that edits to the open document do not reach the model kept as loaded.
    record.spare_base = std::make_shared<docx::Docx const>(record.docx.clone());
    auto handle = document::DocumentHandle::make(std::move(record));
    document::Editor editor;
    // Queues an insertion at the very start of the first paragraph and applies it; drain has to
    // report one request. Since the place stays at offset 0, later text stands in front: "New "
    // and then "Later " give "Later New Old clause.".
    auto type = [&](std::string text) {
        editor.queue_request(handle, cursor::EditRequest(cursor::EditTarget::caret(cursor::test::body_at({ 0 }, 0)), cursor::EditOp(cursor::edit::InsertText { std::move(text) }), true));
        EXPECT_EQ(editor.drain(), 1u);
    };
    auto const loaded = handle.read()->spare_base.kept();
    // Counted before the job is taken, so that a rise afterwards shows the job holding this very
    // model; a copy would leave the count as it is.
    auto const holders = loaded.use_count();
    auto unedited = document::redline_job(handle, handle);
    EXPECT_GT(loaded.use_count(), holders) << "the job holds the model as loaded, not a copy";
    type("New ");
    auto const base = handle.read()->history->shared_base().kept();
    EXPECT_EQ(base.get(), loaded.get()) << "the first edit took the model as loaded as its base";
    // Taken between the two insertions, so its redline has "New " and not "Later ". The job taken
    // earlier has no edits to replay at all.
    auto job = document::redline_job(handle, handle);
    // Typed while the jobs wait for their worker: in the document, in neither redline.
    type("Later ");
    EXPECT_EQ(body_text(unedited().docx), "Old clause." + tagline);
    EXPECT_EQ(body_text(job().docx), "[+New +]Old clause." + tagline);
    EXPECT_EQ(body_text(handle.read()->docx), "Later New Old clause.");
    // The edits replayed give the model the document holds.
    auto const now = document::redline_job(handle, handle)();
    // The job's redline has to equal, byte for byte, one built straight from the document as it
    // stands. This also catches a replay that gives the right text but other markup.
    EXPECT_EQ(now.docx.save_to_bytes().value(), document::build_redline(*handle.read(), *base).docx.save_to_bytes().value());
    // Undone edits are not in effect.
    {
        // The braces end the write access before the next job is taken, which has to read the same
        // document.
        auto access = handle.write();
        ASSERT_TRUE(access->history->step_back());
    }
    EXPECT_EQ(body_text(document::redline_job(handle, handle)().docx), "[+New +]Old clause." + tagline);
}

TEST(Redline, AJobReadsTheModelAsLoadedFromItsPackageWithoutTheEditsMadeSince)
{
    // As the loader hands a document over: the bytes it was opened from, read again by a job.
    auto bytes = std::make_shared<std::string const>(make_document(paragraph("Old clause.")).save_to_bytes().value());
    auto record = open_document(docx::Docx::open(bytes).release_value(), "/tmp/x.docx");
    // The base is handed over as bytes and not as a model; it is read when a redline needs it, as
    // the checks below follow step by step.
    record.spare_base = document::BaseModel::from_package(bytes);
    auto handle = document::DocumentHandle::make(std::move(record));
    document::Editor editor;
    auto type = [&](std::string text) {
        editor.queue_request(handle, cursor::EditRequest(cursor::EditTarget::caret(cursor::test::body_at({ 0 }, 0)), cursor::EditOp(cursor::edit::InsertText { std::move(text) }), true));
        EXPECT_EQ(editor.drain(), 1u);
    };
    auto unedited = document::redline_job(handle, handle);
    type("New ");
    // Compares shared pointers, so the history must hold the same bytes object and not an equal
    // copy.
    EXPECT_EQ(handle.read()->history->shared_base().package(), bytes) << "the first edit took the package as its base";
    EXPECT_FALSE(handle.read()->history->shared_base().holds_read_model()) << "an edit reads no base";
    auto job = document::redline_job(handle, handle);
    type("Later ");
    EXPECT_EQ(body_text(unedited().docx), "Old clause." + tagline);
    // The first redline read the package; the base is held from then on, shared with the history.
    EXPECT_TRUE(handle.read()->history->shared_base().holds_read_model());
    // This job was taken while the base was still bytes and is called after the first one has read
    // it, so it has to work with a base that changed its state in between.
    EXPECT_EQ(body_text(job().docx), "[+New +]Old clause." + tagline);
    EXPECT_EQ(body_text(handle.read()->docx), "Later New Old clause.");
    auto const now = document::redline_job(handle, handle)();
    // A fresh read of the bytes, independent of the base that the jobs and the history share, so
    // changes to that base would show in the comparison.
    auto const loaded = docx::Docx::open(bytes).release_value();
    EXPECT_EQ(now.docx.save_to_bytes().value(), document::build_redline(*handle.read(), loaded).docx.save_to_bytes().value());
    // The jobs changed nothing of the base: undo gives the model as loaded.
    undo(*handle.write());
    EXPECT_EQ(body_text(document::redline_job(handle, handle)().docx), "[+New +]Old clause." + tagline);
    undo(*handle.write());
    // After the second undo no edit is left. The model is compared with a saved fresh read and not
    // with `bytes` itself, so both sides have gone through the same writing.
    EXPECT_EQ(handle.read()->docx.save_to_bytes().value(), loaded.save_to_bytes().value());
}

TEST(Redline, RedlineTexts)
{
    // The first text is the original and the second the modified one. The usual prefix is put
    // before the name of a generated document, which the second half of the test checks by itself.
    auto redline = document::redline_texts("a b", "a c");
    EXPECT_EQ(redline.file_name, "redline.generated-redline.docx");
    EXPECT_EQ(body_text(redline.docx), "a [-b-][+c+]" + tagline);
    EXPECT_TRUE(redline.read_only);

    auto generated = document::new_redline_document("text");
    EXPECT_EQ(generated.file_name, "generated-redline.docx");
    EXPECT_FALSE(generated.path.has_value());
    EXPECT_TRUE(generated.read_only);
    EXPECT_TRUE(generated.generated);
}

TEST(Redline, SavedAndReopenedKeepsTextAndMarks)
{
    auto original = make_document(paragraph("The rent is due monthly.") + paragraph("Gone paragraph."));
    auto modified = make_document(paragraph("The rent is due weekly, in advance."));
    set_notes(modified, "<w:footnote w:id=\"1\">" + paragraph("A note.") + "</w:footnote>");
    auto redline = document::build_redline(open_document(modified.clone(), "/tmp/m.docx"), original);
    // The full stop is common to both sentences, so ", in advance" joins "weekly" in one insertion
    // before it. The deleted paragraph comes back behind it.
    std::string expected = "The rent is due [-monthly-][+weekly, in advance+].|[-Gone paragraph.-]" + tagline;
    ASSERT_EQ(body_text(redline.docx), expected);
    // The save is checked against the modified document's own bytes. The report also carries the
    // saved bytes, which are opened again below, so the marks are read from a file and not from
    // memory.
    auto report = quarvel::test::check_clean_save(redline.docx, modified.save_to_bytes().value());
    EXPECT_TRUE(report.clean()) << report.to_string();
    auto reopened = docx::Docx::open(report.bytes);
    ASSERT_FALSE(reopened.is_error());
    EXPECT_EQ(body_text(reopened.value()), expected);
    // The footnote is in the modified document alone, so all of it is inserted, and that mark has
    // to survive in the notes as well as in the body.
    EXPECT_EQ(story_text(reopened.value(), cursor::Story::footnote(1)), "[+A note.+]");
    EXPECT_TRUE(reopened.value().document.relationships.find("rQuarvelBrandId"));
}

namespace {

// Tables nested eight deep, the paragraph of nesting n 3n levels down: the last two cannot be
// named by a cursor.
docx::Docx deep_document(std::string_view deep_text, std::string_view end_text)
{
    std::string body;
    // Nine paragraphs around and inside eight tables. Numbers 0 to 7 are "L0" to "L7" on both
    // sides, and number 8 alone gets `deep_text`. A table adds three levels with its row and cell,
    // so that paragraph is 24 levels down.
    for (int n = 0; n <= 8; ++n) {
        std::string text(deep_text);
        if (n < 8)
            text = std::string(1, 'L').append(std::to_string(n));
        body += paragraph(text);
        if (n < 8)
            body += "<w:tbl><w:tr><w:tc>";
    }
    // Closes the eight tables from the inside out, which puts `end_text` back at the top level.
    for (int n = 0; n < 8; ++n)
        body += "</w:tc></w:tr></w:tbl>";
    return make_document(body + paragraph(end_text));
}

}

TEST(Redline, ContentDeeperThanACursorIsLeftAsTheModifiedHasIt)
{
    // The two documents differ in two places, one out of a cursor's reach and one within it, to
    // show that the first does not keep the second from being marked.
    auto original = deep_document("deep old", "old end");
    auto modified = deep_document("deep new", "new end");
    auto redline = document::build_redline(open_document(modified.clone(), "/tmp/m.docx"), original);
    EXPECT_EQ(body_text(redline.docx), "L0|[-old-][+new+] end" + tagline);
    // The innermost paragraph: as the modified document has it, unmarked.
    docx::Element const* element = &redline.docx.document.body.children[1];
    // Body child 1 is the outermost table. A step goes to the table's first row, that row's first
    // cell and the cell's last child, which is the next table in; seven steps lead to the eighth.
    for (int n = 1; n < 8; ++n)
        element = &(*element->children())[0].children()->front().children()->back();
    auto cell = (*element->children())[0].children()->front().children();
    ASSERT_TRUE(cell && !cell->empty());
    auto const& innermost = cell->front();
    ASSERT_TRUE(innermost.is(docx::Kind::P));
    EXPECT_EQ(cursor::element_text(innermost), "deep new");
    // Both kinds of mark set a colour, so a paragraph without one is unmarked. The text check
    // before it shows that "deep old" was not put back either.
    EXPECT_EQ(quarvel::test::compact_xml_of(innermost).find("w:color"), std::string::npos) << quarvel::test::compact_xml_of(innermost);
}
