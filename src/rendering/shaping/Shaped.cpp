#include "rendering/shaping/Shaped.h"

#include <utility>

namespace quarvel::rendering {

std::vector<LayoutNode>* Shaped::story_blocks(Story const& story, std::vector<ShapedSection>& sections)
{
    if (story.kind == StoryKind::Body || story.kind == StoryKind::Header || story.kind == StoryKind::Footer)
        return nullptr;
    std::vector<LayoutNode>* found = nullptr;
    for (auto& section : sections) {
        for (auto& node : section.body) {
            // Only nodes with notes or comments are walked: the others may be shared with the
            // pages, which a walk for change would copy.
            if (!std::as_const(node).holds_notes())
                continue;
            node.for_each_line([&](ShapedLine& line) {
                if (found)
                    return;
                if (story.kind == StoryKind::Comment) {
                    for (auto& comment : line.comments()) {
                        if (auto* shaped = comment.as_comment(); shaped && shaped->comment_id == story.id && !found)
                            found = &shaped->blocks;
                    }
                    return;
                }
                for (auto& note : story.kind == StoryKind::Footnote ? line.footnotes() : line.endnotes()) {
                    if (note.note_id == story.id && !found)
                        found = &note.nodes;
                }
            });
            if (found)
                return found;
        }
    }
    return nullptr;
}

void Shaped::remove_block(BlockReference const& reference, std::vector<ShapedSection>& sections)
{
    Story const& story = reference.story;
    if (story.kind == StoryKind::Header || story.kind == StoryKind::Footer)
        return;
    if (story.kind != StoryKind::Body) {
        if (auto* nodes = story_blocks(story, sections); nodes && reference.index < nodes->size())
            nodes->erase(nodes->begin() + static_cast<std::ptrdiff_t>(reference.index));
        return;
    }
    uint64_t index = reference.index;
    for (auto& section : sections) {
        if (index < section.body.size()) {
            section.body.erase(section.body.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
        index -= section.body.size();
    }
}

}
