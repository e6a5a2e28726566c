#include "PackageFixture.h"

#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"
#include "docx/parts/Docx.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// Two paragraphs alike: their properties are shared as read, and so are their texts in a clone.
constexpr char const* paragraph = "<w:p w:rsidR=\"00A1B2C3\"><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
                                  "<w:r w:rsidRPr=\"00112233\"><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>"
                                  "<w:t xml:space=\"preserve\"> Kept text </w:t></w:r></w:p>";

std::string saved_document(Docx const& docx)
{
    auto saved = docx.save_to_bytes();
    EXPECT_FALSE(saved.is_error());
    return saved.is_error() ? std::string() : entry_bytes(*saved, "word/document.xml");
}

P& first_paragraph(Docx& docx)
{
    return *docx.document.body.children[0].as<P>();
}

R& first_run(Docx& docx)
{
    return *first_paragraph(docx).children[0].as<R>();
}

}

// An edit of one copy of a model (its text, run and paragraph properties, attributes kept as
// read) never shows in another, whichever copy is edited and whichever outlives the other.
TEST(ModelClone, EditsOfOneCopyNeverShowInAnother)
{
    struct Case {
        char const* name;
        std::function<void(Docx&)> edit;
    };
    Case const cases[] = {
        { "text", [](Docx& docx) { first_run(docx).children[0].as<T>()->text = Text("changed"); } },
        { "xml:space", [](Docx& docx) { first_run(docx).children[0].as<T>()->space.set("default"); } },
        { "run properties", [](Docx& docx) { first_run(docx).ensure_rpr().remove_children(Kind::Sz); } },
        { "paragraph properties", [](Docx& docx) { first_paragraph(docx).ensure_ppr().remove_children(Kind::Jc); } },
        { "run attributes", [](Docx& docx) { first_run(docx).attributes.set("w:rsidRPr", "00FFFFFF"); } },
        { "paragraph attributes", [](Docx& docx) { first_paragraph(docx).attributes.remove("w:rsidR"); } },
    };
    auto const package = make_package(minimal_entries(std::string(paragraph) + paragraph));
    for (auto const& c : cases) {
        for (bool edit_clone : { false, true }) {
            for (bool drop_edited : { false, true }) {
                SCOPED_TRACE(std::string(c.name) + (edit_clone ? ", clone edited" : ", original edited") + (drop_edited ? ", edited copy dropped" : ""));
                auto opened = Docx::open(package);
                ASSERT_FALSE(opened.is_error());
                std::optional<Docx> original(opened.release_value());
                auto const as_read = saved_document(*original);
                std::optional<Docx> clone(original->clone());
                Docx& edited = edit_clone ? *clone : *original;
                std::optional<Docx>& kept = edit_clone ? original : clone;
                c.edit(edited);
                auto const after_edit = saved_document(edited);
                EXPECT_NE(after_edit, as_read);
                // The second paragraph of the edited copy keeps what it shared with the first.
                EXPECT_EQ(after_edit.substr(after_edit.rfind("<w:p ")), as_read.substr(as_read.rfind("<w:p ")));
                if (drop_edited)
                    (edit_clone ? clone : original).reset();
                EXPECT_EQ(saved_document(*kept), as_read);
            }
        }
    }
}

// What a clone costs: its texts are those of its original, and attributes kept alike by
// records of one part are one text as read.
TEST(ModelClone, SharesTextsWithItsOriginal)
{
    auto opened = Docx::open(make_package(minimal_entries(std::string(paragraph) + paragraph)));
    ASSERT_FALSE(opened.is_error());
    Docx original = opened.release_value();
    Docx clone = original.clone();
    auto run_of = [](Docx& docx, size_t at) -> R& { return *docx.document.body.children[at].as<P>()->children[0].as<R>(); };
    T const& text = *run_of(original, 0).children[0].as<T>();
    EXPECT_EQ(text.text, " Kept text ");
    EXPECT_EQ(run_of(clone, 0).children[0].as<T>()->text.data(), text.text.data());
    EXPECT_EQ(run_of(original, 1).attributes.text().data(), run_of(original, 0).attributes.text().data());
    EXPECT_EQ(run_of(clone, 1).attributes.text().data(), run_of(original, 0).attributes.text().data());
    EXPECT_EQ(first_paragraph(clone).attributes.text().data(), first_paragraph(original).attributes.text().data());
}
