#include "document/DefinedTerms.h"

#include "DocumentFixture.h"

#include <gtest/gtest.h>

namespace quarvel::document {

using cursor::test::body_at;
using test::record_with;

namespace {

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
    std::string const seventy_one(71, 'a');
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
    EXPECT_EQ(terms[0].position, body_at({ 0 }, 3));
    EXPECT_EQ(terms[1].position, body_at({ 1 }, 0));
    EXPECT_EQ(terms[2].position, body_at({ 1 }, 0));
}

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
    auto generated = [&] {
        auto record = record_with(test::paragraph_xml("\"Redline\""));
        record.generated = true;
        return DocumentHandle::make(std::move(record));
    }();
    a.write()->annotations = Annotations {};

    // Still within 100 ms of its creation: not yet.
    time.now = a.read()->stamp() + std::chrono::milliseconds(99);
    EXPECT_FALSE(terms.scan(a));
    time.now += std::chrono::milliseconds(1);
    EXPECT_TRUE(terms.scan(a));
    EXPECT_FALSE(a.read()->annotations);
    EXPECT_FALSE(terms.scan(a));
    time.now = std::max(time.now, b.read()->stamp() + std::chrono::milliseconds(100));
    EXPECT_TRUE(terms.scan(b));
    EXPECT_FALSE(terms.scan(generated));
    EXPECT_TRUE(terms.changed());

    ASSERT_FALSE(terms.build_matcher().is_error());
    EXPECT_FALSE(terms.changed());
    auto const* matcher = terms.matcher();
    ASSERT_TRUE(matcher);
    EXPECT_EQ(matcher->pattern_count(), 2u);
    auto matches = matcher->find_all("the Lender pays the Borrower");
    ASSERT_EQ(matches.size(), 2u);
    auto lender = terms.occurrences(matches[0].pattern);
    ASSERT_EQ(lender.size(), 2u);
    EXPECT_EQ(lender[0].document, a);
    EXPECT_EQ(lender[1].document, b);

    std::vector<DocumentHandle> open { a };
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
    EXPECT_FALSE(terms.next_scan());
    a.write()->annotations = Annotations {};

    // Edited, the terms as they were.
    a.write()->created_at = time.now + std::chrono::seconds(1);
    EXPECT_TRUE(terms.waiting());
    EXPECT_EQ(terms.next_scan(), a.read()->stamp() + DefinedTerms::quiet_period);
    time.now = *terms.next_scan();
    terms.scan_open(open);
    EXPECT_FALSE(terms.changed());
    EXPECT_TRUE(a.read()->annotations);
    EXPECT_FALSE(terms.next_scan());

    // Edited into another term.
    auto const stamp = time.now + std::chrono::seconds(1);
    *a.write() = record_with(test::paragraph_xml("the \"Borrower\" borrows"));
    a.write()->created_at = stamp;
    a.write()->annotations = Annotations {};
    time.now = stamp + DefinedTerms::quiet_period;
    terms.scan_open(open);
    EXPECT_TRUE(terms.changed());
    EXPECT_FALSE(a.read()->annotations);
    ASSERT_TRUE(terms.terms_of(a));
    EXPECT_EQ(texts_of(*terms.terms_of(a)), (std::vector<std::string> { "Borrower" }));
}

TEST(DefinedTerms, ScanningTheOpenListScansEachOnceAndForgetsTheClosed)
{
    TestClock clock;
    DefinedTerms terms(clock.clock());
    auto a = DocumentHandle::make(record_with(test::paragraph_xml("the \"Lender\" pays")));
    auto b = DocumentHandle::make(record_with(test::paragraph_xml("the \"Borrower\" borrows")));
    auto c = DocumentHandle::make(record_with(test::paragraph_xml("the \"Agent\" acts")));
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
    terms.scan_open(reordered);
    EXPECT_FALSE(terms.changed());
    for (auto const& handle : open)
        EXPECT_TRUE(handle.read()->annotations);
    std::vector<DocumentHandle> without_b { a, c };
    terms.scan_open(without_b);
    EXPECT_FALSE(terms.terms_of(b));
    EXPECT_TRUE(terms.terms_of(a) && terms.terms_of(c));
    EXPECT_TRUE(terms.changed());
}

}
