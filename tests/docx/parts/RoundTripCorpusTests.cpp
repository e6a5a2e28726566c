// Every .docx of the corpus opens (or is refused with a clear error), saves, reopens and
// saves again: the two saves are identical and every XML part of the first is the original
// part up to canonical form, less the normalisations listed below. Every XML part written
// breaks no schema rule (SchemaChecker) that the original part kept; a new part breaks none.
// Every XML part reads the same whether elements that repeat earlier ones are copied or read
// again.

#include "CanonicalXml.h"
#include "docx/core/ReadHelpers.h"

#include "docx/core/ChildOrder.h"
#include "docx/core/ElementReader.h"
#include "docx/core/PartReader.h"
#include "docx/parts/Docx.h"
#include "support/SchemaChecker.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

using namespace quarvel::docx;
using quarvel::docx::test::CanonicalNode;
using quarvel::test::SchemaChecker;
using quarvel::test::SchemaRule;
using quarvel::test::SchemaViolation;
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

// The children of a w:pPr or w:rPr as their readers and writers keep them: of a typed property
// given twice the later one, in the place of the first; then the schema's order, a child the
// schema does not place staying behind the one before it.
void sort_properties(CanonicalNode& properties, Kind kind)
{
    auto const& order = *ChildOrder::of(kind);
    auto place_of = [&](CanonicalNode::Content const& content) {
        if (!content.element)
            return ChildOrder::unplaced;
        Kind child = ElementReader::resolve_kind(content.element->name, kind);
        return child == Kind::GenericElement ? order.place_of_name(content.element->name) : order.place_of_kind(child);
    };
    std::map<uint8_t, size_t> first_at_place;
    std::vector<CanonicalNode::Content> kept;
    for (auto& content : properties.content) {
        bool typed = content.element && ElementReader::resolve_kind(content.element->name, kind) != Kind::GenericElement;
        uint8_t place = place_of(content);
        if (typed && order.holds_one(place)) {
            auto [held, inserted] = first_at_place.emplace(place, kept.size());
            if (!inserted) {
                kept[held->second] = std::move(content);
                continue;
            }
        }
        kept.push_back(std::move(content));
    }
    properties.content = std::move(kept);

    uint8_t previous = 0;
    std::vector<std::pair<uint8_t, size_t>> places;
    for (size_t i = 0; i < properties.content.size(); ++i) {
        uint8_t place = place_of(properties.content[i]);
        previous = place == ChildOrder::unplaced ? previous : place;
        places.emplace_back(previous, i);
    }
    std::stable_sort(places.begin(), places.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    std::vector<CanonicalNode::Content> sorted;
    for (auto const& [place, index] : places)
        sorted.push_back(std::move(properties.content[index]));
    properties.content = std::move(sorted);
}

bool has_attribute(CanonicalNode const& node, std::string_view name)
{
    return std::any_of(node.attributes.begin(), node.attributes.end(), [&](auto const& attribute) { return attribute.first == name; });
}

// Normalisations of the elements of a part, walking the original and the written part side by side.
// - w:pPr and w:rPr: one of each typed property, children in the schema's order.
// - w:t, w:instrText, w:delText: xml:space="preserve" is added to a text without xml:space that starts or ends with
//   white space (canonical form drops a text of white space only).
// - w:sdt: a content control without w:sdtContent is written with an empty one, after its
//   properties and end properties.
void normalise_elements(CanonicalNode& original, CanonicalNode const* written)
{
    if (original.name == "w:sdt") {
        auto named = [](CanonicalNode::Content const& content, char const* name) { return content.element && content.element->name == name; };
        bool const has_content = std::any_of(original.content.begin(), original.content.end(), [&](auto const& content) { return named(content, "w:sdtContent"); });
        if (!has_content) {
            size_t at = 0;
            for (size_t i = 0; i < original.content.size(); ++i) {
                if (named(original.content[i], "w:sdtPr") || named(original.content[i], "w:sdtEndPr"))
                    at = i + 1;
            }
            auto content = std::make_unique<CanonicalNode>();
            content->name = "w:sdtContent";
            original.content.insert(original.content.begin() + static_cast<std::ptrdiff_t>(at), CanonicalNode::Content { std::move(content), {} });
        }
    }
    if (original.name == "w:pPr")
        sort_properties(original, Kind::PPr);
    else if (original.name == "w:rPr")
        sort_properties(original, Kind::RPr);
    bool plain_text = original.name == "w:t" || original.name == "w:instrText" || original.name == "w:delText";
    if (plain_text && written && written->name == original.name && !has_attribute(original, "xml:space") && has_attribute(*written, "xml:space")) {
        auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        std::string text;
        for (auto const& content : original.content)
            text += content.text;
        if (text.empty() || is_space(text.front()) || is_space(text.back())) {
            original.attributes.emplace_back("xml:space", "preserve");
            std::sort(original.attributes.begin(), original.attributes.end());
        }
    }
    for (size_t i = 0; i < original.content.size(); ++i) {
        if (!original.content[i].element)
            continue;
        CanonicalNode const* counterpart = nullptr;
        if (written && i < written->content.size())
            counterpart = written->content[i].element.get();
        normalise_elements(*original.content[i].element, counterpart);
    }
}

// Legitimate normalisations of a written part, applied to the original before comparing.
// - A body without final section properties is written with the default ones.
// - Those of `normalise_elements`.
// - Children the original held out of schema order come in the order written when the written
//   part holds them in schema order (`follow_schema_order`, applied first).
void normalise(std::string const& part, CanonicalNode& original, CanonicalNode const& written)
{
    (void)part;
    normalise_elements(original, &written);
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

// The schema violations of a part; nothing when it is not well-formed.
std::optional<std::vector<SchemaViolation>> schema_violations(std::string_view xml)
{
    auto const& checker = SchemaChecker::shared();
    if (checker.is_error()) {
        ADD_FAILURE() << checker.error().chain();
        return std::nullopt;
    }
    auto violations = checker->check(xml);
    if (violations.is_error())
        return std::nullopt;
    return violations.release_value();
}

// Fails with every rule the written part breaks that the original kept: those are faults of
// our writers. Children out of order are a fault whatever the original had: the writers put
// them in schema order. Other rules the original broke already (an element the schema does not
// allow there, a missing required attribute) are kept as read rather than lose content.
void report_writer_faults(std::string const& part, std::vector<SchemaViolation> const& original, std::vector<SchemaViolation> const& written)
{
    std::unordered_set<std::string> kept_by_original;
    for (auto const& violation : original)
        kept_by_original.insert(violation.key());
    std::string message;
    size_t faults = 0;
    for (auto const& violation : written) {
        bool allowed = violation.kind != SchemaRule::ChildOutOfOrder && kept_by_original.contains(violation.key());
        if (allowed || ++faults > 25)
            continue;
        message.append("\n  ").append(violation.to_string());
    }
    if (faults > 25)
        message.append("\n  ... ").append(std::to_string(faults - 25)).append(" more");
    EXPECT_EQ(faults, 0u) << part << ": schema rules broken by the save:" << message;
}

// The element at a checker's path ("/w:document/w:body/w:p[12]/w:pPr"), if any.
template<typename Node>
Node* find_by_path(Node& root, std::string_view path)
{
    Node* node = nullptr;
    while (path.starts_with('/')) {
        path.remove_prefix(1);
        auto step = path.substr(0, path.find('/'));
        path.remove_prefix(step.size());
        size_t wanted = 1;
        if (auto bracket = step.find('['); bracket != std::string_view::npos) {
            wanted = std::strtoul(std::string(step.substr(bracket + 1)).c_str(), nullptr, 10);
            step = step.substr(0, bracket);
        }
        if (!node) {
            if (root.name != step || wanted != 1)
                return nullptr;
            node = &root;
            continue;
        }
        Node* found = nullptr;
        for (auto& content : node->content) {
            if (content.element && content.element->name == step && --wanted == 0) {
                found = content.element.get();
                break;
            }
        }
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}

// Where the original held children out of schema order and the written part holds them in
// schema order, the original's children are put in the written order (children of one name
// keep their own order; any the written part lacks go last, to be reported as lost).
void follow_schema_order(CanonicalNode& original, CanonicalNode const& written, std::vector<SchemaViolation> const& original_violations,
    std::vector<SchemaViolation> const& written_violations)
{
    std::unordered_set<std::string_view> still_out_of_order;
    for (auto const& violation : written_violations) {
        if (violation.kind == SchemaRule::ChildOutOfOrder)
            still_out_of_order.insert(violation.path);
    }
    std::unordered_set<std::string_view> done;
    for (auto const& violation : original_violations) {
        if (violation.kind != SchemaRule::ChildOutOfOrder || still_out_of_order.contains(violation.path) || !done.insert(violation.path).second)
            continue;
        auto* from = find_by_path(original, violation.path);
        auto const* to = find_by_path(written, violation.path);
        if (!from || !to)
            continue;
        std::unordered_map<std::string_view, std::vector<size_t>> by_name;
        for (size_t i = from->content.size(); i-- > 0;) {
            if (from->content[i].element)
                by_name[from->content[i].element->name].push_back(i);
        }
        std::vector<CanonicalNode::Content> reordered;
        std::vector<bool> used(from->content.size());
        for (auto const& content : to->content) {
            if (!content.element)
                continue;
            auto it = by_name.find(content.element->name);
            if (it == by_name.end() || it->second.empty())
                continue;
            used[it->second.back()] = true;
            reordered.push_back(std::move(from->content[it->second.back()]));
            it->second.pop_back();
        }
        for (size_t i = 0; i < from->content.size(); ++i) {
            if (!used[i])
                reordered.push_back(std::move(from->content[i]));
        }
        from->content = std::move(reordered);
    }
}

double thread_cpu_seconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool is_xml_entry(std::string_view name)
{
    auto ends_with = [&](std::string_view suffix) { return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix; };
    return ends_with(".xml") || ends_with(".rels");
}

// What reading a part gives: the tree written out, and every note with where it was made.
std::string reading_of(std::string_view xml, RepeatedElements repeated_elements)
{
    auto reading = quarvel::docx::test::read(xml, repeated_elements);
    return reading.written() + "\n" + reading.notes() + "skipped " + std::to_string(reading.context.skipped_deep_elements);
}

void expect_repeats_read_as_again(std::string const& name, std::string_view xml)
{
    std::string copied = reading_of(xml, RepeatedElements::Copied);
    std::string again = reading_of(xml, RepeatedElements::ReadAgain);
    if (copied == again)
        return;
    size_t at = static_cast<size_t>(std::mismatch(copied.begin(), copied.begin() + static_cast<std::ptrdiff_t>(std::min(copied.size(), again.size())), again.begin()).first - copied.begin());
    ADD_FAILURE() << name << " reads otherwise when repeated elements are copied, from byte " << at << " of its reading: "
                  << copied.substr(at, 80) << " | read again: " << again.substr(at, 80);
}

std::string test_name(std::filesystem::path const& path)
{
    return support::as_test_name(std::filesystem::relative(path, support::corpus_dir()).string());
}

}

class RoundTripCorpus : public ::testing::TestWithParam<std::filesystem::path> { };

TEST_P(RoundTripCorpus, OpensSavesAndReopensWithNothingLost)
{
    auto const& path = GetParam();
    std::string name = path.filename().string();
    std::string bytes = support::read_file(path);
    ASSERT_FALSE(bytes.empty()) << path;

    // Processor time of this thread: a hang burns it, a busy machine does not.
    auto start = thread_cpu_seconds();
    auto opened = Docx::open(bytes);
    auto seconds = thread_cpu_seconds() - start;
    EXPECT_LT(seconds, 60.0) << "opening hung";

    if (opened.is_error()) {
        EXPECT_TRUE(expected_to_fail(name)) << "failed to open: " << opened.error().chain();
        EXPECT_FALSE(opened.error().chain().empty());
        return;
    }
    // Every file broken or encrypted on purpose is refused with a clear error.
    ASSERT_FALSE(expected_to_fail(name)) << "a broken file opened";
    for (auto const& diagnostic : opened->diagnostics)
        ADD_FAILURE() << "diagnostic at byte " << diagnostic.position << ": " << diagnostic.error.chain();

    auto first = opened->save_to_bytes();
    ASSERT_FALSE(first.is_error()) << first.error().chain();

    if (char const* out = std::getenv("QUARVEL_CORPUS_OUT"); out && *out) {
        auto target = std::filesystem::path(out) / std::filesystem::relative(path, support::corpus_dir());
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << *first;
    }

    auto reopened = Docx::open(*first);
    ASSERT_FALSE(reopened.is_error()) << reopened.error().chain();
    EXPECT_TRUE(reopened->diagnostics.empty());
    auto second = reopened->save_to_bytes();
    ASSERT_FALSE(second.is_error()) << second.error().chain();
    EXPECT_TRUE(*first == *second) << "the second save differs from the first";

    std::vector<std::pair<std::string, std::string>> written_parts;
    bool const report_all = std::getenv("QUARVEL_SCHEMA_REPORT") != nullptr;
    for (auto const& entry : reopened->archive->entries()) {
        std::string const entry_name(entry.name);
        if (!is_xml_entry(entry_name))
            continue;
        auto written_bytes = reopened->archive->read(entry_name);
        ASSERT_FALSE(written_bytes.is_error()) << entry_name;
        auto written_violations = schema_violations(*written_bytes);
        ASSERT_TRUE(written_violations) << entry_name << " is not well-formed after saving";
        if (report_all) {
            for (auto const& violation : *written_violations)
                std::printf("schema: %s %s %s\n", name.c_str(), entry_name.c_str(), violation.to_string().c_str());
        }
        if (!opened->archive->contains(entry_name)) {
            written_parts.emplace_back(entry_name, *written_bytes);
            // A part the save made: it must conform whole.
            report_writer_faults(entry_name, {}, *written_violations);
            continue;
        }
        auto original_bytes = opened->archive->read(entry_name);
        if (original_bytes.is_error())
            continue;
        expect_repeats_read_as_again(entry_name, *original_bytes);
        if (*original_bytes != *written_bytes)
            written_parts.emplace_back(entry_name, *written_bytes);
        auto original_violations = schema_violations(*original_bytes);
        if (!original_violations)
            continue; // not well-formed to begin with
        report_writer_faults(entry_name, *original_violations, *written_violations);
        auto original = quarvel::docx::test::canonicalize(*original_bytes);
        if (!original)
            continue;
        auto written = quarvel::docx::test::canonicalize(*written_bytes);
        ASSERT_TRUE(written) << entry_name << " is not well-formed after saving";
        follow_schema_order(*original, *written, *original_violations, *written_violations);
        normalise(entry_name, *original, *written);
        auto difference = quarvel::docx::test::first_difference(*original, *written);
        EXPECT_TRUE(difference.empty()) << entry_name << ": " << difference;
    }
    // Every part the save wrote is well-formed with every prefix declared, as another reader
    // sees it (entries copied unchanged are as the original had them).
    if (auto errors = quarvel::test::xmllint_errors(written_parts)) {
        EXPECT_EQ(*errors, "") << "xmllint rejects written parts";
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RoundTripCorpus, ::testing::ValuesIn(support::files_with_extension(support::corpus_dir(), ".docx")),
    [](auto const& info) { return test_name(info.param); });
