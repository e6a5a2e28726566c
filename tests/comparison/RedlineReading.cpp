/*
 * Reads a redline back into plain characters with their marks and checks that both source
 * documents can be recovered from it. read_story turns a story into paragraphs whose text, marks
 * and run properties run in parallel, and taking removes one kind of mark to give the accepted or
 * the rejected version. redline_problems builds the redline, passes each compared story through
 * these steps and check_story, and finally checks the saved file. The run properties are held as
 * pointers into the documents, so a document must outlive what was read from it.
 */
#include "comparison/RedlineReading.h"

#include "CompactXml.h"
#include "comparison/Redliner.h"
#include "comparison/StoryText.h"
#include "cursor/Cursor.h"
#include "cursor/StoryWalk.h"
#include "document/Redline.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "stdx/Utf8.h"
#include "support/CleanSave.h"

namespace quarvel::test {

namespace {

// The kinds to leave out are matched against the direct children alone; a child that is kept is
// written with everything inside it.
std::string written(docx::ElementList const& children, std::initializer_list<docx::Kind> left_out)
{
    std::string out;
    for (auto const& child : children) {
        if (std::find(left_out.begin(), left_out.end(), child.kind()) == left_out.end())
            out += compact_xml_of(child);
    }
    return out;
}

// Collects one paragraph's characters. It holds references to the comparison's text rules and to
// the paragraph being filled, so both must outlive it.
struct Reader {
    comparison::ComparedText const& compared;
    ReadParagraph& paragraph;

    void add(docx::Element const& unit, docx::RPr const* properties)
    {
        std::string text;
        compared.append(text, unit);
        // Marks and properties are stored per code point, not per byte: a unit read as "né" has
        // three bytes but adds two entries. taking relies on this when it steps through the text
        // again.
        size_t const count = stdx::count_code_points(text);
        paragraph.text += text;
        paragraph.marks.insert(paragraph.marks.end(), count, redline_mark(properties));
        paragraph.properties.insert(paragraph.properties.end(), count, properties);
    }

    // A unit outside any run (a simple field) takes the properties of its first run.
    static docx::RPr const* first_run_properties(docx::Element const& element)
    {
        // A run without properties gives null, which the loop below treats as not found, so the
        // search goes on to the next sibling that has some.
        if (auto const* run = element.as<docx::R>())
            return run->rpr();
        if (auto children = element.children()) {
            for (auto const& child : *children) {
                if (auto const* found = first_run_properties(child))
                    return found;
            }
        }
        return nullptr;
    }

