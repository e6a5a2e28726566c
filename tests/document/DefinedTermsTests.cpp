/*
 * Checks how quoted terms are collected from a document's body and when the open documents are
 * scanned for them. The first tests call collect_defined_terms on small records; most later ones
 * drive a DefinedTerms through a clock that the test moves, so the quiet period passes without
 * waiting. The usual round is to put records in handles, move the clock, scan, and then build the
 * matcher from what was found. Annotations set by hand show whether a scan dropped the uses found.
 * Where edits are followed, collect_defined_terms on the current model is the reference.
 */
#include "document/DefinedTerms.h"

#include "DocumentFixture.h"
#include "document/Editor.h"
#include "platform/MemoryPasteboard.h"

#include <gtest/gtest.h>

#include <functional>

namespace quarvel::document {

using cursor::test::body_at;
using test::record_with;

namespace {

// Keeps the order of the terms, so comparing the result with a list checks the order of the
// definitions as well as their words.
std::vector<std::string> texts_of(std::vector<DefinedTerm> const& terms)
{
    std::vector<std::string> texts;
    for (auto const& term : terms)
        texts.push_back(term.text);
    return texts;
}

// A clock the test moves.
struct TestClock {
    rendering::MonotonicTime now { rendering::monotonic_now() };
    // The returned function reads now at the time of the call, so a later change of now is seen by
    // whoever holds it. It captures this, so the TestClock must outlive the DefinedTerms it is
    // given to; the tests declare it first for that reason.
    DefinedTerms::Clock clock()
    {
        return [this] { return now; };
    }
};

}

TEST(DefinedTerms, QuotationsThatDefineTerms)
{
    struct Case {
        char const* name;
        std::string body;
        std::vector<std::string> terms;
    };
    // One character more than the longest quotation that counts. Dropping the first character with
    // substr(1) gives 70, which is still a term, so the two cases stand on either side of the
    // limit.
    std::string const seventy_one(71, 'a');
    // An empty list means that the quotation defines nothing. The plural case is the one where a
    // single quotation gives two terms, the word without its "(s)" and the word with an "s". In
    // the case about paragraphs, the open quotation ends with its paragraph, so "Next" is still
    // read as a quotation of its own.
    Case const cases[] = {
        { "curly", test::paragraph_xml("the \xE2\x80\x9C" "Lender\xE2\x80\x9D agrees"), { "Lender" } },
        { "straight", test::paragraph_xml("the \"Borrower\" agrees"), { "Borrower" } },
        { "closing opens nothing", test::paragraph_xml("\xE2\x80\x9D" "Word\xE2\x80\x9C"), {} },
        { "one character", test::paragraph_xml("\"A\""), {} },
        { "too long", test::paragraph_xml(stdx::concat({ "\"", seventy_one, "\"" })), {} },
        { "seventy", test::paragraph_xml(stdx::concat({ "\"", seventy_one.substr(1), "\"" })), { seventy_one.substr(1) } },
        { "digits only", test::paragraph_xml("\"2024\""), {} },
        { "stop word", test::paragraph_xml("\"Section\" and \"OR\""), {} },
        { "plural", test::paragraph_xml("\"Lender(s)\""), { "Lender", "Lenders" } },
        { "once per document", test::paragraph_xml("\"Bank\" and \"Bank\"") + test::paragraph_xml("\"Bank\""), { "Bank" } },
        { "never across paragraphs", test::paragraph_xml("\"Open") + test::paragraph_xml("Close\"") + test::paragraph_xml("\"Next\""), { "Next" } },
        { "case apart", test::paragraph_xml("\"Agreement\" \"agreement\""), { "Agreement", "agreement" } },
        { "non-ASCII with a letter", test::paragraph_xml("\"\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x82 A\""), { "\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x82 A" } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(texts_of(collect_defined_terms(record_with(c.body))), c.terms) << c.name;
}

TEST(DefinedTerms, PositionsAreTheOpeningMarks)
{
    // A picture mark counts as a character of its paragraph, so later positions stay true.
    auto record = record_with("<w:p><w:r><w:t>x</w:t></w:r><w:r><w:drawing/></w:r><w:r><w:t xml:space=\"preserve\"> \"Term\"</w:t></w:r></w:p>"
        + test::paragraph_xml("\"Lender(s)\""));
    auto terms = collect_defined_terms(record);
    ASSERT_EQ(terms.size(), 3u);
    // The opening mark is character 3 of its paragraph: "x" is 0, the drawing 1, the space before
    // the quotation 2. Without counting the drawing it would come out as 2.
    EXPECT_EQ(terms[0].position, body_at({ 0 }, 3));
    // Both forms of "Lender(s)" come from one quotation, so they share the place of its opening
    // mark.
    EXPECT_EQ(terms[1].position, body_at({ 1 }, 0));
    EXPECT_EQ(terms[2].position, body_at({ 1 }, 0));
}

// A cell's paragraph is addressed by table, row, cell and paragraph, so a table adds three steps
// to the path: 25 nested tables make 25 * 3 + 1 = 76. The paragraph after them checks that the
// scan passes over what is too deep and goes on, instead of ending there.
TEST(DefinedTerms, NestingPastThePathBoundIsSkipped)
{
    std::string body;
    for (int i = 0; i < 25; ++i)
        body += "<w:tbl><w:tr><w:tc>";
    body += test::paragraph_xml("\"Deep\"");
    for (int i = 0; i < 25; ++i)
        body += "</w:tc></w:tr></w:tbl>";
    body += test::paragraph_xml("\"Shallow\"");
    EXPECT_EQ(texts_of(collect_defined_terms(record_with(body))), (std::vector<std::string> { "Shallow" }));
}

TEST(DefinedTerms, ScansAfterAQuietPeriodAndBuildsOneMatcher)
{
    TestClock time;
    DefinedTerms terms(time.clock());
    auto a = DocumentHandle::make(record_with(test::paragraph_xml("\"Lender\" and \"Borrower\"")));
    auto b = DocumentHandle::make(record_with(test::paragraph_xml("the \"Lender\"")));
    // Built by a function called on the spot, because generated has to be set on the record before
    // it moves into its handle.
    auto generated = [&] {
        auto record = record_with(test::paragraph_xml("\"Redline\""));
        record.generated = true;
        return DocumentHandle::make(std::move(record));
    }();
    // Stands for uses found earlier. A scan that finds other terms has to drop it, which is
    // checked after the first scan that goes through.
    a.write()->annotations = Annotations {};

    // Still within 100 ms of its creation: not yet.
    time.now = a.read()->stamp() + std::chrono::milliseconds(99);
    EXPECT_FALSE(terms.scan(a));
    // Now exactly 100 ms after the stamp: the end of the quiet period already counts as quiet.
    time.now += std::chrono::milliseconds(1);
    EXPECT_TRUE(terms.scan(a));
    EXPECT_FALSE(a.read()->annotations);
    // The document has not changed since the scan just made, so there is nothing to do and scan
    // answers false.
    EXPECT_FALSE(terms.scan(a));
    // b was made after a, so its stamp may be later. Taking the larger of the two times lets b's
    // quiet period pass without ever turning the clock back.
    time.now = std::max(time.now, b.read()->stamp() + std::chrono::milliseconds(100));
    EXPECT_TRUE(terms.scan(b));
    EXPECT_FALSE(terms.scan(generated));
    EXPECT_TRUE(terms.changed());

    ASSERT_FALSE(terms.build_matcher().is_error());
    // changed() says that the terms differ from those the matcher was built with, so building it
    // clears the mark.
    EXPECT_FALSE(terms.changed());
    auto const* matcher = terms.matcher();
    ASSERT_TRUE(matcher);
    // Three definitions were scanned, but "Lender" stands in both documents and makes one pattern,
    // so there are two.
    EXPECT_EQ(matcher->pattern_count(), 2u);
    auto matches = matcher->find_all("the Lender pays the Borrower");
    ASSERT_EQ(matches.size(), 2u);
    // A match names its pattern by number, and occurrences turns that number into the places that
    // define the term, here in the order in which the documents were scanned. The numbers belong
    // to the matcher just built, so they are asked for again after the next build.
    auto lender = terms.occurrences(matches[0].pattern);
    ASSERT_EQ(lender.size(), 2u);
    EXPECT_EQ(lender[0].document, a);
    EXPECT_EQ(lender[1].document, b);

    std::vector<DocumentHandle> open { a };
    // b is missing from the list, so its terms go. That counts as a change, since the matcher
    // still leads to a document that is no longer open; after the rebuild "Lender" has one place
    // left.
    terms.retain(open);
    EXPECT_TRUE(terms.changed());
    EXPECT_FALSE(terms.terms_of(b));
    ASSERT_FALSE(terms.build_matcher().is_error());
    EXPECT_EQ(terms.occurrences(terms.matcher()->find_all("Lender")[0].pattern).size(), 1u);
}


// An edit is scanned once it has been still for the quiet period, when next_scan says; the
// terms as they were keep the uses found and the matcher, other terms drop them.
TEST(DefinedTerms, AnEditKeepsTheUsesFoundUnlessItChangedTheTerms)
{
    TestClock time;
    DefinedTerms terms(time.clock());
    auto a = DocumentHandle::make(record_with(test::paragraph_xml("the \"Lender\" lends")));
    std::vector<DocumentHandle> open { a };
    time.now = a.read()->stamp() + DefinedTerms::quiet_period;
    terms.scan_open(open);
    ASSERT_FALSE(terms.build_matcher().is_error());
    // With no document waiting for a scan there is no time to wake up for, and next_scan is empty.
    EXPECT_FALSE(terms.next_scan());
    a.write()->annotations = Annotations {};

    // Edited, the terms as they were.
    a.write()->created_at = time.now + std::chrono::seconds(1);
    // Moving created_at moves the stamp, which is enough to make the record look edited though its
    // text is the same. With the clock at 0 the stamp is 1000 ms, and the scan falls due at 1100
    // ms.
    EXPECT_TRUE(terms.waiting());
    EXPECT_EQ(terms.next_scan(), a.read()->stamp() + DefinedTerms::quiet_period);
    // Set to exactly the time that next_scan gave: a caller that sleeps until then must find the
    // scan due, or it would wake up for nothing.
    time.now = *terms.next_scan();
    terms.scan_open(open);
    // The document was scanned again, but its terms compare equal to the former ones, so neither
    // the matcher nor the annotations have to go.
    EXPECT_FALSE(terms.changed());
    EXPECT_TRUE(a.read()->annotations);
    EXPECT_FALSE(terms.next_scan());

    // Edited into another term.
    auto const stamp = time.now + std::chrono::seconds(1);
    *a.write() = record_with(test::paragraph_xml("the \"Borrower\" borrows"));
    // Set after the assignment above, which replaces the whole record and with it the stamp and
    // the annotations. The handle stays the same, so to DefinedTerms this is an edit of a known
    // document and not a new one.
    a.write()->created_at = stamp;
    a.write()->annotations = Annotations {};
    time.now = stamp + DefinedTerms::quiet_period;
    terms.scan_open(open);
    EXPECT_TRUE(terms.changed());
    EXPECT_FALSE(a.read()->annotations);
    ASSERT_TRUE(terms.terms_of(a));
    EXPECT_EQ(texts_of(*terms.terms_of(a)), (std::vector<std::string> { "Borrower" }));
}

// Edits as the window applies them, one after another: each scan after them reads only the
// blocks they touched (an undo, and edits beyond the body's blocks, read the whole; a redo
// goes in as its edits did)
// and finds what a whole scan of the model finds, term for term and place for place.
TEST(DefinedTerms, AScanAfterEditsReadsTheBlocksTheyTouchedAndFindsWhatAWholeScanFinds)
{
    namespace edit = cursor::edit;
    using cursor::EditOp;
    using cursor::EditRequest;
    using cursor::EditTarget;
    // A paragraph whose properties hold a sectPr ends its section, so the blocks after it belong
    // to section 1. It defines a term too, which lets the test follow both through the edits.
    std::string const section_end = "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>\"Landlord\" ends one.</w:t></w:r></w:p>";
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/terms.docx", cursor::test::make_document(
        test::paragraph_xml("The \"Lender\" lends to the Borrower.")
        + test::paragraph_xml("A use of Lender.")
        + "<w:tbl><w:tr><w:tc>" + test::paragraph_xml("the \"Borrower\" in a cell") + "</w:tc></w:tr></w:tbl>"
        + section_end
        + test::paragraph_xml("The \"Agent\" acts; the \"Lender\" again.")
        + test::paragraph_xml("Last."))));
    TestClock time;
    DefinedTerms terms(time.clock());
    Editor editor;
    // The caret goes into the document's own cursor and the one in the request stays empty; the
    // edit lands where the document's cursor stands. The write lock is held from setting the
    // cursor until the edit is applied.
    auto type = [&](cursor::Cursor caret, EditOp op) {
        auto document = handle.write();
        document->cursor = std::move(caret);
        return apply_locked(editor, *document, EditRequest(EditTarget::caret({}), std::move(op)));
    };
    auto erase = [&](cursor::Cursor from, cursor::Cursor to) {
        return apply_locked(editor, *handle.write(), EditRequest(EditTarget::range(std::move(from), std::move(to)), EditOp(edit::DeleteBackward {})));
    };
    // The first step of a path counts blocks from the start of the body, not of the section. A
    // place after the section's end therefore needs its section number besides, but no other path.
    auto in_section = [](cursor::Cursor at, uint64_t section) {
        at.section_i = section;
        return at;
    };
    // The one definition lies in the middle of 5000 lines, so it is found only if the scan reads
    // well into what was pasted.
    std::string many_lines;
    for (int line = 0; line < 5000; ++line)
        many_lines += line == 2500 ? "The \"Trustee\" holds.\n" : "A line.\n";
    struct Step {
        char const* name;
        std::function<ApplyOutcome()> edit;
        // Whether the scan after this step has to read the whole body. The running count of whole
        // scans is compared with it, so a needless whole scan fails the test even when the terms
        // are right.
        bool whole;
        std::vector<std::string> texts;
    };
    // The steps build on one another, and their paths hold only in this order: after the split,
    // for instance, the table is block 3 and no longer 2. In the second step character 35 is the
    // end of "Lender": 4 for "the ", 11 for the quoted Guarantor, 5 for " and ", 9 for "A use of "
    // and 6 for the word. When the first "Lender" is taken out, the term moves to the end of the
    // list, where the Agent paragraph defines it again.
    Step const steps[] = {
        { "a definition typed", [&] { return type(body_at({ 1 }, 0), EditOp(edit::InsertText { "the \"Guarantor\" and " })); }, false,
            { "Lender", "Guarantor", "Borrower", "Landlord", "Agent" } },
        { "a use edited", [&] { return type(body_at({ 1 }, 35), EditOp(edit::InsertText { "s" })); }, false,
            { "Lender", "Guarantor", "Borrower", "Landlord", "Agent" } },
        { "a definition taken out", [&] { return erase(body_at({ 0 }, 4), body_at({ 0 }, 13)); }, false,
            { "Guarantor", "Borrower", "Landlord", "Agent", "Lender" } },
        { "a paragraph split before the others", [&] { return type(body_at({ 0 }, 2), EditOp(edit::SplitParagraph {})); }, false,
            { "Guarantor", "Borrower", "Landlord", "Agent", "Lender" } },
        { "a definition typed in the cell", [&] { return type(body_at({ 3, 0, 0, 0 }, 0), EditOp(edit::InsertText { "\"Tenant\" " })); }, false,
            { "Guarantor", "Tenant", "Borrower", "Landlord", "Agent", "Lender" } },
        { "a repeat defined earlier", [&] { return type(body_at({ 0 }, 0), EditOp(edit::InsertText { "\"Agent\" " })); }, false,
            { "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Lender" } },
        { "a definition after the section's end", [&] { return type(in_section(body_at({ 5 }, 0), 1), EditOp(edit::InsertText { "\"Seller\" " })); }, false,
            { "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Seller", "Lender" } },
        { "two paragraphs joined", [&] { return type(body_at({ 1 }, 0), EditOp(edit::DeleteBackward {})); }, false,
            { "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Seller", "Lender" } },
        { "undone", [&] { undo(*handle.write()); return ApplyOutcome::Applied; }, true,
            { "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Seller", "Lender" } },
        { "undone again", [&] { undo(*handle.write()); return ApplyOutcome::Applied; }, true,
            { "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Lender" } },
        { "redone", [&] { redo(*handle.write()); return ApplyOutcome::Applied; }, false,
            { "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Seller", "Lender" } },
        { "typed after the undo", [&] { return type(in_section(body_at({ 6 }, 0), 1), EditOp(edit::InsertText { "The \"Buyer\" buys. " })); }, false,
            { "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Seller", "Lender", "Buyer" } },
        { "a footnote, beyond the body", [&] { return type(in_section(body_at({ 6 }, 3), 1), EditOp(edit::InsertFootnote {})); }, true,
            { "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Seller", "Lender", "Buyer" } },
        { "more lines pasted than a scan follows", [&] { return type(in_section(body_at({ 6 }, 0), 1), EditOp(edit::InsertText { many_lines })); }, true,
            { "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Seller", "Lender", "Trustee", "Buyer" } },
        // Several blocks put in, then several taken out, at the start of a long body.
        { "paragraphs pasted with a definition among them", [&] { return type(body_at({ 0 }, 0), EditOp(edit::InsertText { "Alpha\nThe \"Surety\" ok\n" })); }, false,
            { "Surety", "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Seller", "Lender", "Trustee", "Buyer" } },
        { "those paragraphs taken out", [&] { return erase(body_at({ 0 }, 0), body_at({ 2 }, 0)); }, false,
            { "Agent", "Guarantor", "Tenant", "Borrower", "Landlord", "Seller", "Lender", "Trustee", "Buyer" } },
    };
    // Puts the clock at the end of the quiet period after the latest edit, so that scan never
    // answers false merely because it is too early.
    auto scan = [&] {
        time.now = handle.read()->stamp() + DefinedTerms::quiet_period;
        return terms.scan(handle);
    };
    ASSERT_TRUE(scan());
    EXPECT_EQ(terms.whole_scans(), 1u);
    // The first scan of a document has no former one to build on and reads everything. Four steps
    // add to this, so the count ends at 5.
    uint64_t whole = 1;
    for (auto const& step : steps) {
        ASSERT_EQ(step.edit(), ApplyOutcome::Applied) << step.name;
        // Two edits between scans as well as one: the second step's scan follows both.
        if (std::string_view(step.name) == "a definition taken out") {
            ASSERT_EQ(type(body_at({ 1 }, 0), EditOp(edit::InsertText { "x" })), ApplyOutcome::Applied);
        }
        ASSERT_TRUE(scan()) << step.name;
        whole += step.whole ? 1 : 0;
        EXPECT_EQ(terms.whole_scans(), whole) << step.name;
        ASSERT_TRUE(terms.terms_of(handle)) << step.name;
        // Compares whole terms, so a right word at a stale position fails too. The list of texts
        // below is written out by hand and would catch a mistake that both ways of scanning share.
        EXPECT_EQ(*terms.terms_of(handle), collect_defined_terms(*handle.read())) << step.name;
        EXPECT_EQ(texts_of(*terms.terms_of(handle)), step.texts) << step.name;
    }
}

