/*
 * Saves an edited document and gathers the problems it finds as lines of text, instead of stopping
 * at the first. check_clean_save unpacks the saved bytes into a Saved, runs the XML, schema,
 * relationship and id checks over it, then reopens the bytes to compare a second save and the
 * story texts. The tag helpers search the raw text of the parts, so those checks do not depend on
 * how the document model reads them. Only a failed save, an archive that does not open or a failed
 * reopening ends the run early, as the later steps would have nothing to work on.
 */
#include "CleanSave.h"

#include "SchemaChecker.h"
#include "Xmllint.h"
#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "docx/parts/Archive.h"
#include "docx/parts/PartPath.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

namespace quarvel::test {

namespace {

bool is_xml_entry(std::string_view name)
{
    return name.ends_with(".xml") || name.ends_with(".rels");
}

// The value of an attribute within one start tag's text; nothing when absent.
std::optional<std::string> attribute_in(std::string_view tag, std::string_view name)
{
    // The leading space makes the whole name match: looking for "Id" does not hit the end of a
    // longer name. The value comes back as written, with entities left unresolved.
    std::string pattern(" ");
    pattern.append(name).append("=\"");
    auto at = tag.find(pattern);
    if (at == std::string_view::npos)
        return std::nullopt;
    at += pattern.size();
    auto end = tag.find('"', at);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(tag.substr(at, end - at));
}

// Every start tag of an element name in a part, as its text up to the closing '>'.
template<typename Visit>
void for_each_tag(std::string_view xml, std::string_view name, Visit&& visit)
{
    std::string open("<");
    open.append(name);
    for (size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at + 1)) {
        size_t after = at + open.size();
        // The character after the name must end it, or "<w:footnote" would also match
        // "<w:footnotes" and "<w:footnoteReference".
        if (after >= xml.size() || !(xml[after] == ' ' || xml[after] == '>' || xml[after] == '/'))
            continue;
        size_t end = xml.find('>', after);
        if (end == std::string_view::npos)
            return;
        // The view points into xml and is valid only as long as that text, so visitors copy what
        // they keep.
        visit(xml.substr(at, end - at + 1));
    }
}

// The values of the r:... attributes of a part.
std::vector<std::string> relationship_references(std::string_view xml)
{
    std::vector<std::string> ids;
    for (size_t at = xml.find(" r:"); at != std::string_view::npos; at = xml.find(" r:", at + 1)) {
        size_t equals = xml.find("=\"", at);
        // A space, '>' or '/' before the next =" means that this " r:" is no attribute but, for
        // instance, running text, and it is passed over. The search starts one further on to skip
        // the leading space itself.
        size_t space = xml.find_first_of(" >/", at + 1);
        if (equals == std::string_view::npos || (space != std::string_view::npos && space < equals))
            continue;
        size_t end = xml.find('"', equals + 2);
        if (end == std::string_view::npos)
            break;
        ids.emplace_back(xml.substr(equals + 2, end - equals - 2));
    }
    return ids;
}

std::set<std::string> relationship_ids(std::string_view rels)
{
    std::set<std::string> ids;
    for_each_tag(rels, "Relationship", [&](std::string_view tag) {
        if (auto id = attribute_in(tag, "Id"))
            ids.insert(*id);
    });
    return ids;
}

// A violation as a key that stays when siblings are inserted before its element: its path
// without sibling indices, its rule and subject.
std::string key_of(SchemaViolation const& violation)
{
    // Dropping the bracketed indices turns a path such as a[2]/b[1] into a/b. Siblings of one name
    // therefore share a key, and inserting a paragraph does not make an old violation look new.
    std::string path;
    bool in_index = false;
    for (char c : violation.path) {
        if (c == '[')
            in_index = true;
        else if (c == ']')
            in_index = false;
        else if (!in_index)
            path.push_back(c);
    }
    return path + "|" + std::to_string(static_cast<int>(violation.kind)) + "|" + violation.subject;
}

// An empty list means that the part is valid. No value means that there is no verdict, either
// because the checker is unavailable or because it could not process the text, and callers must
// not take that for valid.
std::optional<std::vector<SchemaViolation>> violations_of(std::string_view xml)
{
    auto const& checker = SchemaChecker::shared();
    if (checker.is_error())
        return std::nullopt;
    auto violations = checker->check(xml);
    if (violations.is_error())
        return std::nullopt;
    return violations.release_value();
}

// The text of every story of a document, in the order of the story walk, each story on its own.
std::vector<std::string> story_texts(docx::Docx const& document)
{
    std::vector<std::string> texts;
    cursor::for_each_story_list(const_cast<docx::Docx&>(document), [&](docx::ElementList& list) { texts.push_back(cursor::elements_text(list)); });
    return texts;
}

// The names list holds each entry of the archive, media and folders included, for the content type
// check. The parts map holds the text of just those XML entries that could be read, sorted by
// name.
struct Saved {
    std::map<std::string, std::string> parts;
    std::vector<std::string> names;
};

// Returns nothing only when the archive itself does not open. A single unreadable entry is noted
// as a problem and left out of parts, so the other entries are still checked.
std::optional<Saved> entries_of(std::string const& bytes, std::vector<std::string>& problems)
{
    auto archive = docx::Archive::open(std::make_shared<std::string const>(bytes));
    if (archive.is_error()) {
        problems.push_back("the save is no archive: " + archive.error().chain());
        return std::nullopt;
    }
    Saved saved;
    for (auto const& entry : archive->entries()) {
        saved.names.emplace_back(entry.name);
        if (!is_xml_entry(entry.name))
            continue;
        auto read = archive->read(entry.name);
        if (read.is_error()) {
            problems.push_back(std::string(entry.name) + " cannot be read: " + read.error().chain());
            continue;
        }
        saved.parts.emplace(entry.name, read.release_value());
    }
    return saved;
}

void check_ids(Saved const& saved, std::vector<std::string>& problems)
{
    struct Family {
        char const* root;
        char const* record;
        char const* reference;
    };
    for (Family family : { Family { "<w:footnotes", "w:footnote", "w:footnoteReference" }, Family { "<w:endnotes", "w:endnote", "w:endnoteReference" },
             Family { "<w:comments", "w:comment", "w:commentReference" } }) {
        // Records are collected from all parts before any reference is looked up, because parts
        // are visited by name: word/document.xml comes before word/footnotes.xml, so a single pass
        // would report good references.
        std::set<std::string> records;
        for (auto const& [name, xml] : saved.parts) {
            // Records stand in their own part (the settings name separator notes alike).
            if (xml.find(family.root) == std::string::npos)
                continue;
            for_each_tag(xml, family.record, [&](std::string_view tag) {
                auto id = attribute_in(tag, "w:id");
                if (!id)
                    return;
                if (!records.insert(*id).second)
                    problems.push_back(name + ": two " + family.record + " records with w:id " + *id);
            });
        }
        for (auto const& [name, xml] : saved.parts) {
            for_each_tag(xml, family.reference, [&](std::string_view tag) {
                auto id = attribute_in(tag, "w:id");
                if (id && !records.contains(*id))
                    problems.push_back(name + ": " + family.reference + " " + *id + " has no record");
            });
        }
    }
    for (auto const& [name, xml] : saved.parts) {
        // A fresh set for each part: the same bookmark id in two different parts is not reported.
        std::set<std::string> bookmarks;
        for_each_tag(xml, "w:bookmarkStart", [&](std::string_view tag) {
            auto id = attribute_in(tag, "w:id");
            if (id && !bookmarks.insert(*id).second)
                problems.push_back(name + ": two bookmarks with w:id " + *id);
        });
    }
}

void check_relationships_and_types(Saved const& saved, std::vector<std::string>& problems)
{
    for (auto const& [name, xml] : saved.parts) {
        if (name.ends_with(".rels") || name == "[Content_Types].xml")
            continue;
        auto references = relationship_references(xml);
        if (references.empty())
            continue;
        auto rels = saved.parts.find(docx::relationships_path_of(name));
        // A part without a relationships part gets an empty set, so each of its references is
        // reported.
        std::set<std::string> ids = rels == saved.parts.end() ? std::set<std::string> {} : relationship_ids(rels->second);
        for (auto const& id : references) {
            if (!ids.contains(id))
                problems.push_back(name + ": r:... \"" + id + "\" names no relationship of the part");
        }
    }

    auto types = saved.parts.find("[Content_Types].xml");
    if (types == saved.parts.end()) {
        problems.push_back("the save has no [Content_Types].xml");
        return;
    }
    std::set<std::string> overrides;
    std::set<std::string> defaults;
    for_each_tag(types->second, "Override", [&](std::string_view tag) {
        if (auto part = attribute_in(tag, "PartName"))
            overrides.insert(*part);
    });
    for_each_tag(types->second, "Default", [&](std::string_view tag) {
        if (auto extension = attribute_in(tag, "Extension")) {
            std::string lower = *extension;
            // Extensions are compared without regard to case, so image1.PNG is covered by a
            // Default for png. The unsigned char parameter matters, as std::tolower is undefined
            // for negative values.
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            defaults.insert(lower);
        }
    });
    for (auto const& name : saved.names) {
        // The types part does not list itself, and names ending in a slash are folders, which have
        // no content type.
        if (name == "[Content_Types].xml" || name.ends_with("/"))
            continue;
        if (overrides.contains("/" + name))
            continue;
        auto dot = name.rfind('.');
        std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!defaults.contains(extension))
            problems.push_back(name + " has no content type");
    }
}

