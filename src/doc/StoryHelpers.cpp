#include "doc/StoryHelpers.h"

#include "doc/DocxRecords.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"

namespace quarvel::doc {

namespace {

// Calls `piece` with each text of the story in order, "\n" between paragraphs.
template<typename Piece>
void for_each_text(DocStory const& story, Piece&& piece)
{
    for (size_t i = 0; i < story.size(); ++i) {
        if (i > 0)
            piece(std::string_view("\n"));
        for (auto const& child : story[i].children) {
            auto const* run = child.as<docx::R>();
            if (!run)
                continue;
            for (auto const& inner : run->children) {
                if (auto const* text = inner.as<docx::T>())
                    piece(std::string_view(text->text));
            }
        }
    }
}

std::string story_text_of(DocStory const& story)
{
    std::string text;
    for_each_text(story, [&](std::string_view piece) { text += piece; });
    return text;
}

}

void append_textbox_run(docx::P& paragraph, DocStory&& paragraphs, uint32_t width)
{
    paragraph.children.push_back(DocxRecords::textbox_run(std::move(paragraphs), width));
}

DocStory copy_story(std::vector<DocStory> const& stories, size_t index)
{
    DocStory copy;
    if (index >= stories.size())
        return copy;
    copy.reserve(stories[index].size());
    for (docx::P const& paragraph : stories[index])
        copy.push_back(paragraph.clone_with_new_id());
    return copy;
}

bool same_story_text(DocStory const& a, DocStory const& b)
{
    return story_text_of(a) == story_text_of(b);
}

uint32_t text_width(DocSection const& section)
{
    int64_t width = int64_t { section.page_width } - section.margin_left - section.margin_right;
    if (width > 0)
        return static_cast<uint32_t>(width);
    return section.page_width != 0 ? section.page_width : DocSection::default_page_width;
}

}