// A long body of plain paragraphs: the scan keeps the blocks that define terms or end a
// section, not one record a paragraph, before and after edits among the plain ones.
TEST(DefinedTerms, AScanKeepsNothingForABlockWithoutTermsOrASectionsEnd)
{
    std::string body;
    for (int n = 0; n < 3000; ++n) {
        if (n == 1000)
            body += "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>An end.</w:t></w:r></w:p>";
        else
            body += test::paragraph_xml(n == 10 ? "The \"Lender\" lends." : n == 2000 ? "The \"Agent\" acts." : "A plain paragraph.");
    }
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/long.docx", cursor::test::make_document(body)));
    auto scan = scan_terms(*handle.read());
    EXPECT_EQ(scan.blocks, 3000u);
    // Three records for 3000 blocks: the two definitions at 10 and 2000, and the section's end at
    // 1000, which is kept although it defines nothing.
    ASSERT_EQ(scan.body.size(), 3u);
    EXPECT_EQ(scan.body[1].index, 1000u);
    EXPECT_EQ(texts_of(joined_terms(scan)), (std::vector<std::string> { "Lender", "Agent" }));
    Editor editor;
    auto type = [&](cursor::Cursor at, std::string text) {
        auto document = handle.write();
        document->cursor = std::move(at);
        EXPECT_EQ(apply_locked(editor, *document, cursor::EditRequest(cursor::EditTarget::caret({}), cursor::EditOp(cursor::edit::InsertText { std::move(text) }))), ApplyOutcome::Applied);
    };
    // Two paragraphs put in before the first term, one typed plain one far after it.
    type(body_at({ 5 }, 0), "one\ntwo\n");
    type(body_at({ 2500 }, 0), "still plain ");
    {
        auto record = handle.read();
        // The edits made through the editor have left a summary of the touched blocks on the
        // record, and rescan_terms brings the earlier scan up to date from it in place.
        ASSERT_TRUE(record->term_edits);
        ASSERT_TRUE(rescan_terms(scan, *record, record->term_edits->summary));
        EXPECT_EQ(scan.blocks, 3002u);
        ASSERT_EQ(scan.body.size(), 3u);
        // Two paragraphs went in at block 5, so the records behind it move by two: 10 to 12, 1000
        // to 1002, 2000 to 2002. The text typed at 2500 adds no block and no record.
        EXPECT_EQ(scan.body[0].index, 12u);
        EXPECT_EQ(scan.body[1].index, 1002u);
        EXPECT_EQ(scan.body[2].index, 2002u);
        EXPECT_EQ(joined_terms(scan), collect_defined_terms(*record));
    }
    // The block that defines the first term taken out, and a plain one after the section's end.
    {
        // The blocks leave the model directly and not through the editor, so the summary that
        // tells rescan_terms about them is made by hand below.
        auto record = handle.write();
        auto& blocks = record->docx.document.body.children;
        blocks.erase(blocks.begin() + 1500);
        blocks.erase(blocks.begin() + 12);
    }
    rendering::EditSummary removal;
    removal.removed = { rendering::BlockLocation { .index = 12 }, rendering::BlockLocation { .index = 1501 } };
    ASSERT_TRUE(rescan_terms(scan, *handle.read(), removal));
    ASSERT_EQ(scan.body.size(), 2u);
    // One removed block lay before the section's end, which moves from 1002 to 1001. Both lay
    // before the Agent paragraph, which moves from 2002 to 2000.
    EXPECT_EQ(scan.body[0].index, 1001u);
    EXPECT_EQ(scan.body[1].index, 2000u);
    EXPECT_EQ(joined_terms(scan), collect_defined_terms(*handle.read()));
    EXPECT_EQ(texts_of(joined_terms(scan)), (std::vector<std::string> { "Agent" }));
}

