#include "docx/parts/CanonicalXml.h"

#include "docx/core/Descendants.h"
#include "docx/parts/Docx.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace quarvel::docx;
using quarvel::docx::test::CanonicalNode;
using quarvel::docx::test::canonicalize;
using quarvel::docx::test::first_difference;
namespace support = quarvel::test;

namespace {

constexpr std::array<char const*, 7> picture_documents = {
    "docx/mammoth/tiny-picture.docx",
    "docx/mammoth/text-box.docx",
    "docx/pandoc/image_vml.docx",
    "docx/pandoc/image_with_textbox_caption.docx",
    "docx/pandoc/inline_images.docx",
    "docx/poi/headerPic.docx",
    "docx/poi/60316.docx",
};

constexpr std::array<Kind, 6> picture_kinds = { Kind::AGraphic, Kind::AGraphicData, Kind::PicPic, Kind::PicNvPicPr, Kind::PicBlipFill, Kind::ABlip };

using KindCounts = std::array<size_t, picture_kinds.size()>;

void count_in(std::span<Element const> children, KindCounts& counts)
{
    Descendants walk(children);
    while (auto step = walk.next()) {
        if (step->type != WalkStep::Type::Visit)
            continue;
        for (size_t i = 0; i < picture_kinds.size(); ++i)
            counts[i] += step->element->is(picture_kinds[i]) ? 1 : 0;
    }
}

// Elements of the picture kinds in every story of the model.
KindCounts typed_counts(Docx const& docx)
{
    KindCounts counts {};
    count_in(docx.document.body.children, counts);
    count_in(docx.document.other_children, counts);
    for (auto const& [id, part] : docx.document.relationships.parts)
        count_in(std::span<Element const>(&*part, part ? 1 : 0), counts);
    count_in(docx.footnotes.children, counts);
    count_in(docx.endnotes.children, counts);
    count_in(docx.comments.children, counts);
    return counts;
}

bool is_story_entry(std::string_view name)
{
    for (char const* prefix : { "word/document", "word/header", "word/footer", "word/footnotes", "word/endnotes", "word/comments" }) {
        if (name.starts_with(prefix) && name.ends_with(".xml"))
            return true;
    }
    return false;
}

// Start tags of the picture kinds in the story parts of a package.
KindCounts tag_counts(Archive const& archive)
{
    KindCounts counts {};
    for (auto const& entry : archive.entries()) {
        if (!is_story_entry(entry.name))
            continue;
        std::string xml = archive.read(entry.name).release_value();
        for (size_t i = 0; i < picture_kinds.size(); ++i) {
            std::string tag(1, '<');
            tag += kind_xml_name(picture_kinds[i]);
            for (size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) {
                char next = xml[at + tag.size()];
                counts[i] += next == ' ' || next == '>' || next == '/' ? 1 : 0;
            }
        }
    }
    return counts;
}

// Every a:graphic of the story parts, canonical.
std::vector<CanonicalNode> graphics(Archive const& archive)
{
    std::vector<CanonicalNode> found;
    for (auto const& entry : archive.entries()) {
        if (!is_story_entry(entry.name))
            continue;
        std::string xml = archive.read(entry.name).release_value();
        for (size_t at = xml.find("<a:graphic"); at != std::string::npos; at = xml.find("<a:graphic", at + 1)) {
            char next = xml[at + 10];
            if (next != ' ' && next != '>')
                continue;
            auto end = xml.find("</a:graphic>", at);
            if (end == std::string::npos)
                break;
            auto node = canonicalize(std::string_view(xml).substr(at, end + 12 - at));
            EXPECT_TRUE(node) << entry.name;
            if (node)
                found.push_back(std::move(*node));
        }
    }
    return found;
}

}

class PictureCorpus : public ::testing::TestWithParam<char const*> { };

TEST_P(PictureCorpus, EveryPictureIsTypedAndComesBackAsRead)
{
    auto bytes = support::read_file(support::shared_corpus_file(GetParam()));
    ASSERT_FALSE(bytes.empty());
    auto docx = Docx::open(bytes);
    ASSERT_FALSE(docx.is_error()) << docx.error().chain();
    auto expected = tag_counts(*docx.value().archive);
    EXPECT_EQ(typed_counts(docx.value()), expected);

    auto saved = docx.value().save_to_bytes();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    auto reopened = Docx::open(saved.value());
    ASSERT_FALSE(reopened.is_error()) << reopened.error().chain();
    EXPECT_EQ(tag_counts(*reopened.value().archive), expected);
    EXPECT_EQ(typed_counts(reopened.value()), expected);
    auto saved_again = reopened.value().save_to_bytes();
    ASSERT_FALSE(saved_again.is_error());
    EXPECT_EQ(saved_again.value(), saved.value());

    auto original_graphics = graphics(*docx.value().archive);
    auto written_graphics = graphics(*reopened.value().archive);
    ASSERT_EQ(written_graphics.size(), original_graphics.size());
    for (size_t i = 0; i < original_graphics.size(); ++i)
        EXPECT_EQ(first_difference(original_graphics[i], written_graphics[i]), "") << "a:graphic " << i;
}

INSTANTIATE_TEST_SUITE_P(Documents, PictureCorpus, ::testing::ValuesIn(picture_documents), [](auto const& info) {
    return quarvel::test::as_test_name(std::filesystem::path(info.param).stem().string());
});
