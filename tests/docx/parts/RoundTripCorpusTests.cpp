// Every .docx of the corpus opens (or is refused with a clear error), saves, reopens and
// saves again: the two saves are identical and every XML part of the first is the original
// part up to canonical form, less the normalisations listed below.

#include "CanonicalXml.h"

#include "docx/parts/Docx.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

using namespace quarvel::docx;
using quarvel::docx::test::CanonicalNode;
namespace support = quarvel::test;

namespace {

// Files made broken or encrypted on purpose: opening them must fail with an error.
bool expected_to_fail(std::string const& name)
{
    for (char const* prefix : { "clusterfuzz-", "crash-", "truncated", "bug53475-password-is-" }) {
        if (name.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

// Legitimate normalisations of a written part, applied to the original before comparing.
// - A body without final section properties is written with the default ones.
void normalise(std::string const& part, CanonicalNode& original, CanonicalNode const& written)
{
    (void)part;
    if (original.name != "w:document" || written.name != "w:document")
        return;
    auto find_body = [](CanonicalNode const& document) -> CanonicalNode const* {
        for (auto const& content : document.content) {
            if (content.element && content.element->name == "w:body")
                return content.element.get();
        }
        return nullptr;
    };
    CanonicalNode const* written_body = find_body(written);
    for (auto& content : original.content) {
        if (!content.element || content.element->name != "w:body" || !written_body || written_body->content.empty())
            continue;
        auto& body = *content.element;
        bool has_section = !body.content.empty() && body.content.back().element && body.content.back().element->name == "w:sectPr";
        auto const& last = written_body->content.back();
        if (!has_section && last.element && last.element->name == "w:sectPr") {
            auto copy = std::make_unique<CanonicalNode>();
            copy->name = last.element->name;
            copy->attributes = last.element->attributes;
            // The default section properties are generic leaves: copy them whole.
            for (auto const& inner : last.element->content) {
                auto leaf = std::make_unique<CanonicalNode>();
                leaf->name = inner.element->name;
                leaf->attributes = inner.element->attributes;
                copy->content.push_back(CanonicalNode::Content { std::move(leaf), {} });
            }
            body.content.push_back(CanonicalNode::Content { std::move(copy), {} });
        }
    }
}

bool is_xml_entry(std::string_view name)
{
    auto ends_with = [&](std::string_view suffix) { return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix; };
    return ends_with(".xml") || ends_with(".rels");
}

std::string test_name(std::filesystem::path const& path)
{
    std::string name = std::filesystem::relative(path, support::corpus_dir()).string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

class RoundTripCorpus : public ::testing::TestWithParam<std::filesystem::path> { };

}

TEST_P(RoundTripCorpus, OpensSavesAndReopensWithNothingLost)
{
    auto const& path = GetParam();
    std::string name = path.filename().string();
    std::string bytes = support::read_file(path);
    ASSERT_FALSE(bytes.empty()) << path;

    auto start = std::chrono::steady_clock::now();
    auto opened = Docx::open(bytes);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0) << "opening took too long";

    if (opened.is_error()) {
        EXPECT_TRUE(expected_to_fail(name)) << "failed to open: " << opened.error().chain();
        EXPECT_FALSE(opened.error().chain().empty());
        return;
    }
    if (expected_to_fail(name)) {
        // A broken file may still hold a readable package; it must then survive a save.
        GTEST_LOG_(INFO) << name << " opened with " << opened->diagnostics.size() << " diagnostics";
    } else {
        for (auto const& diagnostic : opened->diagnostics)
            ADD_FAILURE() << "diagnostic at byte " << diagnostic.position << ": " << diagnostic.error.chain();
    }

    auto first = opened->save_to_bytes();
    if (first.is_error() && expected_to_fail(name)) {
        // A damaged entry that has to be copied makes the save fail, with a clear error.
        EXPECT_FALSE(first.error().chain().empty());
        return;
    }
    ASSERT_FALSE(first.is_error()) << first.error().chain();

    if (char const* out = std::getenv("QUARVEL_CORPUS_OUT"); out && *out) {
        auto target = std::filesystem::path(out) / std::filesystem::relative(path, support::corpus_dir());
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << *first;
    }

    auto reopened = Docx::open(*first);
    ASSERT_FALSE(reopened.is_error()) << reopened.error().chain();
    EXPECT_TRUE(reopened->diagnostics.empty() || expected_to_fail(name));
    auto second = reopened->save_to_bytes();
    ASSERT_FALSE(second.is_error()) << second.error().chain();
    EXPECT_TRUE(*first == *second) << "the second save differs from the first";

    auto saved = Docx::open(*first);
    ASSERT_FALSE(saved.is_error());
    for (auto const& entry : saved->archive->entries()) {
        if (!is_xml_entry(entry.name) || !opened->archive->contains(entry.name))
            continue;
        auto original_bytes = opened->archive->read(entry.name);
        auto written_bytes = saved->archive->read(entry.name);
        ASSERT_FALSE(written_bytes.is_error()) << entry.name;
        if (original_bytes.is_error())
            continue;
        auto original = quarvel::docx::test::canonicalize(*original_bytes);
        if (!original)
            continue; // not well-formed to begin with
        auto written = quarvel::docx::test::canonicalize(*written_bytes);
        ASSERT_TRUE(written) << entry.name << " is not well-formed after saving";
        normalise(entry.name, *original, *written);
        auto difference = quarvel::docx::test::first_difference(*original, *written);
        EXPECT_TRUE(difference.empty()) << entry.name << ": " << difference;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RoundTripCorpus, ::testing::ValuesIn(support::files_with_extension(support::corpus_dir(), ".docx")),
    [](auto const& info) { return test_name(info.param); });
