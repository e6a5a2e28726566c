/*
 * Helpers for whole stories: adding a text-box run, cloning a story, comparing two by their text
 * and measuring the text width of a section. The comparison flattens each story into one string
 * with a recursive walk through its tables and then compares the strings.
 */
#include "doc/StoryHelpers.h"

#include "doc/DocxRecords.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"

namespace quarvel::doc {

namespace {

// The texts of the blocks in order, "\n" between paragraphs (those of table cells too).
void append_story_text(std::string& text, std::span<docx::Element const> blocks, bool& first)
{
    for (auto const& block : blocks) {
        // Tables, rows and cells add no text themselves; `first` is passed down by reference, so
        // the line feeds also separate paragraphs across cell borders.
        if (block.is(docx::Kind::Tbl) || block.is(docx::Kind::Tr) || block.is(docx::Kind::Tc)) {
            append_story_text(text, block.children().value_or(std::span<docx::Element const> {}), first);
            continue;
        }
        auto const* paragraph = block.as<docx::P>();
        if (!paragraph)
            continue;
        // The flag decides, not whether the text is empty: an empty paragraph followed by "a"
        // gives "\na", which differs from "a" alone.
        if (!first)
            text += '\n';
        first = false;
        for (auto const& child : paragraph->children) {
            auto const* run = child.as<docx::R>();
            if (!run)
                continue;
            for (auto const& inner : run->children) {
                if (auto const* t = inner.as<docx::T>())
                    text += std::string_view(t->text);
            }
        }
    }
}

std::string story_text_of(DocStory const& story)
{
    std::string text;
    bool first = true;
    append_story_text(text, story, first);
    return text;
}

}

void append_textbox_run(docx::P& paragraph, DocStory&& blocks, uint32_t width)
{
    paragraph.children.push_back(DocxRecords::textbox_run(std::move(blocks), width));
}

DocStory copy_story(std::vector<DocStory> const& stories, size_t index)
{
    DocStory copy;
    if (index >= stories.size())
        return copy;
    copy.reserve(stories[index].size());
    for (docx::Element const& block : stories[index])
        copy.push_back(block.clone());
    return copy;
}

bool same_story_text(DocStory const& a, DocStory const& b)
{
    return story_text_of(a) == story_text_of(b);
}

uint32_t text_width(DocSection const& section)
{
    // Worked out in signed 64 bits, so margins wider than the page give a negative number instead
    // of wrapping. A 12240 page with margins of 1440 leaves 9360.
    int64_t width = int64_t { section.page_width } - section.margin_left - section.margin_right;
    if (width > 0)
        return static_cast<uint32_t>(width);
    return section.page_width != 0 ? section.page_width : DocSection::default_page_width;
}

}
