#include "PackageFixture.h"

#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"
#include "docx/elements/section/SectPr.h"
#include "docx/parts/Docx.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// A body's blocks a few at a time, as a copy takes them from a live document; past `fail_at`
// slices, an error.
class SlicesOf final : public BodySlices {
public:
    SlicesOf(std::span<Element const> blocks, size_t size, size_t fail_at = SIZE_MAX)
        : m_blocks(blocks)
        , m_size(size)
        , m_fail_at(fail_at)
    {
    }
    quarvel::stdx::ErrorOr<std::span<Element const>> next() override
    {
        if (m_given++ == m_fail_at)
            return quarvel::stdx::Report("the document changed");
        size_t const count = std::min(m_size, m_blocks.size() - m_next);
        auto slice = m_blocks.subspan(m_next, count);
        m_next += count;
        return slice;
    }

private:
    std::span<Element const> m_blocks;
    size_t m_size;
    size_t m_fail_at;
    size_t m_next { 0 };
    size_t m_given { 0 };
};

}

// A package written from a clone without its body, its blocks given in slices, is the package
// the whole model writes, byte for byte: real agreements, and a body whose blocks a save puts
// in another order (a section's properties among them).
TEST(ModelClone, ACloneWithoutTheBodyWrittenWithItsBlocksInSlicesWritesThePackageTheModelWrites)
{
    namespace support = quarvel::test;
    std::vector<std::pair<std::string, Docx>> models;
    for (char const* name : { "docx/legal/common-paper-design-partner-agreement.docx", "docx/legal/common-paper-mutual-nda.docx" }) {
        auto opened = Docx::open(support::read_file(support::corpus_dir() / name));
        ASSERT_FALSE(opened.is_error()) << name;
        models.emplace_back(name, opened.release_value());
    }
    auto reordered = Docx::open(make_package(minimal_entries(std::string(paragraph) + paragraph + paragraph)));
    ASSERT_FALSE(reordered.is_error());
    auto& blocks = reordered.value().document.body.children;
    blocks.insert(blocks.begin() + 1, Element::make<SectPr>(SectPr::make_default()));
    models.emplace_back("a section's properties among the blocks", reordered.release_value());

    for (auto const& [name, model] : models) {
        SCOPED_TRACE(name);
        auto whole = model.save_to_bytes(Docx::SaveMode::SaveAs);
        ASSERT_FALSE(whole.is_error());
        Docx const shell = model.clone_without_body();
        EXPECT_TRUE(shell.document.body.children.empty());
        for (size_t size : { size_t(1), size_t(3), model.document.body.children.size() }) {
            SlicesOf slices(model.document.body.children, size);
            auto sliced = shell.save_to_bytes(Docx::SaveMode::SaveAs, &slices);
            ASSERT_FALSE(sliced.is_error()) << size;
            EXPECT_TRUE(*sliced == *whole) << "slices of " << size;
        }
        SlicesOf failing(model.document.body.children, 2, 1);
        auto failed = shell.save_to_bytes(Docx::SaveMode::SaveAs, &failing);
        ASSERT_TRUE(failed.is_error());
        EXPECT_NE(failed.error().chain().find("the document changed"), std::string::npos);
    }
}
