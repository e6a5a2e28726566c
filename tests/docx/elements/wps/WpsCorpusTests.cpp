// Corpus documents with word-processing shapes and text boxes: every shape part is read as its
// kind, the text-box paragraphs are reached by the walk with ids of their own, and the
// document part comes back equal to the original up to canonical form.

#include "docx/core/Descendants.h"
#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/T.h"
#include "docx/elements/wps/Shapes.h"
#include "docx/parts/Archive.h"
#include "docx/parts/CanonicalXml.h"
#include "docx/parts/Docx.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using namespace quarvel::docx;

namespace {

constexpr Kind shape_kinds[] = { Kind::WpsWsp, Kind::WpsSpPr, Kind::WpsTxbx, Kind::TxbxContent, Kind::WpsBodyPr, Kind::WpsCNvSpPr,
    Kind::WpsCNvPr, Kind::WpsCNvCnPr, Kind::WpsStyle, Kind::WpsExtLst };

struct WpsCensus {
    std::map<Kind, size_t> kinds;
    std::set<std::string> generic_names;
    std::vector<BlockId> paragraph_ids;
    std::string text_box_text;

    explicit WpsCensus(Docx const& docx)
    {
        walk(docx.document.body.children);
        for (auto const& [id, part] : docx.document.relationships.parts)
            walk(std::span<Element const>(&*part, part ? 1 : 0));
    }

    size_t count(Kind kind) const
    {
        auto found = kinds.find(kind);
        return found == kinds.end() ? 0 : found->second;
    }

private:
    void walk(std::span<Element const> list)
    {
        std::vector<bool> in_box { false };
        bool last_was_box = false;
        Descendants walk(list);
        while (auto step = walk.next()) {
            if (step->type == WalkStep::Type::Descend) {
                in_box.push_back(in_box.back() || last_was_box);
                continue;
            }
            if (step->type == WalkStep::Type::Ascend) {
                in_box.pop_back();
                continue;
            }
            Element const& element = *step->element;
            last_was_box = element.is(Kind::TxbxContent);
            ++kinds[element.kind()];
            if (element.is(Kind::GenericElement))
                generic_names.insert(element.generic()->name.str());
            if (auto const* paragraph = element.as<P>())
                paragraph_ids.push_back(paragraph->block_id);
            if (auto const* text = element.as<T>(); text && in_box.back())
                text_box_text += text->text;
        }
    }
};

// The document, header and footer entries of a package, each in canonical form.
std::map<std::string, std::optional<quarvel::docx::test::CanonicalNode>> canonical_story_parts(std::shared_ptr<std::string const> bytes)
{
    std::map<std::string, std::optional<quarvel::docx::test::CanonicalNode>> parts;
    auto archive = Archive::open(std::move(bytes));
    if (archive.is_error())
        return parts;
    for (auto name : archive->names()) {
        if (name != "word/document.xml" && !name.starts_with("word/header") && !name.starts_with("word/footer"))
            continue;
        auto xml = archive->read(name);
        parts[std::string(name)] = xml.is_error() ? std::nullopt : quarvel::docx::test::canonicalize(*xml);
    }
    return parts;
}

}

TEST(WpsCorpus, ShapesAndTextBoxesAreTypedAndComeBackUnchanged)
{
    struct Case {
        char const* file;
        size_t shapes;
        char const* text_in_boxes; // the start of the text-box text
    };
    Case const cases[] = {
        { "docx/mammoth/text-box.docx", 1, "Datum plane" },
        { "docx/pandoc/image_with_textbox_caption.docx", 1, "1 Daniel Schliebner" },
        { "docx/pandoc/text_in_shape_format.docx", 2, "" },
        { "docx/pandoc/lists_restarting.docx", 1, "" },
        { "docx/poi/60316.docx", 5, "" },
        { "docx/poi/bib-chernigovka.netdo.ru_download_docs_17459.docx", 1, "" },
    };
    std::set<std::string> shape_names;
    for (Kind kind : shape_kinds)
        shape_names.insert(std::string(kind_xml_name(kind)));

    for (auto const& c : cases) {
        auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(quarvel::test::shared_corpus_file(c.file)));
        auto docx = Docx::open(bytes);
        ASSERT_FALSE(docx.is_error()) << c.file;
        EXPECT_TRUE(docx->diagnostics.empty()) << c.file;
        WpsCensus census(*docx);
        EXPECT_EQ(census.count(Kind::WpsWsp), c.shapes) << c.file;
        EXPECT_EQ(census.count(Kind::WpsSpPr), census.count(Kind::WpsWsp)) << c.file;
        for (auto const& name : census.generic_names)
            EXPECT_FALSE(shape_names.contains(name)) << c.file << " " << name;
        EXPECT_EQ(census.text_box_text.rfind(c.text_in_boxes, 0), 0u) << c.file << ": " << census.text_box_text;
        EXPECT_EQ(std::set<BlockId>(census.paragraph_ids.begin(), census.paragraph_ids.end()).size(), census.paragraph_ids.size()) << c.file;

        auto saved = docx->save_to_bytes();
        ASSERT_FALSE(saved.is_error()) << c.file;
        auto original = canonical_story_parts(bytes);
        auto written = canonical_story_parts(std::make_shared<std::string const>(*saved));
        ASSERT_FALSE(original.empty()) << c.file;
        for (auto const& [name, part] : original) {
            ASSERT_TRUE(part && written.contains(name) && written[name]) << c.file << " " << name;
            EXPECT_EQ(quarvel::docx::test::first_difference(*part, *written[name]), "") << c.file << " " << name;
        }

        auto reopened = Docx::open(*saved);
        ASSERT_FALSE(reopened.is_error()) << c.file;
        WpsCensus again(*reopened);
        EXPECT_EQ(again.kinds, census.kinds) << c.file;
        EXPECT_EQ(again.text_box_text, census.text_box_text) << c.file;
    }
}
