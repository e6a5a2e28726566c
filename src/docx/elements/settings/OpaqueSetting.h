#pragma once

#include "docx/core/OpaqueElement.h"

namespace quarvel::docx {

// A settings element kept whole without interpretation: the shared opaque record, in the
// shape the settings table's declarations call.
struct OpaqueSetting : OpaqueElement {
protected:
    void read_start(StartTag const& tag, ElementReader& reader, Kind) { read_start_tag(tag, reader); }
    void read_rest(StartTag const& tag, ElementReader& reader, Kind self) { read_content(tag, reader, self); }
    stdx::ErrorOr<void> write_as(TextSink& sink, Kind self) const { return write(sink, kind_xml_name(self)); }
};

}