// A paste that goes in a piece a frame, and its redo, change the document again every frame:
// the document keeps its terms meanwhile and is scanned once, when the paste is in.
TEST(DefinedTerms, APasteGoingInAPieceAFrameIsScannedOnceItIsIn)
{
    std::string text;
    // The definition comes ten paragraphs before the end, so it is not in the document until the
    // paste is nearly done.
    for (size_t n = 0; n < 5 * Editor::paste_piece_paragraphs; ++n)
        text += n == 5 * Editor::paste_piece_paragraphs - 10 ? "The \"Escrow Agent\" holds.\n" : "Paragraph " + std::to_string(n) + "\n";
    ASSERT_GE(text.size(), Editor::paste_piece_bytes);
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/paste.docx", cursor::test::make_document(test::paragraph_xml("The \"Lender\" lends."))));
    std::vector<DocumentHandle> const open { handle };
    TestClock time;
    DefinedTerms terms(time.clock());
    Editor editor;
    // Given to scan_open, which leaves a document alone for as long as this answers true for it.
    auto arriving = [&](DocumentHandle const& document) { return editor.content_arriving(document); };
    // One frame of the window: let the editor put in its next piece, then look for scans that are
    // due. The clock is moved past the quiet period after that piece, so the quiet period alone
    // would let the scan through, and what holds it back is arriving.
    auto frame = [&] {
        editor.drain();
        time.now = handle.read()->stamp() + DefinedTerms::quiet_period;
        terms.scan_open(open, arriving);
    };
    terms.scan_open(open, arriving);
    time.now += DefinedTerms::quiet_period;
    terms.scan_open(open, arriving);
    ASSERT_EQ(terms.whole_scans(), 1u);
    std::vector<std::string> const before { "Lender" };
    // The paste goes in at the caret, before the paragraph.
    std::vector<std::string> const after { "Escrow Agent", "Lender" };
    platform::MemoryPasteboard pasteboard;
    pasteboard.hold(platform::PasteboardFlavour::Text, text);
    editor.queue_paste(handle, pasteboard, false);
    EXPECT_FALSE(editor.take_ended_paste());
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "the paste" : "its redo");
        // Taken anew in each pass, so that the scan after the undo between them does not count
        // against the redo.
        uint64_t const scans = terms.whole_scans();
        size_t frames = 0;
        // The bound keeps a paste that never ends from hanging the test; the checks after the loop
        // then fail.
        for (; frames < 100; ++frames) {
            frame();
            if (!editor.applying_paste())
                break;
            EXPECT_TRUE(editor.content_arriving(handle));
            EXPECT_EQ(terms.whole_scans(), scans) << "scanned half way, frame " << frames;
            ASSERT_TRUE(terms.terms_of(handle));
            EXPECT_EQ(texts_of(*terms.terms_of(handle)), before);
        }
        // frames counts the frames after which the paste was still going in. With fewer than two,
        // the checks inside the loop would have shown little or nothing.
        EXPECT_GE(frames, 2u) << "the paste went in at once";
        EXPECT_FALSE(editor.content_arriving(handle));
        EXPECT_EQ(terms.whole_scans(), scans + 1);
        ASSERT_TRUE(terms.terms_of(handle));
        EXPECT_EQ(texts_of(*terms.terms_of(handle)), after);
        EXPECT_EQ(*terms.terms_of(handle), collect_defined_terms(*handle.read()));
        if (pass == 0) {
            // Takes the paste out again and scans, so the redo starts from the same terms as the
            // paste did and the second pass can use the same expectations.
            undo(*handle.write());
            frame();
            ASSERT_EQ(texts_of(*terms.terms_of(handle)), before);
            ASSERT_TRUE(editor.redo_in_pieces(handle, *handle.write()));
        }
    }
}