void check_schema(Saved const& saved, std::string_view unedited_save, std::vector<std::string>& problems)
{
    // Problems found while unpacking the unedited save are dropped, as only the edited one is
    // being judged.
    std::vector<std::string> ignored;
    std::optional<Saved> baseline;
    if (!unedited_save.empty())
        baseline = entries_of(std::string(unedited_save), ignored);
    for (auto const& [name, xml] : saved.parts) {
        auto written = violations_of(xml);
        if (!written) {
            problems.push_back(name + " is not well-formed");
            continue;
        }
        std::unordered_set<std::string> allowed;
        if (baseline) {
            if (auto before = baseline->parts.find(name); before != baseline->parts.end()) {
                // A part the edit left byte for byte alone can have no new violations, so the
                // second schema run is saved.
                if (before->second == xml)
                    continue;
                if (auto original = violations_of(before->second)) {
                    for (auto const& violation : *original)
                        allowed.insert(key_of(violation));
                }
            }
        }
        size_t reported = 0;
        for (auto const& violation : *written) {
            // The counter moves only for violations that are not in the baseline, and at most ten
            // are listed per part: of 25 new ones, the first ten appear.
            if (!allowed.contains(key_of(violation)) && ++reported <= 10)
                problems.push_back(name + ": schema: " + violation.to_string());
        }
    }
}

}

