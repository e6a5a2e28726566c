#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/TypedRecord.h"

#include <string_view>

namespace quarvel::docx {

// A hyperlink around runs (w:hyperlink): to an address through the relationship r:id, or to a
// bookmark through w:anchor. The target frame, location and history flag typed; every other
// attribute and every child kept as read.
struct Hyperlink final : TypedContainer<Hyperlink> {
    // As stored (escaped).
    Typed<Text> tgt_frame;
    Typed<Text> doc_location;
    // A word other than the six is written back as read.
    Typed<OnOff> history;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:tgtFrame", self.tgt_frame);
        visit("w:docLocation", self.doc_location);
        visit("w:history", self.history);
    }

    // Stored values (escaped, as written).
    std::optional<std::string_view> relationship_id() const { return attributes.find("r:id"); }
    std::optional<std::string_view> anchor() const { return attributes.find("w:anchor"); }
    std::optional<std::string_view> tooltip() const { return attributes.find("w:tooltip"); }
    // From plain strings (a bookmark name, a tip the user typed), escaped once here.
    void set_anchor(std::string_view plain);
    void set_tooltip(std::string_view plain);
};

}