TEST(DefinedTerms, ScanningTheOpenListScansEachOnceAndForgetsTheClosed)
{
    TestClock clock;
    DefinedTerms terms(clock.clock());
    auto a = DocumentHandle::make(record_with(test::paragraph_xml("the \"Lender\" pays")));
    auto b = DocumentHandle::make(record_with(test::paragraph_xml("the \"Borrower\" borrows")));
    auto c = DocumentHandle::make(record_with(test::paragraph_xml("the \"Agent\" acts")));
    // One clock serves the three documents, and a second is ten quiet periods, so all of them are
    // due in the same call.
    clock.now += std::chrono::seconds(1);
    std::vector<DocumentHandle> open { a, b, c };
    terms.scan_open(open);
    ASSERT_TRUE(terms.terms_of(a) && terms.terms_of(b) && terms.terms_of(c));
    EXPECT_TRUE(terms.changed());
    ASSERT_FALSE(terms.build_matcher().is_error());
    // Unchanged documents are not scanned again: their highlights stay.
    for (auto const& handle : open)
        handle.write()->annotations = Annotations {};
    std::vector<DocumentHandle> reordered { c, a, b };
    // The order of the open list is no part of the terms: moving a tab must not cost a scan or a
    // new matcher.
    terms.scan_open(reordered);
    EXPECT_FALSE(terms.changed());
    for (auto const& handle : open)
        EXPECT_TRUE(handle.read()->annotations);
    std::vector<DocumentHandle> without_b { a, c };
    // A document missing from the list is forgotten in the same call. The terms of the others
    // stay, but the matcher is out of date.
    terms.scan_open(without_b);
    EXPECT_FALSE(terms.terms_of(b));
    EXPECT_TRUE(terms.terms_of(a) && terms.terms_of(c));
    EXPECT_TRUE(terms.changed());
}

}
