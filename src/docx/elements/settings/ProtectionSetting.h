#pragma once

#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/Kind.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// w:documentProtection and w:writeProtection: carried byte for byte. The attributes are kept
// as the one piece of text the start tag holds, so that hashes, salts and their quoting are
// written back untouched; nothing of them is decoded. Only the edit restriction and whether
// it is enforced can be asked for.
struct ProtectionSetting {
    // The start tag's attribute text from the blank after the name, trailing blanks removed.
    // A list the reader could not walk is replaced by the attributes read before the problem.
    std::string raw_attributes;
    ElementList children;

    // w:edit ("readOnly", "comments", "trackedChanges", "forms", "none"), as written.
    std::optional<std::string_view> edit() const;
    // w:enforcement, as written.
    std::optional<std::string_view> enforcement() const;

protected:
    void read_start(StartTag const&, ElementReader&, Kind self);
    void read_rest(StartTag const&, ElementReader&, Kind self);
    stdx::ErrorOr<void> write_as(TextSink&, Kind self) const;

private:
    std::optional<std::string_view> plain_attribute(std::string_view name) const;
};

}