    // in_run is needed besides properties because null has two meanings: a run that has no
    // properties, or no run at all. In the second case a unit has to look for properties inside
    // itself.
    void walk(std::span<docx::Element const> list, docx::RPr const* properties, bool in_run)
    {
        for (auto const& element : list) {
            // A paragraph nested in this one is skipped, or its text would be mixed into the outer
            // paragraph's.
            if (element.is(docx::Kind::P))
                continue;
            // Units are tested before runs and containers, so a unit is read whole and its inner
            // elements are not read a second time.
            if (compared.is_unit(element)) {
                add(element, in_run ? properties : first_run_properties(element));
                continue;
            }
            if (auto const* run = element.as<docx::R>()) {
                walk(run->children, run->rpr(), true);
                continue;
            }
            if (auto children = element.children(); children && cursor::holds_content(element.kind()))
                walk(*children, properties, in_run);
        }
    }
};

}

// Judges by formatting alone, and bold is required for both marks. The colour, underline and
// strike pieces include the closing "/>", so an element with more attributes does not match. Bold
// blue text with a single underline, for example, gives None.
RedlineMark redline_mark(docx::RPr const* properties)
{
    if (!properties)
        return RedlineMark::None;
    std::string xml = written(properties->children, {});
    auto has = [&](std::string_view piece) { return xml.find(piece) != std::string::npos; };
    if (!has("<w:b/>"))
        return RedlineMark::None;
    if (has("<w:color w:val=\"0000FF\"/>") && has("<w:u w:val=\"double\"/>"))
        return RedlineMark::Inserted;
    if (has("<w:color w:val=\"FF0000\"/>") && has("<w:strike w:val=\"on\"/>"))
        return RedlineMark::Deleted;
    return RedlineMark::None;
}

std::vector<ReadParagraph> read_story(docx::ElementList const& story)
{
    // The collected text must stay alive through the loop, since the reader refers to its compared
    // member.
    auto text = comparison::StoryText::collect(story);
    std::vector<ReadParagraph> paragraphs;
    for (auto const& entry : text.paragraphs) {
        auto const* paragraph = cursor::element_at_path(story, entry.path)->as<docx::P>();
        ReadParagraph read;
        Reader { text.compared, read }.walk(paragraph->children, nullptr, false);
        // A paragraph without properties keeps the defaults: an empty property string and no mark.
        if (auto const* properties = paragraph->ppr()) {
            // The mark's run properties are left out because they carry the redline's own
            // formatting, which would make a marked paragraph differ from its source.
            read.paragraph_properties = written(properties->children, { docx::Kind::RPr, docx::Kind::SectPr });
            read.mark = redline_mark(properties->r_pr());
        }
        paragraphs.push_back(std::move(read));
    }
    return paragraphs;
}

namespace {

// Copies the story without the characters and paragraph marks of one kind. With Deleted dropped, a
// paragraph "ab" whose "b" and mark are deleted, followed by an unmarked "cd", becomes the single
// paragraph "acd" with the second one's properties.
std::vector<ReadParagraph> taking(std::vector<ReadParagraph> const& story, RedlineMark dropped)
{
    std::vector<ReadParagraph> out;
    ReadParagraph pending;
    for (auto const& paragraph : story) {
        size_t byte = 0;
        for (size_t k = 0; k < paragraph.marks.size(); ++k) {
            // k counts characters and byte is the offset in the text; the two advance together, by
            // one and by the character's UTF-8 length.
            size_t const length = stdx::decode_utf8(paragraph.text, byte)->length;
            if (paragraph.marks[k] != dropped) {
                pending.text += paragraph.text.substr(byte, length);
                pending.marks.push_back(paragraph.marks[k]);
                pending.properties.push_back(paragraph.properties[k]);
            }
            byte += length;
        }
        // Nothing is written out here, so characters that survived stay in pending and begin the
        // next paragraph. A paragraph whose text and mark are both dropped vanishes.
        if (paragraph.mark == dropped)
            continue;
        pending.paragraph_properties = paragraph.paragraph_properties;
        pending.mark = paragraph.mark;
        out.push_back(std::move(pending));
        pending = ReadParagraph {};
    }
    // Text left over after a dropped final mark has no paragraph to join and becomes one of its
    // own, without properties or mark. With no text left, nothing is added.
    if (!pending.text.empty())
        out.push_back(std::move(pending));
    return out;
}

}

std::vector<ReadParagraph> accept_all(std::vector<ReadParagraph> const& story)
{
    // Inserted characters keep their mark in the result, which tells check_story which properties
    // to ignore for them.
    return taking(story, RedlineMark::Deleted);
}

std::vector<ReadParagraph> reject_all(std::vector<ReadParagraph> const& story)
{
    return taking(story, RedlineMark::Inserted);
}

std::string properties_without_marks(docx::RPr const* properties, RedlineMark side)
{
    // No properties give the same empty string as properties with nothing left once the marks are
    // out, so the two compare equal.
    if (!properties)
        return {};
    if (side == RedlineMark::Deleted)
        return written(properties->children, { docx::Kind::Color, docx::Kind::B, docx::Kind::Strike });
    // Strike is not left out for inserted text, nor underline for deleted text, so a change in
    // those still shows as a difference.
    if (side == RedlineMark::Inserted)
        return written(properties->children, { docx::Kind::Color, docx::Kind::B, docx::Kind::BCs, docx::Kind::U });
    return written(properties->children, {});
}

namespace {

std::vector<ReadParagraph> read(docx::Docx const& document, cursor::Story const& story)
{
    // A document that does not have the story yields an empty list, as if the story had no
    // paragraphs.
    auto const* list = cursor::story_elements(cursor::Cursor::start_of(story), document);
    return list ? read_story(*list) : std::vector<ReadParagraph> {};
}

// Where two lists of paragraphs first part: the paragraph and both texts.
std::string first_difference(std::vector<ReadParagraph> const& got, std::vector<ReadParagraph> const& wanted)
{
    // When one list is the start of the other, p stops at the shorter length and the missing side
    // reads "(none)": "A", "B" against "A" gives "paragraph 1 of 2/1: 'B' for (none)".
    size_t p = 0;
    while (p < got.size() && p < wanted.size() && got[p].text == wanted[p].text)
        ++p;
    auto text = [p](std::vector<ReadParagraph> const& list) { return p < list.size() ? "'" + list[p].text + "'" : std::string("(none)"); };
    return "paragraph " + std::to_string(p) + " of " + std::to_string(got.size()) + "/" + std::to_string(wanted.size()) + ": " + text(got) + " for " + text(wanted);
}

// One story's redline against the two sides; problems are described in `problems`.
void check_story(std::vector<ReadParagraph> marked, std::vector<ReadParagraph> const& before, std::vector<ReadParagraph> const& after, std::vector<std::string>& problems)
{
    auto const accepted = accept_all(marked);
    auto const rejected = reject_all(marked);
    if (texts_of(accepted) != texts_of(after))
        problems.push_back("taking every change, " + first_difference(accepted, after));
    if (texts_of(rejected) != texts_of(before))
        problems.push_back("refusing every change, " + first_difference(rejected, before));
    // Paragraphs are paired by position, which makes sense only when both lists have the same
    // length.
    if (accepted.size() == after.size()) {
        for (size_t p = 0; p < after.size(); ++p) {
            if (accepted[p].paragraph_properties != after[p].paragraph_properties)
                problems.push_back("paragraph " + std::to_string(p) + " taken: " + accepted[p].paragraph_properties + " for " + after[p].paragraph_properties);
            for (size_t c = 0; c < after[p].properties.size() && c < accepted[p].properties.size(); ++c) {
                auto const mark = accepted[p].marks[c];
                // The same kinds are left out on both sides, because the source text may itself be
                // bold or coloured. An unmarked character is compared with all its properties.
                if (properties_without_marks(accepted[p].properties[c], mark) != properties_without_marks(after[p].properties[c], mark)) {
                    problems.push_back("paragraph " + std::to_string(p) + " character " + std::to_string(c) + " taken: " + properties_without_marks(accepted[p].properties[c], mark) + " for " + properties_without_marks(after[p].properties[c], mark));
                    // One report per paragraph is enough, as a wrong run would otherwise be
                    // reported for every character in it.
                    break;
                }
            }
        }
    }
    // The rejected side is checked for deleted text and deleted paragraph marks alone: unchanged
    // text carries the modified document's formatting, which may rightly differ from the
    // original's.
    if (rejected.size() == before.size()) {
        for (size_t p = 0; p < before.size(); ++p) {
            if (rejected[p].mark == RedlineMark::Deleted && rejected[p].paragraph_properties != before[p].paragraph_properties)
                problems.push_back("deleted paragraph " + std::to_string(p) + ": " + rejected[p].paragraph_properties + " for " + before[p].paragraph_properties);
            for (size_t c = 0; c < before[p].properties.size() && c < rejected[p].properties.size(); ++c) {
                if (rejected[p].marks[c] != RedlineMark::Deleted)
                    continue;
                auto const kept = properties_without_marks(rejected[p].properties[c], RedlineMark::Deleted);
                auto const own = properties_without_marks(before[p].properties[c], RedlineMark::Deleted);
                if (kept != own) {
                    problems.push_back("deleted paragraph " + std::to_string(p) + " character " + std::to_string(c) + ": " + kept + " for " + own);
                    break;
                }
            }
        }
    }
}

}

std::vector<std::string> redline_problems(docx::Docx const& original, docx::Docx const& modified)
{
    std::vector<std::string> problems;
    // The redline is built from a clone, which leaves modified available for the comparison. It
    // must live until the stories are checked, since the paragraphs read from it point to its run
    // properties.
    auto redline = document::build_redline(document::OpenDocument::from_docx("/pairs/modified.docx", modified.clone()), original);
    auto const counterparts = comparison::StoryCounterparts::of(original, modified);
    for (auto const& story : comparison::compared_stories(modified, counterparts)) {
        auto counterpart = comparison::original_story(story, counterparts);
        // The redline is read by the modified document's story, while the original is read through
        // the counterpart.
        auto marked = read(redline.docx, story);
        // The tagline ends the body.
        if (story.kind == cursor::StoryKind::Body && !marked.empty())
            marked.pop_back();
        std::vector<std::string> found;
        // A story without a counterpart is compared with an empty original, so refusing every
        // change must leave no text in it.
        check_story(std::move(marked), counterpart ? read(original, *counterpart) : std::vector<ReadParagraph> {}, read(modified, story), found);
        for (auto& problem : found)
            problems.push_back("story " + std::to_string(static_cast<int>(story.kind)) + " " + story.header_footer.id + std::to_string(story.id) + ": " + problem);
    }
    auto unedited = modified.save_to_bytes(docx::Docx::SaveMode::SaveAs);
    auto report = check_clean_save(redline.docx, unedited.is_error() ? std::string() : unedited.value());
    if (!report.clean())
        problems.push_back("saved: " + report.to_string());
    return problems;
}

std::string texts_of(std::vector<ReadParagraph> const& paragraphs)
{
    // Empty paragraphs remain visible in the result: "a", "" and "b" give "a||b".
    std::string out;
    for (size_t k = 0; k < paragraphs.size(); ++k)
        out += (k ? "|" : "") + paragraphs[k].text;
    return out;
}

}
