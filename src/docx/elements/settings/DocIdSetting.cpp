/*
 * Reads and writes a setting whose id sits in a val attribute that shares the element's prefix.
 * The attribute's name is worked out from the Kind on both paths, so reading and writing agree on
 * it. The id's text is kept unparsed.
 */
#include "docx/elements/settings/DocIdSetting.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

// "w14:val" for "w14:docId".
static std::string val_name(Kind self)
{
    std::string_view name = kind_xml_name(self);
    std::string result;
    result.reserve(16);
    // For "w14:docId" the colon is at 3, so four characters are kept. Without a colon, npos + 1
    // wraps to 0 and the name is plain "val".
    result.append(name.substr(0, name.find(':') + 1));
    result.append("val");
    return result;
}

void DocIdSetting::read_start(StartTag const& tag, ElementReader& reader, Kind self)
{
    std::string const wanted = val_name(self);
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        // The first match is the id; a repeat joins the other attributes.
        if (attribute.name == wanted && !val.raw_val) {
            val.raw_val.emplace(attribute.value);
            val.val = val.raw_val;
        } else {
            val.other.push_back(Attribute { std::string(attribute.name), std::string(attribute.value) });
        }
    });
}

void DocIdSetting::read_rest(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_leaf(tag, kind_xml_name(self));
}

stdx::ErrorOr<void> DocIdSetting::write_as(TextSink& sink, Kind self) const
{
    write_start(sink, kind_xml_name(self));
    if (val.raw_val)
        write_attribute(sink, val_name(self), *val.raw_val);
    write_attributes(sink, val.other);
    write_empty_close(sink);
    return sink.status();
}

}
