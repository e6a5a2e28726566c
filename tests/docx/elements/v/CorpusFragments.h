#pragma once

// Elements cut out of the XML parts of corpus documents and read, written and compared on
// their own, so that a round trip tests these records whatever the records around them do.

#include "docx/core/Descendants.h"
#include "docx/core/PartReader.h"
#include "docx/core/ShapeRecords.h"
#include "docx/parts/Archive.h"
#include "docx/parts/CanonicalXml.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quarvel::docx::test {

// Whether `xml` holds a tag of `name` at `at` (just after its "<" or "</").
inline bool name_at(std::string_view xml, size_t at, std::string_view name)
{
    if (xml.compare(at, name.size(), name) != 0 || at + name.size() >= xml.size())
        return false;
    char next = xml[at + name.size()];
    return next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\n' || next == '\r';
}

// How many start tags of `name` `xml` holds.
inline size_t count_tags(std::string_view xml, std::string_view name)
{
    size_t count = 0;
    for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1))
        count += name_at(xml, at + 1, name) ? 1 : 0;
    return count;
}

// Every outermost element named `name` in `xml`, from its start tag to the end of its end tag.
inline std::vector<std::string_view> outermost_elements(std::string_view xml, std::string_view name)
{
    std::vector<std::string_view> found;
    size_t depth = 0;
    size_t begin = 0;
    for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        bool closing = at + 1 < xml.size() && xml[at + 1] == '/';
        if (!name_at(xml, at + (closing ? 2 : 1), name))
            continue;
        size_t end = xml.find('>', at);
        if (end == std::string_view::npos)
            break;
        bool empty = !closing && xml[end - 1] == '/';
        if (!closing && depth++ == 0)
            begin = at;
        if (closing || empty) {
            if (depth > 0 && --depth == 0)
                found.push_back(xml.substr(begin, end + 1 - begin));
        }
    }
    return found;
}

// The number of elements of each kind in `root` and below it.
inline std::map<Kind, size_t> kind_counts(Element const& root)
{
    std::map<Kind, size_t> counts;
    ++counts[root.kind()];
    auto children = root.children();
    if (!children)
        return counts;
    Descendants walk(*children);
    while (auto step = walk.next()) {
        if (step->type == WalkStep::Type::Visit)
            ++counts[step->element->kind()];
    }
    return counts;
}

// Our writers add xml:space="preserve" to a plain text that starts or ends with white space;
// takes it off again where the original had none.
inline void drop_added_space_preserve(CanonicalNode const& original, CanonicalNode& written)
{
    auto has_space = [](CanonicalNode const& node) {
        return std::any_of(node.attributes.begin(), node.attributes.end(), [](auto const& a) { return a.first == "xml:space"; });
    };
    bool plain_text = written.name == "w:t" || written.name == "w:instrText" || written.name == "w:delText";
    if (plain_text && original.name == written.name && !has_space(original))
        std::erase_if(written.attributes, [](auto const& a) { return a.first == "xml:space"; });
    for (size_t i = 0; i < written.content.size() && i < original.content.size(); ++i) {
        if (written.content[i].element && original.content[i].element)
            drop_added_space_preserve(*original.content[i].element, *written.content[i].element);
    }
}

// Reads every outermost `name` element of the XML parts below word/ of a corpus file on its
// own: it must be read as `kind` without diagnostics, hold as many elements of each of
// `inner` (kind and name) as the text has tags, and be written back equal to the text up to
// canonical form. Gives the number of elements checked.
inline size_t expect_fragments_round_trip(std::string const& file, std::string_view name, Kind kind,
    std::vector<std::pair<Kind, std::string_view>> const& inner)
{
    size_t checked = 0;
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(quarvel::test::shared_corpus_file(file)));
    auto archive = Archive::open(bytes);
    if (archive.is_error()) {
        ADD_FAILURE() << file << ": " << archive.error().chain();
        return 0;
    }
    for (auto const& entry : archive->names()) {
        if (!entry.starts_with("word/") || !entry.ends_with(".xml"))
            continue;
        auto xml = archive->read(entry);
        if (xml.is_error()) {
            ADD_FAILURE() << file << " " << entry << ": " << xml.error().chain();
            continue;
        }
        for (auto fragment : outermost_elements(*xml, name)) {
            std::string where = file;
            where.append(" ").append(entry).append(" #").append(std::to_string(++checked));
            ReadContext context;
            auto root = read_part_element(fragment, context);
            if (!root) {
                ADD_FAILURE() << where << " was not read";
                continue;
            }
            EXPECT_EQ(root->kind(), kind) << where;
            for (auto const& diagnostic : context.diagnostics)
                ADD_FAILURE() << where << ": " << diagnostic.error.chain();
            auto counts = kind_counts(*root);
            for (auto const& [inner_kind, inner_name] : inner)
                EXPECT_EQ(counts[inner_kind], count_tags(fragment, inner_name)) << where << " " << inner_name;

            std::string written = write_element_to_string(*root);
            auto original = canonicalize(fragment);
            auto canonical = canonicalize(written);
            if (!original || !canonical) {
                ADD_FAILURE() << where << " is not well-formed";
                continue;
            }
            drop_added_space_preserve(*original, *canonical);
            EXPECT_EQ(first_difference(*original, *canonical), "") << where;
            // Writing what was written read again gives the same bytes.
            ReadContext again;
            auto reread = read_part_element(written, again);
            EXPECT_TRUE(reread && write_element_to_string(*reread) == written) << where;
        }
    }
    return checked;
}

}