std::string CleanSaveReport::to_string() const
{
    std::string out;
    for (auto const& problem : problems)
        out.append("\n  ").append(problem);
    return out;
}

CleanSaveReport check_clean_save(docx::Docx const& edited, std::string_view unedited_save)
{
    CleanSaveReport report;
    auto& problems = report.problems;
    auto first = edited.save_to_bytes(docx::Docx::SaveMode::SaveAs);
    if (first.is_error()) {
        problems.push_back("the save failed: " + first.error().chain());
        return report;
    }
    // Kept in the report even when later checks fail, so a caller can look at the bytes that
    // caused the problems.
    report.bytes = first.release_value();

    // No value means that entries_of has already recorded why.
    auto saved = entries_of(report.bytes, problems);
    if (!saved)
        return report;
    std::vector<std::pair<std::string, std::string>> parts(saved->parts.begin(), saved->parts.end());
    // No value from xmllint_errors adds no problem; only a non-empty text does.
    if (auto errors = xmllint_errors(parts); errors && !errors->empty())
        problems.push_back("xmllint: " + *errors);
    check_schema(*saved, unedited_save, problems);
    check_relationships_and_types(*saved, problems);
    check_ids(*saved, problems);

    auto reopened = docx::Docx::open(report.bytes);
    if (reopened.is_error()) {
        problems.push_back("the save does not reopen: " + reopened.error().chain());
        return report;
    }
    // A file that opens can still carry complaints, so the diagnostics and errors collected while
    // reading count as problems too.
    for (auto const& diagnostic : reopened->diagnostics)
        problems.push_back("diagnostic on reopening at byte " + std::to_string(diagnostic.position) + ": " + diagnostic.error.chain());
    for (auto const& error : reopened->errors)
        problems.push_back("error on reopening: " + error.chain());
    auto second = reopened->save_to_bytes(docx::Docx::SaveMode::SaveAs);
    if (second.is_error())
        problems.push_back("the reopened document does not save: " + second.error().chain());
    else if (*second != report.bytes)
        problems.push_back("a second save differs from the first");
    // Compared story by story, so text that moved from one story to another is noticed even if the
    // whole text is the same.
    if (story_texts(*reopened) != story_texts(edited))
        problems.push_back("the reopened text differs from the edited text");
    return report;
}

}
