#include "rendering/framing/BlockReference.h"

#include <charconv>

namespace quarvel::rendering {

std::optional<BlockReference> BlockReference::from_location(BlockLocation const& location)
{
    BlockReference reference;
    reference.story.kind = location.story;
    reference.section_i = location.section_i;
    reference.index = location.index;
    switch (location.story) {
    case StoryKind::Body:
        break;
    case StoryKind::Header:
    case StoryKind::Footer:
        reference.story.part_id = location.story_id;
        break;
    case StoryKind::Footnote:
    case StoryKind::Endnote:
    case StoryKind::Comment: {
        auto const& text = location.story_id;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), reference.story.id);
        if (error != std::errc {} || end != text.data() + text.size())
            return std::nullopt;
        break;
    }
    }
    return reference;
}

}
